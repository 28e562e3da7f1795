// The browser build's figures, printed for docs/web.md: the time from
// navigation to the first frame on localhost, online and, after one visit,
// with the server gone; frames per second in headless Chromium with software
// WebGL (the caller pins the run to two cores); and the site's size, plain
// and compressed with gzip, with what playing offline adds.
//   node webBench.mjs SITE
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { execFileSync } from 'node:child_process';
import { startServer, launchBrowser, openPage, waitForFrames } from './browser.mjs';

const [site] = process.argv.slice(2);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const kb = (bytes) => (bytes / 1024).toFixed(1);

const server = await startServer(site);
const chromium = await launchBrowser();
const problems = [];
const firstFrame = {}, fps = {};
for (const name of ['index.html', 'editor.html']) {
  const times = [];
  for (let run = 0; run < 5; ++run) {
    const context = await chromium.browser.createBrowserContext();
    const page = await openPage(context);
    await page.goto(server.url + name);
    await waitForFrames(page, 1);
    // performance.now() counts from the start of the navigation.
    times.push(await page.evaluate(() => Module.firstFrameMs));
    if (run === 0) {
      // How fast it draws: the page rests while nothing changes, so here
      // every animation frame draws, as while the player walks.
      await page.evaluate(() => {
        Module.restFor = () => {};
        Module.wake();
      });
      await waitForFrames(page, 30);
      const [frames0, t0] = await page.evaluate(() => [Module.frames, performance.now()]);
      await page.waitForFunction((t) => performance.now() - t >= 5000, { timeout: 20000 }, t0);
      const [frames1, t1] = await page.evaluate(() => [Module.frames, performance.now()]);
      fps[name] = (frames1 - frames0) / ((t1 - t0) / 1000);
    }
    problems.push(...page.problems);
    await context.close();
  }
  firstFrame[name] = median(times);
}
server.close();

// After one visit, with the server gone: the service worker's files.
const offlineServer = await startServer(site);
const offlineContext = await chromium.browser.createBrowserContext();
const visit = await openPage(offlineContext);
await visit.goto(offlineServer.url + 'index.html');
await waitForFrames(visit, 1);
await visit.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 20000 });
problems.push(...visit.problems);
offlineServer.close();
const offlineTimes = [];
for (let run = 0; run < 5; ++run) {
  const page = await openPage(offlineContext);
  await page.goto(offlineServer.url + 'index.html');
  await waitForFrames(page, 1);
  offlineTimes.push(await page.evaluate(() => Module.firstFrameMs));
  // Chromium reports the requests that found no server.
  problems.push(...page.problems.filter((p) => !/Failed to load resource/.test(p)));
  await page.close();
}
await offlineContext.close();
await chromium.close();

// What only playing offline and installing need.
const offlineFiles = (file) => file === 'sw.js' || file === 'offline.js' || file === 'manifest.webmanifest' ||
                               file.startsWith('icons/');
let plain = 0, packed = 0, offlinePlain = 0, offlinePacked = 0;
const rows = [];
const files = fs.readdirSync(site, { recursive: true })
  .filter((file) => fs.statSync(path.join(site, file)).isFile()).sort();
for (const file of files) {
  const bytes = fs.readFileSync(path.join(site, file));
  const gz = zlib.gzipSync(bytes, { level: 9 }).length;
  plain += bytes.length;
  packed += gz;
  if (offlineFiles(file)) {
    offlinePlain += bytes.length;
    offlinePacked += gz;
  }
  rows.push(`${file.padEnd(26)} ${kb(bytes.length).padStart(8)} ${kb(gz).padStart(8)}`);
}

const chromiumVersion = execFileSync(process.env.VALE6_CHROMIUM || '/usr/bin/chromium', ['--version']).toString().trim();
const cpus = os.cpus();
const ms = (value) => `${value.toFixed(0)} ms`.padStart(10);
const text = `${chromiumVersion}, headless, software WebGL (SwiftShader), pinned to 2 cores
(taskset -c 0,1) of ${cpus.length} x ${cpus[0].model.trim()}; the site served from 127.0.0.1.

figure                                          index.html  editor.html  goal
navigation to first frame, median of 5          ${ms(firstFrame['index.html'])}   ${ms(firstFrame['editor.html'])}  under 1000 ms
the same offline, after one visit, median of 5  ${ms(median(offlineTimes))}                under 1000 ms
frames per second over 5 s                      ${fps['index.html'].toFixed(1).padStart(10)}   ${fps['editor.html'].toFixed(1).padStart(10)}  at least 30

Headless Chromium draws on its own animation frames, 60 a second at most, so
60 means that each frame took less than its sixtieth of a second.

The site, build-web/site/ (KB of 1024 bytes; gzip -9):

file                          plain     gzip
${rows.join('\n')}
all                        ${kb(plain).padStart(8)} ${kb(packed).padStart(8)}   goal: under 800 KB compressed
of which offline and app   ${kb(offlinePlain).padStart(8)} ${kb(offlinePacked).padStart(8)}   (sw.js, offline.js, manifest, icons/)`;
console.log(text);
if (problems.length) {
  console.error('page errors or console errors:\n' + problems.join('\n'));
  process.exit(1);
}
