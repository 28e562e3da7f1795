// What the page costs while the player stands still: the CPU time of all of
// headless Chromium's processes (software WebGL; the caller pins the run to
// two cores) over a spell of rest on each page, the frames drawn meanwhile,
// and the same with the rest switched off, as the page drew before it
// rested: a frame on every animation frame. Also the time a frame takes, from
// the main loop's start of the frame to its end. Prints a table.
//   node webIdle.mjs SITE [SECONDS]
import fs from 'node:fs';
import { startServer, launchBrowser, openPage, waitForFrames } from './browser.mjs';

const [site, seconds = '10'] = process.argv.slice(2);
const spell = Number(seconds) * 1000;
const TICKS = 100;   // the kernel's clock ticks a second, in /proc/PID/stat

// The CPU seconds of a process and every process under it.
function cpuSeconds(root) {
  const parent = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parent.set(Number(name), { ppid: Number(fields[1]), ticks: Number(fields[11]) + Number(fields[12]) });
    } catch {
      // gone meanwhile
    }
  }
  const under = (pid) => pid === root || (parent.has(pid) && pid > 1 && under(parent.get(pid).ppid));
  let ticks = 0;
  for (const [pid, p] of parent) if (under(pid)) ticks += p.ticks;
  return ticks / TICKS;
}

const server = await startServer(site);
const chromium = await launchBrowser();
const root = chromium.browser.process().pid;
const problems = [];

async function measure(page) {
  await page.evaluate(() => {
    window.frameMs = [];
    let start = 0;
    Module.preMainLoop = () => { start = performance.now(); };
    const drawn = Module.postMainLoop;
    Module.postMainLoop = () => {
      drawn();
      frameMs.push(performance.now() - start);
    };
  });
  const frames0 = await page.evaluate(() => Module.frames);
  const cpu0 = cpuSeconds(root), t0 = Date.now();
  await new Promise((resolve) => setTimeout(resolve, spell));
  const cpu1 = cpuSeconds(root), t1 = Date.now();
  const [frames1, times] = await page.evaluate(() => [Module.frames, frameMs.splice(0)]);
  const sorted = times.sort((a, b) => a - b);
  return {
    cpu: (100 * (cpu1 - cpu0)) / ((t1 - t0) / 1000),
    fps: (frames1 - frames0) / ((t1 - t0) / 1000),
    frameMs: sorted.length ? sorted[Math.floor(sorted.length / 2)] : NaN,
  };
}

const rows = [];
for (const name of ['index.html', 'editor.html']) {
  const page = await openPage(chromium.browser);
  await page.goto(server.url + name);
  await waitForFrames(page, 2);
  const resting = await measure(page);
  // No rest: every animation frame draws, as the page did before it rested.
  await page.evaluate(() => {
    Module.restFor = () => {};
    Module.wake();
  });
  const drawing = await measure(page);
  problems.push(...page.problems);
  await page.close();
  rows.push([name, resting, drawing]);
}
await chromium.close();
server.close();

const cell = (m) => `${m.cpu.toFixed(1).padStart(6)} % ${m.fps.toFixed(1).padStart(5)} fps`;
console.log(`The page standing still, ${spell / 1000} s each: Chromium's processes, % of one core, and frames a second`);
console.log('page          resting                drawing every frame    median frame');
for (const [name, resting, drawing] of rows)
  console.log(`${name.padEnd(13)} ${cell(resting)}   ${cell(drawing)}   ${drawing.frameMs.toFixed(2)} ms`);
console.log('goal: resting under 25 % of one core');
if (problems.length) {
  console.error('page errors or console errors:\n' + problems.join('\n'));
  process.exit(1);
}
