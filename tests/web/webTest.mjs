// The browser build in headless Chromium: the game page draws the native
// game's frames, plays with the keys, fights the same fight for the same
// seed and ends on 'q'; the editor page paints with the mouse, keeps the
// world in the browser's storage, downloads and opens map files. Any page
// error or console error fails the test.
//
// VALE6_SITE is the built site; VALE6_NATIVE a folder with the native
// game's first frame (game.png) and its frame after one step left, into
// Brighton (town.png). Files of a test are made in a fresh folder, removed
// when all passed and kept, and named, when one failed.
import { test, before, after, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {
  startServer, launchBrowser, openPage, waitForFrames, captureFrame, decodePng, pixelAt, frameDifferences,
  eventually, recordCallbacks, takeCalls, closeTabs, newContext, storedWorld,
} from './browser.mjs';

const site = process.env.VALE6_SITE;
const native = process.env.VALE6_NATIVE;
// The clock's text, which shows the seconds the page took to come up.
const CLOCK_TEXT = { x: 8, y: 453, w: 190, h: 22 };
const MAP_SIDE = 1000;
const START_X = 510, START_Y = 499;

let server, chromium, work, failed = false;
const pages = [];
const contexts = [];

before(async () => {
  work = fs.mkdtempSync(path.join(os.tmpdir(), 'vale6-web-test-'));
  server = await startServer(site);
  chromium = await launchBrowser();
});
// Each test's pages are closed after it; an error in one of them fails it.
afterEach(async () => {
  const problems = pages.flatMap((page) => page.problems);
  // A context's pages close with it; the shared profile's one by one.
  await closeTabs(pages, contexts);
  if (problems.length) {
    failed = true;
    assert.deepEqual(problems, [], 'page errors or console errors');
  }
});
after(async () => {
  await chromium.close();
  server.close();
  if (failed || process.exitCode) console.log(`kept the test files in ${work}`);
  else fs.rmSync(work, { recursive: true, force: true });
});

// A page of the profile given, or of a fresh one (storage of its own, so
// that no journey or world of another test is resumed).
async function open(name, { context = null } = {}) {
  const page = await openPage(context || await freshContext());
  pages.push(page);
  await page.goto(server.url + name);
  await waitForFrames(page, 1);
  return page;
}

// A browser profile of its own: storage of its own.
async function freshContext() {
  const context = await newContext(chromium.browser);
  contexts.push(context);
  return context;
}

// Whether a row of window pixels is all white: the inside of a panel.
function whiteRow(frame, y, x0, x1) {
  for (let x = x0; x < x1; ++x) if (pixelAt(frame, x, y).some((v) => v !== 255)) return false;
  return true;
}
// The combat menu spans y 300 to 380 at the left, the town menu 280 to 380.
const showsCombat = (f) => whiteRow(f, 305, 5, 145) && !whiteRow(f, 285, 5, 145);
const showsTown = (f) => whiteRow(f, 285, 5, 145);
const showsShop = (f) => whiteRow(f, 210, 205, 595);

// The pixels of view cell (i, j), inside its one-pixel edge.
function cellPixels(frame, i, j) {
  const out = [];
  for (let y = j * 32 + 2; y < j * 32 + 30; ++y)
    for (let x = i * 32 + 2; x < i * 32 + 30; ++x) out.push(...pixelAt(frame, x, y));
  return out;
}
const cellIsBlack = (frame, i, j) => cellPixels(frame, i, j).every((v) => v === 0);

async function press(page, key, times = 1) {
  for (let k = 0; k < times; ++k) await page.keyboard.press(key);
  return captureFrame(page);
}

// The page point over window pixel (x, y) of the scaled canvas.
async function pagePoint(page, x, y) {
  const box = await (await page.$('canvas')).boundingBox();
  return { x: box.x + (x + 0.5) * box.width / 640, y: box.y + (479 - y + 0.5) * box.height / 480 };
}
async function pointAtCell(page, i, j) {
  const p = await pagePoint(page, i * 32 + 16, j * 32 + 16);
  await page.mouse.move(p.x, p.y);
}

const shipped = fs.readFileSync(path.join(site, '..', '..', 'mymap.map'));
const mapIndex = (i, j) => (START_Y - 7 + j) * MAP_SIDE + (START_X - 10 + i);

test('the game page draws the native frames: the first one, and Brighton after one step left', async () => {
  const page = await open('index.html');
  const first = await captureFrame(page);
  const nativeFirst = await decodePng(page, fs.readFileSync(path.join(native, 'game.png')));
  assert.deepEqual(frameDifferences(first, nativeFirst, [CLOCK_TEXT]), { count: 0, first: null });
  const town = await press(page, 'ArrowLeft');
  const nativeTown = await decodePng(page, fs.readFileSync(path.join(native, 'town.png')));
  assert.deepEqual(frameDifferences(town, nativeTown, [CLOCK_TEXT]), { count: 0, first: null });
  const box = await (await page.$('canvas')).boundingBox();
  assert.equal(box.width / box.height, 4 / 3, 'the picture keeps its shape');
});

test('arrows walk, the town menu opens, and Enter buys a stick for the gold there is', async () => {
  // This seed's first two encounter rolls (0.300, 0.541) bring no monster.
  const page = await open('index.html?seed=1766000322');
  const start = await captureFrame(page);
  const right = await press(page, 'ArrowRight');
  assert.ok(frameDifferences(start, right, [CLOCK_TEXT]).count > 0, 'a step right moves the view');
  const back = await press(page, 'ArrowLeft');
  assert.equal(frameDifferences(start, back, [CLOCK_TEXT]).count, 0, 'a step back shows the start again');
  const town = await press(page, 'ArrowLeft');
  assert.ok(showsTown(town), 'the town menu opens in Brighton');
  // Buy (line 1), then in the shop down to Exit (line 0), however many
  // lines stand above it, and up to the stick (line 6).
  await press(page, 'ArrowDown');
  const shop = await press(page, 'Enter');
  assert.ok(showsShop(shop), 'Buy opens the shop');
  await press(page, 'ArrowDown', 20);
  await press(page, 'ArrowUp', 6);
  const bought = await press(page, 'Enter');
  // The status lines: gold 10 -> 0, attack 1 -> 2; the rest stays.
  const goldLine = { x: 470, y: 455, w: 160, h: 16 }, atkLine = { x: 470, y: 415, w: 160, h: 16 };
  const only = (box) => [{ x: 0, y: 0, w: 640, h: box.y }, { x: 0, y: box.y + box.h, w: 640, h: 480 },
    { x: 0, y: box.y, w: box.x, h: box.h }, { x: box.x + box.w, y: box.y, w: 640, h: box.h }];
  assert.ok(frameDifferences(shop, bought, only(goldLine)).count > 0, 'the gold changes');
  assert.ok(frameDifferences(shop, bought, only(atkLine)).count > 0, 'the attack changes');
  const defLine = { x: 470, y: 395, w: 160, h: 16 };
  assert.equal(frameDifferences(shop, bought, only(defLine)).count, 0, 'the defense stays');
});

// Turns in place (Page Down) until a monster comes, then Attack until the
// fight is over; the frames along the way.
async function fightFor(seed, context) {
  const page = await open(`index.html?seed=${seed}`, { context });
  let frame = await captureFrame(page);
  let turns = 0;
  while (!showsCombat(frame)) {
    assert.ok(++turns < 200, 'a monster comes within 200 turns');
    frame = await press(page, 'PageDown');
  }
  const frames = [frame];
  while (showsCombat(frame)) {
    assert.ok(frames.length < 300, 'the fight ends within 300 rounds');
    frame = await press(page, 'Enter');
    frames.push(frame);
  }
  return { turns, frames };
}

test('a fight with a fixed seed runs the same way every time', async () => {
  // This seed brings a monster on the sixth turn.
  const first = await fightFor(1766000001, await freshContext());
  const again = await fightFor(1766000001, await freshContext());
  assert.equal(first.turns, 6);
  assert.ok(first.frames.length >= 2, 'the fight takes a round at least');
  assert.equal(again.turns, first.turns, 'the monster comes on the same turn');
  assert.equal(again.frames.length, first.frames.length, 'as many rounds');
  first.frames.forEach((frame, k) =>
    assert.equal(frameDifferences(frame, again.frames[k], [CLOCK_TEXT]).count, 0, `round ${k}`));
  assert.ok(frameDifferences(first.frames[0], first.frames[1], [CLOCK_TEXT]).count > 0, 'a round shows');
});

test('q ends the game with the console lines, and the page offers to start again', async () => {
  const page = await open('index.html');
  await page.keyboard.press('q');
  await page.waitForSelector('#again:not([hidden])', { timeout: 10000 });
  const panel = await page.$eval('#console', (e) => e.textContent);
  assert.match(panel, /Cleaning Up \.\.\.\nDone\n$/);
  assert.deepEqual(page.lines.slice(-2), ['Cleaning Up ...', 'Done']);
  const frames = await page.evaluate(() => Module.frames);
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  assert.equal(await page.evaluate(() => Module.frames), frames, 'no frames after the end');
  await Promise.all([page.waitForNavigation(), page.click('#again')]);
  await waitForFrames(page, 1);
});

test('the editor paints with the mouse, S keeps the world for both pages, and a failed save keeps the old', async () => {
  const context = await freshContext();
  const editor = await open('editor.html', { context });
  const before = await captureFrame(editor);
  // A click paints the cell under the pointer with the brush (code 0, black);
  // a drag paints every cell it passes.
  await pointAtCell(editor, 3, 10);
  await editor.mouse.down();
  await editor.mouse.up();
  await pointAtCell(editor, 5, 3);
  await editor.mouse.down();
  await pointAtCell(editor, 6, 3);
  await pointAtCell(editor, 7, 3);
  await editor.mouse.up();
  await pointAtCell(editor, 15, 12);
  const painted = await captureFrame(editor);
  for (const [i, j] of [[3, 10], [5, 3], [6, 3], [7, 3]]) {
    assert.ok(!cellIsBlack(before, i, j) && shipped[mapIndex(i, j)] !== 0, `cell (${i}, ${j}) was land`);
    assert.ok(cellIsBlack(painted, i, j), `cell (${i}, ${j}) is painted`);
  }
  assert.equal(await storedWorld(editor), null, 'nothing is stored before S');
  await editor.keyboard.press('S');
  const stored = await eventually(async () => {
    const world = await storedWorld(editor);
    return world && world[mapIndex(3, 10)] === 0 ? world : null;
  }, 'the saved world in the storage');
  assert.equal(stored.length, MAP_SIDE * MAP_SIDE);
  assert.ok(await editor.$('#saved:not([hidden])'), '"Saved" shows beside the picture');
  assert.equal(stored[mapIndex(7, 3)], 0);

  for (const name of ['editor.html', 'index.html']) {
    const page = await open(name, { context });
    const frame = await captureFrame(page);
    assert.ok(cellIsBlack(frame, 3, 10) && cellIsBlack(frame, 6, 3), `${name} plays the saved world`);
  }

  // The storage refuses the next save: the game's own line, the old world kept.
  await pointAtCell(editor, 12, 11);
  await editor.mouse.down();
  await editor.mouse.up();
  await editor.evaluate(() => {
    IDBObjectStore.prototype.put = function () { throw new DOMException('The quota has been exceeded.', 'QuotaExceededError'); };
  });
  await editor.keyboard.press('S');
  await eventually(() => editor.lines.find((l) => l.startsWith('The map was not saved to mymap.map: ')),
    'the not-saved line');
  assert.ok(await editor.$eval('#console', (e) => e.textContent.includes('The map was not saved to mymap.map: ')));
  const reloaded = await open('editor.html', { context });
  const frame = await captureFrame(reloaded);
  assert.ok(cellIsBlack(frame, 3, 10), 'the world saved before is kept');
  assert.ok(!cellIsBlack(frame, 12, 11), 'the refused paint is not kept');
  assert.equal((await storedWorld(reloaded))[mapIndex(12, 11)], shipped[mapIndex(12, 11)]);

  // Download map: the bytes the storage holds.
  const downloads = path.join(work, 'downloads');
  fs.mkdirSync(downloads);
  const cdp = await chromium.browser.target().createCDPSession();
  await cdp.send('Browser.setDownloadBehavior',
    { behavior: 'allow', downloadPath: downloads, browserContextId: context.id });
  await reloaded.click('#download');
  const file = path.join(downloads, 'mymap.map');
  await eventually(() => fs.existsSync(file) && fs.statSync(file).size === MAP_SIDE * MAP_SIDE, 'the download');
  const digest = (bytes) => crypto.createHash('sha256').update(Buffer.from(bytes)).digest('hex');
  assert.equal(digest(fs.readFileSync(file)), digest(await storedWorld(reloaded)));

  // Shipped world asks first; kept, the stored world stays; forgotten, the
  // box's world is back.
  await reloaded.click('#shipped');
  await reloaded.waitForSelector('#ask[open]', { timeout: 10000 });
  await reloaded.click('#askNo');
  assert.equal(await reloaded.$('#ask[open]'), null, 'the question is answered');
  assert.ok(await storedWorld(reloaded), 'the stored world is kept');
  await reloaded.click('#shipped');
  await reloaded.waitForSelector('#ask[open]', { timeout: 10000 });
  await Promise.all([reloaded.waitForNavigation(), reloaded.click('#askYes')]);
  await waitForFrames(reloaded, 1);
  const reset = await captureFrame(reloaded);
  assert.equal(frameDifferences(reset, before, [CLOCK_TEXT, { x: 0, y: 180, w: 640, h: 100 }]).count, 0,
    'the shipped world, as at the start (the pointer aside)');
  assert.equal(await storedWorld(reloaded), null);
});

// The journey the site's storage holds, or null.
const storedJourney = (page) => page.evaluate(() => localStorage.getItem('vale6-journey'));

// Rounds with 'k' first (the monster stands at 0 hit points and falls to
// the next blow that lands) until the fight is over.
async function winFight(page) {
  let frame = await captureFrame(page);
  for (let round = 0; showsCombat(frame); ++round) {
    assert.ok(round < 30, 'the fight ends within 30 rounds');
    await page.keyboard.press('k');
    frame = await press(page, 'Enter');
  }
}

test('the journey: a reload goes on from the frame it left, both pages resume it, New game starts afresh', async () => {
  const context = await freshContext();
  const seeded = 'index.html?seed=1766000001';
  const page = await open(seeded, { context });
  const fresh = await captureFrame(page);
  // Brighton: a stick bought and a rest until the evening, which keeps the journey.
  assert.ok(showsTown(await press(page, 'ArrowLeft')), 'the town menu opens in Brighton');
  await press(page, 'ArrowDown');
  await press(page, 'Enter');
  await press(page, 'ArrowDown', 20);   // to Exit, then up to the stick (line 6)
  await press(page, 'ArrowUp', 6);
  await press(page, 'Enter');
  await press(page, 'ArrowDown', 6);
  await press(page, 'Enter');
  await press(page, 'ArrowUp');
  assert.ok(!showsTown(await press(page, 'Enter')), 'the rest closes the menu');
  assert.match(await storedJourney(page), /\ntime 19:\d\d\nplace 509 499\n[^]*\nattack 2\n/);
  // The plain until a slime comes, the fight won, back to the town, a rest
  // until the morning and the town menu opened again by a turn in place.
  let x = 509, frame = null;
  for (let step = 0; !frame || !showsCombat(frame); ++step) {
    assert.ok(step < 60, 'a slime comes within 60 turns');
    const dx = x < 512 ? 1 : -1;
    frame = await press(page, dx > 0 ? 'ArrowRight' : 'ArrowLeft');
    x += dx;
  }
  await winFight(page);
  while (x > 509) {
    frame = await press(page, 'ArrowLeft');
    x -= 1;
    if (showsCombat(frame)) await winFight(page);
  }
  assert.ok(showsTown(await captureFrame(page)), 'back in Brighton');
  await press(page, 'Enter');
  assert.ok(showsTown(await press(page, 'F1')), 'a turn in place opens the town menu');

  const last = await captureFrame(page);
  await page.reload();
  await waitForFrames(page, 1);
  assert.deepEqual(frameDifferences(last, await captureFrame(page), [CLOCK_TEXT]), { count: 0, first: null },
    'the reload shows the frame it left');
  const journey = await storedJourney(page);
  assert.match(journey, /\nday 2\n[^]*\ntown-menu open 2\n/);

  const editor = await open('editor.html', { context });
  assert.ok(showsTown(await captureFrame(editor)), 'the editor goes on with the same journey');
  await editor.close();

  // New game asks first, then starts afresh; the old journey stays stored
  // until the new one is first written.
  await page.click('#newGame');
  await page.waitForSelector('#ask[open]', { timeout: 10000 });
  assert.equal(await page.$eval('#askText', (e) => e.textContent), 'Start a new game? The journey so far ends.');
  await Promise.all([page.waitForNavigation(), page.click('#askYes')]);
  await waitForFrames(page, 1);
  assert.equal(frameDifferences(fresh, await captureFrame(page), [CLOCK_TEXT]).count, 0, 'a new game');
  assert.ok(!page.url().includes('new-game'), 'a later reload goes on with the new journey');
  assert.match(await storedJourney(page), /\nday 2\n/);
  await page.reload();
  await waitForFrames(page, 1);
  assert.equal(frameDifferences(fresh, await captureFrame(page), [CLOCK_TEXT]).count, 0, 'the new journey');
  assert.match(await storedJourney(page), /\nday 1\ntime 7:\d\d\nplace 510 499\n/);

  // A journey that cannot go on, stored once the game has ended (so that
  // nothing writes over it): one line, and a new game.
  await page.keyboard.press('q');
  await page.waitForSelector('#again:not([hidden])', { timeout: 10000 });
  const impossible = journey.replace(/\ntime \d+:/, '\ntime 24:');
  await page.evaluate((text) => localStorage.setItem('vale6-journey', text), impossible);
  await page.reload();
  await waitForFrames(page, 1);
  assert.equal(frameDifferences(fresh, await captureFrame(page), [CLOCK_TEXT]).count, 0, 'a new game');
  const panel = await page.$eval('#console', (e) => e.textContent);
  assert.match(panel, /^The journey in journey\.txt cannot go on \(24:\d\d is no time of the day\); it is kept as journey\.txt\.unusable/);
  assert.equal(await page.evaluate(() => localStorage.getItem('vale6-journey-unusable')), impossible,
    'the journey set aside is kept');
});

test('keys and the mouse reach the callbacks as freeglut hands them over', async () => {
  const page = await open('editor.html');
  await recordCallbacks(page);
  const keys = [
    // [what is pressed, the callback and its key]
    [['Backspace'], ['keyboardFunc', 8]],
    [['Delete'], ['keyboardFunc', 127]],
    [['Enter'], ['keyboardFunc', 13]],
    [['Escape'], ['keyboardFunc', 27]],
    [['BracketLeft'], ['keyboardFunc', 91]],
    [['Shift', 'Digit1'], ['specialFunc', 112], ['keyboardFunc', 33]],
    [['Shift', 'KeyM'], ['specialFunc', 112], ['keyboardFunc', 77]],
    [['Control', 'KeyA'], ['specialFunc', 114], ['keyboardFunc', 1]],
    [['Alt', 'KeyA'], ['specialFunc', 116], ['keyboardFunc', 97]],
    [['F2'], ['specialFunc', 2]],
    [['Shift', 'F12'], ['specialFunc', 112], ['specialFunc', 12]],
    [['ArrowUp'], ['specialFunc', 101]],
    [['PageDown'], ['specialFunc', 105]],
    [['Insert'], ['specialFunc', 108]],
  ];
  for (const [pressed, ...expected] of keys) {
    for (const key of pressed) await page.keyboard.down(key);
    for (const key of [...pressed].reverse()) await page.keyboard.up(key);
    const calls = (await takeCalls(page)).map((c) => c.slice(0, 2));
    assert.deepEqual(calls, expected, pressed.join('+'));
  }

  // The pointer in window pixels from the top left, as GLUT counts them.
  const at = async (x, y) => {
    const p = await pagePoint(page, x, 479 - y);
    await page.mouse.move(p.x, p.y);
  };
  await at(100, 50);
  assert.deepEqual(await takeCalls(page), [['passiveMotionFunc', 100, 50]], 'motion gives the new position');
  const buttons = [['left', 0], ['middle', 1], ['right', 2]];
  for (const [button, glut] of buttons) {
    await page.mouse.down({ button });
    await at(130, 60);
    await page.mouse.up({ button });
    assert.deepEqual(await takeCalls(page),
      [['mouseFunc', glut, 0, 100, 50], ['motionFunc', 130, 60], ['mouseFunc', glut, 1, 130, 60]], button);
    await at(100, 50);
    await takeCalls(page);
  }
  for (const [deltaY, glut] of [[-100, 3], [100, 4]]) {
    await page.mouse.wheel({ deltaY });
    // The wheel's events come when the browser has scrolled.
    const calls = await eventually(async () => {
      const c = await page.evaluate(() => calls.slice());
      return c.length >= 2 ? takeCalls(page) : null;
    }, 'the wheel');
    assert.deepEqual(calls, [['mouseFunc', glut, 0, 100, 50], ['mouseFunc', glut, 1, 100, 50]],
      `wheel ${deltaY < 0 ? 'up' : 'down'}`);
  }
});

test('a browser without WebGL is told so plainly', async () => {
  const plain = await launchBrowser(['--disable-3d-apis']);
  try {
    const page = await openPage(plain.browser);
    await page.goto(server.url + 'index.html');
    const notice = await page.$eval('#notice', (e) => (e.hidden ? '' : e.textContent));
    assert.match(notice, /no WebGL/);
    assert.deepEqual(page.problems, []);
  } finally {
    await plain.close();
  }
});
