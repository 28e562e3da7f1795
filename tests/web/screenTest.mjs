// The browser page on screens of every shape and in other hands: where the
// picture lies at the first frame, after a resize and after a rotation, in
// both picture modes, with every game pixel an even block in the sharp one;
// the on-screen controls of a touch screen, whose keys give the native
// game's frames and which never cover the picture; an editor tap that paints;
// a scripted gamepad; the keyboard's focus. Any page error fails the test.
//
// VALE6_SITE is the built site; VALE6_NATIVE the native game's frames
// (game.png, town.png, shop.png; tests/tools/screenshot.cpp).
import { test, before, after, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import {
  startServer, launchBrowser, openPage, waitForFrames, captureFrame, decodePng, pixelAt, frameDifferences,
  eventually, recordCallbacks, takeCalls, closeTabs, newContext,
} from './browser.mjs';

const site = process.env.VALE6_SITE;
const native = process.env.VALE6_NATIVE;
const CLOCK_TEXT = { x: 8, y: 453, w: 190, h: 22 };

let server, chromium;
const pages = [];
const contexts = [];
before(async () => {
  server = await startServer(site);
  chromium = await launchBrowser();
});
afterEach(async () => {
  const problems = pages.flatMap((page) => page.problems);
  await closeTabs(pages, contexts);
  assert.deepEqual(problems, [], 'page errors or console errors');
});
after(async () => {
  await chromium.close();
  server.close();
});

// The picture at the first frame: its rectangle, noted as it is drawn.
function noteFirstFrame() {
  let module;
  Object.defineProperty(window, 'Module', {
    configurable: true,
    get: () => module,
    set: (m) => {
      module = m;
      const drawn = m.postMainLoop;
      m.postMainLoop = function () {
        if (!window.firstFrameRect) {
          const b = document.getElementById('canvas').getBoundingClientRect();
          window.firstFrameRect = { x: b.x, y: b.y, w: b.width, h: b.height };
        }
        drawn();
      };
    },
  });
}

// A browser profile of its own: storage of its own.
async function freshContext() {
  const context = await newContext(chromium.browser);
  contexts.push(context);
  return context;
}

// A page of its own profile (no world or journey of another test) unless
// it is given one.
async function open(name, viewport, context = null) {
  const page = await openPage(context || await freshContext());
  pages.push(page);
  await page.setViewport(viewport);
  await page.evaluateOnNewDocument(noteFirstFrame);
  await page.goto(server.url + name);
  await waitForFrames(page, 1);
  return page;
}

// The rectangles of the picture and of what the page shows around it.
function layoutOf(page) {
  return page.evaluate(() => {
    const rect = (id) => {
      const e = document.getElementById(id);
      if (!e.getClientRects().length) return null;
      const b = e.getBoundingClientRect();
      return { x: b.x, y: b.y, w: b.width, h: b.height };
    };
    const canvas = document.getElementById('canvas');
    return {
      picture: rect('canvas'), pad: rect('pad'), actions: rect('actions'), parts: rect('parts'),
      menu: rect('menu'), width: innerWidth, height: innerHeight, ratio: devicePixelRatio,
      pixels: [canvas.width, canvas.height], first: window.firstFrameRect,
    };
  });
}

// Waits until the page has laid itself out for a viewport.
const laidOutFor = (page, v) => page.waitForFunction((size) => document.getElementById('page').dataset.size === size,
  { timeout: 10000 }, `${v.width}x${v.height}`);

const overlap = (a, b) => a.x < b.x + b.w - 0.01 && b.x < a.x + a.w - 0.01 && a.y < b.y + b.h - 0.01 && b.y < a.y + a.h - 0.01;

// The viewports, and the device pixels per game pixel each shows the
// picture at: the largest whole number in the sharp mode, the largest fit
// in the fill mode, with the room of the on-screen controls kept on a touch
// screen (upright: under the picture; sideways: 200 CSS pixels left of it,
// 184 right of it) and whatever the page's own parts need.
const viewports = [
  { name: 'phone upright', width: 390, height: 844, ratio: 3, touch: true, sharp: 1, fill: 390 * 3 / 640 },
  { name: 'phone sideways', width: 844, height: 390, ratio: 3, touch: true, sharp: 2, fill: 476 * 3 / 640 },
  { name: '640 x 640', width: 640, height: 640, ratio: 1, touch: false, sharp: 1, fill: 1 },
  { name: '1366 x 768', width: 1366, height: 768, ratio: 1, touch: false, sharp: 1, fill: 1.6 },
  { name: '1920 x 1080', width: 1920, height: 1080, ratio: 1, touch: false, sharp: 2, fill: 2.25 },
  { name: '2560 x 1440', width: 2560, height: 1440, ratio: 1, touch: false, sharp: 3, fill: 3 },
];
const viewportOf = (v) => ({ width: v.width, height: v.height, deviceScaleFactor: v.ratio, hasTouch: v.touch, isMobile: v.touch });

function checkLayout(layout, v, mode, when) {
  const what = `${v.name}, ${mode}, ${when}`;
  const { picture, ratio } = layout;
  const scale = v[mode];
  assert.deepEqual(layout.pixels, [640, 480], `${what}: the canvas keeps its pixels`);
  assert.ok(Math.abs(picture.w * ratio - 640 * scale) < 0.05 && Math.abs(picture.h * ratio - 480 * scale) < 0.05,
    `${what}: the picture is ${picture.w} x ${picture.h}, not ${640 * scale / ratio} x ${480 * scale / ratio}`);
  if (mode === 'sharp')
    for (const edge of [picture.x, picture.y])
      // (Positions are kept in 64ths of a CSS pixel.)
      assert.ok(Math.abs(edge * ratio - Math.round(edge * ratio)) < ratio / 64, `${what}: the picture starts on a device pixel`);
  assert.ok(picture.x >= 0 && picture.y >= 0 && picture.x + picture.w <= layout.width + 0.01 &&
            picture.y + picture.h <= layout.height + 0.01, `${what}: the whole picture is on the screen`);
  assert.equal(!!layout.pad && !!layout.actions, v.touch, `${what}: the on-screen controls ${v.touch ? 'show' : 'stay away'}`);
  for (const name of ['pad', 'actions', 'parts', 'menu']) {
    const r = layout[name];
    if (!r) continue;
    assert.ok(!overlap(r, picture), `${what}: ${name} covers the picture`);
    assert.ok(r.x >= -0.01 && r.y >= -0.01 && r.x + r.w <= layout.width + 0.01 && r.y + r.h <= layout.height + 0.01,
      `${what}: ${name} is on the screen`);
  }
  if (layout.pad) assert.ok(!overlap(layout.pad, layout.actions), `${what}: the pad and the actions apart`);
}

// A PNG of 8-bit RGB or RGBA rows, as Chromium's screenshots are.
function decodeScreenshot(png) {
  let at = 8, width = 0, height = 0, channels = 0;
  const data = [];
  while (at < png.length) {
    const length = png.readUInt32BE(at), type = png.toString('ascii', at + 4, at + 8);
    const body = png.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      assert.equal(body[8], 8, 'an 8-bit screenshot');
      channels = { 2: 3, 6: 4 }[body[9]];
    } else if (type === 'IDAT') data.push(body);
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels, out = Buffer.alloc(width * height * 3);
  let previous = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const row = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? row[i - channels] : 0, b = previous[i], c = i >= channels ? previous[i - channels] : 0;
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const predictor = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][filter];
      row[i] = (row[i] + predictor) & 255;
    }
    for (let x = 0; x < width; ++x) row.copy(out, (y * width + x) * 3, x * channels, x * channels + 3);
    previous = row;
  }
  return { width, height, rgb: out };
}

// Every screen pixel of the picture is the game pixel whose block it is in.
async function checkWholeBlocks(page, v) {
  const { picture, ratio } = await layoutOf(page);
  // A frame and the screen that shows it: no other frame between the two.
  let frame, shot;
  for (let tries = 0; !shot; ++tries) {
    assert.ok(tries < 5, 'a screenshot between two frames');
    frame = await captureFrame(page);
    const drawn = await page.evaluate(() => Module.frames);
    const png = Buffer.from(await page.screenshot({ type: 'png' }));
    if (await page.evaluate((n) => Module.frames === n, drawn)) shot = decodeScreenshot(png);
  }
  const k = v.sharp, left = Math.round(picture.x * ratio), top = Math.round(picture.y * ratio);
  assert.deepEqual([Math.round(picture.w * ratio), Math.round(picture.h * ratio)], [640 * k, 480 * k],
    `${v.name}: the picture's device pixels`);
  let wrong = 0, first = null;
  for (let y = 0; y < 480 * k; ++y)
    for (let x = 0; x < 640 * k; ++x) {
      const gx = Math.floor(x / k), gy = 479 - Math.floor(y / k);
      if (gx >= CLOCK_TEXT.x && gx < CLOCK_TEXT.x + CLOCK_TEXT.w && gy >= CLOCK_TEXT.y && gy < CLOCK_TEXT.y + CLOCK_TEXT.h) continue;
      const want = pixelAt(frame, gx, gy), k3 = ((top + y) * shot.width + left + x) * 3;
      if (want.some((value, c) => Math.abs(value - shot.rgb[k3 + c]) > 1)) {
        ++wrong;
        first = first || { x, y, want, got: [...shot.rgb.subarray(k3, k3 + 3)] };
      }
    }
  assert.deepEqual({ wrong, first }, { wrong: 0, first: null }, `${v.name}: whole blocks of one game pixel`);
}

// A resize: the next viewport of the table; a rotation: the same screen turned.
const resized = (k) => viewports.filter((v) => !v.touch)[(viewports.filter((v) => !v.touch).indexOf(viewports[k]) + 1) % 4];
const rotated = (k) => viewports[1 - k];

for (const [k, v] of viewports.entries()) {
  test(`the picture on ${v.name}: at the first frame, after a ${v.touch ? 'rotation' : 'resize'}, sharp and filled`, async () => {
    const context = await freshContext();
    const page = await open('index.html', viewportOf(v), context);
    const first = await layoutOf(page);
    assert.deepEqual(first.first, first.picture, 'the first frame is drawn where the picture stays');
    checkLayout(first, v, 'sharp', 'at the first frame');
    await checkWholeBlocks(page, v);

    const next = v.touch ? rotated(k) : resized(k);
    await page.setViewport(viewportOf(next));
    await laidOutFor(page, next);
    checkLayout(await layoutOf(page), next, 'sharp', v.touch ? 'rotated' : 'resized');

    // Where the page's parts are folded away, Fill is behind the Menu.
    const folded = await page.$eval('#menu', (menu) => !menu.hidden);
    if (folded) await page.click('#menu');
    await page.click('#fill');
    if (folded) await page.click('#menu');
    checkLayout(await layoutOf(page), next, 'fill', 'after Fill');
    assert.equal(await page.$eval('#fill', (e) => e.getAttribute('aria-pressed')), 'true');
    await page.setViewport(viewportOf(v));
    await laidOutFor(page, v);
    checkLayout(await layoutOf(page), v, 'fill', 'back to its size');
    // The choice is the browser's: a new visit fills as well.
    const again = await open('index.html', viewportOf(v), context);
    checkLayout(await layoutOf(again), v, 'fill', 'on the next visit');
  });
}

test('Fullscreen lays the whole picture out on the screen, sharp, and leaves again', async () => {
  const v = viewports[3];
  const page = await open('index.html', viewportOf(v));
  await page.click('#fullscreen');
  await page.waitForFunction(() => document.fullscreenElement && document.getElementById('fullscreen').getAttribute('aria-pressed') === 'true',
    { timeout: 10000 });
  const shown = await layoutOf(page);
  const whole = Math.floor(Math.min(shown.width / 640, shown.height / 480));
  checkLayout(shown, { ...v, name: 'fullscreen', sharp: Math.max(whole, 1) }, 'sharp', 'in fullscreen');
  await page.evaluate(() => document.exitFullscreen());
  await page.waitForFunction(() => !document.fullscreenElement, { timeout: 10000 });
  checkLayout(await layoutOf(page), v, 'sharp', 'after fullscreen');
});

// The keys of the on-screen controls, touched as a thumb does.
async function touchButton(page, selector, { hold = null } = {}) {
  const box = await (await page.$(selector)).boundingBox();
  const touch = await page.touchscreen.touchStart(box.x + box.width / 2, box.y + box.height / 2);
  if (hold) await hold();
  await touch.end();
}

test('touch: a held Left walks into Brighton, taps choose Buy, the frames are the native ones; Quit asks first', async () => {
  const page = await open('index.html?seed=1766000322', viewportOf(viewports[0]));
  await recordCallbacks(page);
  const names = await page.$$eval('.touch button', (all) => all.map((b) => b.getAttribute('aria-label') || b.textContent));
  assert.deepEqual(names, ['Up', 'Left', 'Right', 'Down', 'Enter', 'Quit']);

  // Held: the first step at once, the next ones as a held key repeats.
  await touchButton(page, '#pad [data-key="left"]', {
    hold: () => eventually(() => page.evaluate(() => calls.length >= 3), 'two repeats of Left'),
  });
  const town = await captureFrame(page);
  const held = await takeCalls(page);
  assert.ok(held.every((c) => c[0] === 'specialFunc' && c[1] === 100), 'only Left was pressed');
  const nativeTown = await decodePng(page, fs.readFileSync(path.join(native, 'town.png')));
  assert.deepEqual(frameDifferences(town, nativeTown, [CLOCK_TEXT]), { count: 0, first: null });

  await touchButton(page, '#pad [data-key="down"]');
  await touchButton(page, '#actions [data-key="enter"]');
  const shop = await captureFrame(page);
  assert.deepEqual((await takeCalls(page)).map((c) => c.slice(0, 2)), [['specialFunc', 103], ['keyboardFunc', 13]]);
  const nativeShop = await decodePng(page, fs.readFileSync(path.join(native, 'shop.png')));
  assert.deepEqual(frameDifferences(shop, nativeShop, [CLOCK_TEXT]), { count: 0, first: null });

  await touchButton(page, '#quit');
  assert.ok(await page.$eval('#quitAsk', (d) => d.open), 'Quit asks');
  await touchButton(page, '#quitNo');
  assert.ok(!(await page.$eval('#quitAsk', (d) => d.open)));
  assert.deepEqual(await takeCalls(page), [], 'Keep playing keeps playing');
  await touchButton(page, '#quit');
  await touchButton(page, '#quitYes');
  await page.waitForSelector('#again:not([hidden])', { timeout: 10000 });
  assert.deepEqual(page.lines.slice(-2), ['Cleaning Up ...', 'Done']);

  // A key of a keyboard puts the controls away.
  const other = await open('index.html', viewportOf(viewports[0]));
  await other.keyboard.press('ArrowUp');
  assert.equal((await layoutOf(other)).pad, null, 'the controls hide after a key');
});

test('touch in the editor: a tap paints the cell under the finger, and the editor keys are there', async () => {
  const context = await freshContext();
  const page = await open('editor.html', viewportOf(viewports[1]), context);
  const names = await page.$$eval('#actions button', (all) => all.map((b) => b.getAttribute('aria-label')));
  assert.deepEqual(names, ['Enter', 'Quit', 'Previous cell code', 'Next cell code', 'Fit shores', 'Save map']);
  await recordCallbacks(page);
  // View cell (3, 10) of the 640 x 480 picture, through its shown size.
  const box = await (await page.$('canvas')).boundingBox();
  const at = { x: box.x + (3 * 32 + 16.5) * box.width / 640, y: box.y + (479 - (10 * 32 + 16) + 0.5) * box.height / 480 };
  await page.touchscreen.tap(at.x, at.y);
  const tap = await takeCalls(page);
  // The editor's arrow away from the cell, to see all of it.
  await page.mouse.move(box.x + 10, box.y + 10);
  const painted = await captureFrame(page);
  const cell = [];
  for (let y = 10 * 32 + 2; y < 10 * 32 + 30; ++y) for (let x = 3 * 32 + 2; x < 3 * 32 + 30; ++x) cell.push(...pixelAt(painted, x, y));
  assert.ok(cell.every((value) => value === 0), 'the tapped cell is painted with the brush, code 0');
  await takeCalls(page);   // the arrow's motion
  // The pointer moves under the finger, then the left button goes down
  // and up there.
  assert.deepEqual(tap.map((c) => c.slice(0, c[0] === 'mouseFunc' ? 3 : 1)),
    [['passiveMotionFunc'], ['mouseFunc', 0, 0], ['mouseFunc', 0, 1]]);
  const [, x, y] = tap[0];
  assert.deepEqual([Math.floor(x / 32), Math.floor((480 - y) / 32)], [3, 10], 'the pointer on the tapped cell');
  for (const [key, code] of [['stepDown', 91], ['stepUp', 93], ['save', 83]]) {
    await touchButton(page, `#actions [data-key="${key}"]`);
    assert.deepEqual((await takeCalls(page)).map((c) => c.slice(0, 2)), [['keyboardFunc', code]], key);
  }
});

test('gamepad: the d-pad walks, the stick moves the menu, button 0 is Enter, Back and Start held quit', async () => {
  const page = await open('index.html?seed=1766000322', viewportOf(viewports[2]));
  await recordCallbacks(page);
  await page.evaluate(() => {
    const button = () => ({ pressed: false, value: 0 });
    window.pad = { connected: true, mapping: 'standard', buttons: Array.from({ length: 17 }, button), axes: [0, 0, 0, 0] };
    navigator.getGamepads = () => [window.pad];
    window.dispatchEvent(new Event('gamepadconnected'));
  });
  const set = (change) => page.evaluate(change);
  await set(() => { pad.buttons[14].pressed = true; });   // d-pad left, held
  await eventually(() => page.evaluate(() => calls.length >= 3), 'two repeats of Left');
  await set(() => { pad.buttons[14].pressed = false; });
  const town = await captureFrame(page);
  const nativeTown = await decodePng(page, fs.readFileSync(path.join(native, 'town.png')));
  assert.deepEqual(frameDifferences(town, nativeTown, [CLOCK_TEXT]), { count: 0, first: null });
  const walked = await takeCalls(page);
  assert.ok(walked.every((c) => c[0] === 'specialFunc' && c[1] === 100), 'only Left');

  // The stick down, let go as soon as the game has the key: one step.
  await set(() => {
    window.onCall = (name, key) => { if (key === 103) pad.axes[1] = 0; };
    pad.axes[1] = 0.9;
  });
  await eventually(() => page.evaluate(() => calls.length >= 1), 'Down');
  await set(() => { pad.buttons[0].pressed = true; });
  const shop = await eventually(async () => {
    const c = await page.evaluate(() => calls.length);
    return c >= 2 ? captureFrame(page) : null;
  }, 'Enter');
  assert.deepEqual((await takeCalls(page)).map((c) => c.slice(0, 2)), [['specialFunc', 103], ['keyboardFunc', 13]]);
  const nativeShop = await decodePng(page, fs.readFileSync(path.join(native, 'shop.png')));
  assert.deepEqual(frameDifferences(shop, nativeShop, [CLOCK_TEXT]), { count: 0, first: null });
  await set(() => { pad.buttons[0].pressed = false; });

  // Back and Start together, held a second.
  const since = await page.evaluate(() => {
    pad.buttons[8].pressed = pad.buttons[9].pressed = true;
    return performance.now();
  });
  await page.waitForSelector('#again:not([hidden])', { timeout: 10000 });
  const quitAfter = await page.evaluate(() => performance.now());
  assert.ok(quitAfter - since >= 1000, `quit after ${quitAfter - since} ms held`);
  assert.deepEqual((await takeCalls(page)).map((c) => c.slice(0, 2)), [['keyboardFunc', 113]]);
});

test('the keyboard reaches the game after a click beside the picture, and Tab goes round the page', async () => {
  const page = await open('editor.html', viewportOf(viewports[3]));
  await recordCallbacks(page);
  const focused = () => page.evaluate(() => document.activeElement.id || document.activeElement.textContent);
  assert.equal(await focused(), 'canvas');
  // Tab leaves the game, reaches each control in turn and comes back.
  const controls = await page.$$eval('#parts button:not([hidden]), #parts a', (all) => all.map((e) => e.id || e.textContent));
  const reached = [];
  for (let k = 0; k < controls.length + 3 && (reached.length === 0 || reached.at(-1) !== 'canvas'); ++k) {
    await page.keyboard.press('Tab');
    reached.push(await focused());
  }
  assert.deepEqual(reached.filter((e) => controls.includes(e)), controls, 'every control in turn');
  assert.equal(reached.at(-1), 'canvas', 'and back to the game');
  assert.deepEqual(await takeCalls(page), [], 'Tab is not the game\'s');

  await page.focus('#download');
  const { picture } = await layoutOf(page);
  await page.mouse.click(picture.x / 2, picture.y + 10);   // the empty page left of the picture
  assert.equal(await focused(), 'canvas');
  await page.keyboard.press('ArrowLeft');
  assert.deepEqual((await takeCalls(page)).map((c) => c.slice(0, 2)), [['specialFunc', 100]]);
});

test('the page rests: a frame for each minute of the clock and for each key, and none between', async () => {
  const page = await open('index.html', viewportOf(viewports[2]));
  // Standing still, every frame shows the clock's next minute, and the
  // frames are the better part of a second apart.
  const clock = [CLOCK_TEXT];
  const outside = [{ x: 0, y: 0, w: 640, h: CLOCK_TEXT.y }, { x: 0, y: CLOCK_TEXT.y + CLOCK_TEXT.h, w: 640, h: 480 },
    { x: CLOCK_TEXT.x + CLOCK_TEXT.w, y: CLOCK_TEXT.y, w: 640, h: CLOCK_TEXT.h }, { x: 0, y: CLOCK_TEXT.y, w: CLOCK_TEXT.x, h: CLOCK_TEXT.h }];
  const shots = [];
  for (let k = 0; k < 3; ++k) shots.push({ frame: await captureFrame(page), at: await page.evaluate(() => performance.now()) });
  for (let k = 1; k < 3; ++k) {
    assert.ok(frameDifferences(shots[k - 1].frame, shots[k].frame, outside).count > 0, `frame ${k} shows a new minute`);
    assert.equal(frameDifferences(shots[k - 1].frame, shots[k].frame, clock).count, 0, `frame ${k}: nothing else changed`);
    assert.ok(shots[k].at - shots[k - 1].at > 500, `frame ${k} came ${shots[k].at - shots[k - 1].at} ms after the one before`);
  }
  assert.ok(await page.evaluate(() => Module.resting()), 'resting between the minutes');
  // A key wakes the resting page for the next animation frame at once.
  const next = captureFrame(page);
  const woken = await page.evaluate(() => new Promise((resolve) => {
    const whenResting = () => {
      if (!Module.resting()) return requestAnimationFrame(whenResting);
      Module.gameKey({ key: 'ArrowRight', code: 'ArrowRight', keyCode: 39, shiftKey: false, ctrlKey: false,
                       altKey: false, metaKey: false, getModifierState: () => false, preventDefault() {} });
      resolve(Module.resting());
    };
    whenResting();
  }));
  assert.equal(woken, false, 'awake after the key');
  const moved = await next;
  assert.ok(frameDifferences(shots[2].frame, moved, clock).count > 0, 'the step is drawn');
});
