// The page as a product, in headless Chromium: it starts without the network
// after one visit and takes a new build at the next, from any folder of a
// server; it plays a world by link (?map=URL) after the game's own check,
// with one line for each refusal and the stored world kept until the player
// keeps the new one; it says what it loads, keeps its buttons off until the
// game answers, and tells the cause and the cure of a start that fails.
//
// VALE6_SITE is the built site; each test serves a copy of it (or the site
// itself) on servers of its own. Its files are made in a fresh folder,
// removed when all passed and kept, and named, when one failed.
import { test, before, after, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {
  startServer, launchBrowser, openPage, waitForFrames, captureFrame, pixelAt, eventually, closeTabs, newContext, storedWorld,
} from './browser.mjs';

const site = process.env.VALE6_SITE;
const source = path.join(site, '..', '..');
const MAP_SIDE = 1000;
const START_X = 510, START_Y = 499;
// Deadlines for a page start on a machine that is busy with much else.
const LONG = 60000;

let chromium, work, failed = false;
const pages = [], contexts = [], servers = [];

before(() => {
  work = fs.mkdtempSync(path.join(os.tmpdir(), 'vale6-web-page-'));
});
before(async () => {
  chromium = await launchBrowser();
});
// Each test's pages, profiles and servers go after it; a page error or a
// console error that the test did not expect fails it.
afterEach(async () => {
  const problems = pages.flatMap((page) => page.problems.filter((p) => !(page.expected || []).some((e) => e.test(p))));
  await closeTabs(pages, contexts);
  for (const server of servers.splice(0)) server.close();
  if (problems.length) {
    failed = true;
    assert.deepEqual(problems, [], 'page errors or console errors');
  }
});
after(async () => {
  await chromium.close();
  if (failed || process.exitCode) console.log(`kept the test files in ${work}`);
  else fs.rmSync(work, { recursive: true, force: true });
});

async function serve(root, options) {
  const server = await startServer(root, options);
  servers.push(server);
  return server;
}
async function freshContext() {
  const context = await newContext(chromium.browser);
  contexts.push(context);
  return context;
}
// A page of the context, with the console errors it may show (patterns).
async function newPage(context, expected = []) {
  const page = await openPage(context);
  page.expected = expected;
  pages.push(page);
  return page;
}
async function open(context, url, expected) {
  const page = await newPage(context, expected);
  await page.goto(url);
  await waitForFrames(page, 1, LONG);
  return page;
}

// A copy of the built site in the test's folder, to be changed or served
// from elsewhere.
function copySite(name) {
  const copy = path.join(work, name);
  fs.cpSync(site, copy, { recursive: true });
  return copy;
}
// A new build of a copy: one of its files changed, the service worker
// written again by the build's own step. Returns the new build's name.
function rebuild(copy, file, addition) {
  fs.appendFileSync(path.join(copy, file), addition);
  execFileSync('cmake', [`-DSITE=${copy}`, `-DTEMPLATE=${path.join(source, 'site', 'serviceWorker.js.in')}`,
                         '-P', path.join(source, 'site', 'serviceWorker.cmake')]);
  return buildName(copy);
}
const buildName = (root) => fs.readFileSync(path.join(root, 'sw.js'), 'utf8').match(/var BUILD = '([0-9a-f]+)';/)[1];

// The site's caches in the page's profile, with the files each holds.
function cachedFiles(page) {
  return page.evaluate(async () => {
    const out = {};
    for (const name of await caches.keys())
      out[name] = (await (await caches.open(name)).keys()).map((r) => new URL(r.url).pathname).sort();
    return out;
  });
}
// Waits until the service worker controls the page and has kept the files.
async function waitForOffline(page) {
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: LONG });
}

const digest = (bytes) => bytes && crypto.createHash('sha256').update(Buffer.from(bytes)).digest('hex');

const shown = (page, id) => page.$eval('#' + id, (e) => (e.hidden ? '' : e.textContent.trim()));

// The shipped world, and one with the view cell left of the player's start
// painted black (code 0): a world one can tell by its first frame.
const shipped = fs.readFileSync(path.join(source, 'mymap.map'));
const marked = Buffer.from(shipped);
const MARK = { i: 8, j: 7 };
marked[(START_Y - 7 + MARK.j) * MAP_SIDE + (START_X - 10 + MARK.i)] = 0;
const showsMark = (frame) => {
  for (let y = MARK.j * 32 + 2; y < MARK.j * 32 + 30; ++y)
    for (let x = MARK.i * 32 + 2; x < MARK.i * 32 + 30; ++x)
      if (pixelAt(frame, x, y).some((v) => v !== 0)) return false;
  return true;
};

// Puts the shipped world into the context's storage, as the editor's S does.
async function storeShippedWorld(context, url) {
  const editor = await open(context, url + 'editor.html');
  await editor.keyboard.press('S');
  await eventually(async () => digest(await storedWorld(editor)) === digest(shipped), 'the stored world', LONG);
  await editor.close();
}

test('after one visit both pages start with the server gone, from a folder of the server, whose manifest reads whole', async () => {
  const copy = copySite('offline');
  const server = await serve(copy, { prefix: '/games/vale6/' });
  const context = await freshContext();
  const first = await open(context, server.url + 'index.html');
  await waitForOffline(first);
  const kept = await cachedFiles(first);
  const names = Object.keys(kept);
  assert.deepEqual(names, [`vale6 /games/vale6/ ${buildName(copy)}`], 'one cache, named by folder and build');
  const files = fs.readdirSync(copy, { recursive: true }).filter((f) => fs.statSync(path.join(copy, f)).isFile());
  assert.deepEqual(kept[names[0]], files.filter((f) => f !== 'sw.js').map((f) => '/games/vale6/' + f).sort());

  // The manifest as Chromium reads it: no errors, every address inside the
  // folder, each icon the size it says.
  const cdp = await first.createCDPSession();
  const manifest = await cdp.send('Page.getAppManifest');
  assert.deepEqual(manifest.errors, []);
  const app = JSON.parse(manifest.data);
  assert.equal(new URL(app.start_url, manifest.url).href, server.url + 'index.html');
  assert.equal(new URL(app.scope, manifest.url).href, server.url);
  assert.ok(app.icons.some((icon) => parseInt(icon.sizes, 10) >= 144), 'an icon large enough to install');
  for (const icon of app.icons) {
    const png = fs.readFileSync(path.join(copy, icon.src));
    assert.equal(`${png.readUInt32BE(16)}x${png.readUInt32BE(20)}`, icon.sizes, icon.src);
  }

  server.close();
  for (const name of ['index.html', 'editor.html', '']) {
    const started = Date.now();
    // Chromium reports the failed network requests of an offline start.
    const page = await open(context, server.url + name, [/Failed to load resource/]);
    console.log(`offline start of ${name || 'the folder'}: ${Date.now() - started} ms to the first frame`);
    await waitForFrames(page, 2, LONG);
    assert.equal(await shown(page, 'notice'), '', 'no notice');
    // The title and the keys, around the game.
    const [title, heading, help] = await page.evaluate(() =>
      [document.title, document.querySelector('h1').textContent, document.getElementById('help').textContent]);
    assert.equal(heading, title);
    assert.match(help, name === 'editor.html' ? /^The mouse paints .* S saves; arrows walk\.$/ : /^Arrow keys walk; .* q ends the game\.$/);
    assert.equal(await page.evaluate(() => document.body.dataset.program),
                 name === 'editor.html' ? 'vale6-editor' : 'vale6');
  }
});

test('a new build is taken at the next visit, the old cache is gone, the stored world stays', async () => {
  const copy = copySite('update');
  const server = await serve(copy, { prefix: '/vale6/' });
  const context = await freshContext();
  await storeShippedWorld(context, server.url);
  const old = buildName(copy);
  const first = await open(context, server.url + 'index.html');
  await waitForOffline(first);
  assert.deepEqual(Object.keys(await cachedFiles(first)), [`vale6 /vale6/ ${old}`]);

  const next = rebuild(copy, 'page.js', '\nwindow.siteEdition = 2;\n');
  assert.notEqual(next, old, 'a changed file names a new build');
  const second = await open(context, server.url + 'index.html');
  assert.equal(await second.evaluate(() => window.siteEdition), 2, 'the next visit plays the new build');
  await eventually(async () => {
    const names = Object.keys(await cachedFiles(second));
    return names.length === 1 && names[0] === `vale6 /vale6/ ${next}`;
  }, 'the new build\'s cache alone', LONG);
  assert.equal(digest(await storedWorld(second)), digest(shipped), 'the stored world is untouched');

  // Without the network, the new build's files.
  server.close();
  const offline = await open(context, server.url + 'index.html', [/Failed to load resource/]);
  assert.equal(await offline.evaluate(() => window.siteEdition), 2);
});

test('a world by link: played after the game\'s check, one line for each refusal, kept only when asked', async () => {
  const worlds = path.join(work, 'worlds');
  fs.mkdirSync(worlds);
  const unplayable = Buffer.from(marked);
  unplayable[499 * MAP_SIDE + 509] = 11;   // Brighton turned to forest
  fs.writeFileSync(path.join(worlds, 'marked.map'), marked);
  fs.writeFileSync(path.join(worlds, 'short.map'), marked.subarray(0, MAP_SIDE * MAP_SIDE - 1));
  fs.writeFileSync(path.join(worlds, 'brighton.map'), unplayable);
  const copy = copySite('linked');
  fs.copyFileSync(path.join(worlds, 'marked.map'), path.join(copy, 'shared.map'));
  const server = await serve(copy);
  const open_ = await serve(worlds, { headers: { 'Access-Control-Allow-Origin': '*' } });
  const closed = await serve(worlds);
  const context = await freshContext();
  await storeShippedWorld(context, server.url);

  const link = (page, url) => `${server.url}${page}?map=${encodeURIComponent(url)}`;
  const rows = [
    // [page, world address, the line, console errors Chromium shows, played]
    ['index.html', open_.url + 'marked.map', /^You are playing the world at http:\/\/127\.0\.0\.1:\d+\/marked\.map; your own world is kept as it was\.$/, [], true],
    ['editor.html', 'shared.map', /^You are playing the world at http:\/\/127\.0\.0\.1:\d+\/shared\.map; your own/, [], true],
    ['index.html', closed.url + 'marked.map', /^The world at .*\/marked\.map could not be loaded: its server does not let other sites load it \(it sends no Access-Control-Allow-Origin header\), or it cannot be reached\. Your own world is played\.$/, [/CORS policy/, /Failed to load resource/], false],
    ['index.html', open_.url + 'gone.map', /^The world at .*\/gone\.map was not found \(the server answered 404 Not Found\)\. Your own world is played\.$/, [/Failed to load resource.*404/], false],
    ['index.html', open_.url + 'short.map', /^The world at .*\/short\.map cannot be played: it has 999999 bytes, and a world has exactly 1000000\. Your own world is played\.$/, [], false],
    ['editor.html', open_.url + 'brighton.map', /^The world at .*\/brighton\.map cannot be played: Brighton at \(509, 499\) is forest, not a town or a castle\. Your own world is played\.$/, [], false],
  ];
  for (const [name, url, line, expected, played] of rows) {
    const page = await open(context, link(name, url), expected);
    const what = `${name} ?map=${url}`;
    assert.match(await eventually(() => shown(page, 'linkLine'), `the line of ${what}`, LONG), line, what);
    assert.equal(showsMark(await captureFrame(page)), played, `${what}: the world played`);
    assert.equal(await shown(page, 'keepLink'), played ? 'Keep this world' : '', `${what}: Keep this world`);
    if (played && name === 'editor.html') {
      // The editor's S saves the linked world in the page, not in the storage.
      await page.keyboard.press('S');
      await eventually(() => page.lines.includes('The map was not saved to mymap.map: this world came by a ' +
                                                 'link and stays in this page; "Keep this world" keeps it in this browser'),
                       `${what}: the line of S`, LONG);
    }
    assert.equal(digest(await storedWorld(page)), digest(shipped), `${what}: the stored world is untouched`);
    await page.close();
  }

  // Keep this world: stored, and played by both pages without the link.
  const page = await open(context, link('index.html', open_.url + 'marked.map'));
  await page.click('#keepLink');
  await eventually(async () => (await shown(page, 'linkLine')).startsWith('This world is now yours'), 'kept', LONG);
  assert.equal(digest(await storedWorld(page)), digest(marked));
  for (const name of ['index.html', 'editor.html'])
    assert.ok(showsMark(await captureFrame(await open(context, server.url + name))), `${name} plays the kept world`);
});

test('a slow network: the progress line says what and how much, and no button acts before the game', async () => {
  const server = await serve(site);
  const worlds = path.join(work, 'slow-worlds');
  fs.mkdirSync(worlds);
  fs.writeFileSync(path.join(worlds, 'marked.map'), marked);
  const other = await serve(worlds, { headers: { 'Access-Control-Allow-Origin': '*' } });
  const page = await newPage(await freshContext());
  const cdp = await page.createCDPSession();
  await cdp.send('Network.enable');
  // 4 Mbit/s with 150 ms of latency: some seconds for the megabyte of data.
  await cdp.send('Network.emulateNetworkConditions',
    { offline: false, latency: 150, downloadThroughput: 500000, uploadThroughput: 500000 });
  await page.goto(`${server.url}editor.html?map=${encodeURIComponent(other.url + 'marked.map')}`,
                  { waitUntil: 'domcontentloaded' });
  // The lines seen on the way, named when none of them is the awaited one.
  const seen = new Set();
  const progress = await eventually(async () => {
    const text = await shown(page, 'status');
    seen.add(text);
    return /^Loading the pictures and the world [1-9][\d,]* of [\d,]+ KB, the game [\d,]+ of [\d,]+ KB, the world of the link [1-9][\d,]* of [\d,]+ KB…$/.test(text) && text;
  }, 'a progress line with bytes', LONG).catch((e) => {
    throw new Error(`${e.message}; the lines were: ${[...seen].join(' / ')}`);
  });
  const kb = (bytes) => Math.round(bytes / 1024).toLocaleString('en');
  const total = kb(fs.statSync(path.join(site, 'vale6-data.data')).size);
  assert.match(progress, new RegExp(` of ${total} KB, `), 'the data package\'s own size');
  assert.match(progress, new RegExp(` of ${kb(marked.length)} KB…$`), 'the linked world\'s own size');
  for (const id of ['download', 'open', 'shipped']) {
    assert.equal(await page.$eval('#' + id, (e) => e.disabled), true, `${id} waits for the game`);
    await page.$eval('#' + id, (e) => e.click());
  }
  await waitForFrames(page, 1, LONG);
  assert.equal(await shown(page, 'status'), '', 'the progress line goes when the game runs');
  assert.ok(showsMark(await captureFrame(page)), 'the world of the link plays');
  for (const id of ['download', 'open', 'shipped'])
    assert.equal(await page.$eval('#' + id, (e) => e.disabled), false, `${id} answers now`);
});

test('a start that cannot work tells its cause and its cure', async () => {
  const noData = copySite('no-data');
  fs.rmSync(path.join(noData, 'vale6-data.data'));
  const strict = await serve(site, { headers: { 'Content-Security-Policy': "script-src 'self'" } });
  const allowing = await serve(site, { headers: { 'Content-Security-Policy': "script-src 'self' 'wasm-unsafe-eval'" } });
  const incomplete = await serve(noData);
  const cases = [
    // [address, the notice, console errors Chromium shows]
    [strict.url + 'index.html', /^Vale-6 cannot start here: the site's Content-Security-Policy forbids WebAssembly\. .*'wasm-unsafe-eval'/, [/WebAssembly/]],
    ['file://' + path.join(site, 'index.html'), /^Vale-6 cannot start from a file opened in the browser: .* \.\/web serves it/, []],
    [incomplete.url + 'editor.html', /^Vale-6 could not start: its file vale6-data\.data did not load \(the server answered 404 Not Found\)\. .*\.\/web build/, [/Failed to load resource.*404/]],
  ];
  for (const [url, notice, expected] of cases) {
    const page = await newPage(await freshContext(), expected);
    await page.goto(url);
    assert.match(await eventually(() => shown(page, 'notice'), `the notice of ${url}`, LONG), notice, url);
    assert.equal(await page.evaluate(() => (window.Module && Module.frames) || 0), 0, `${url}: no game`);
  }
  // The policy with WebAssembly allowed starts the game.
  const page = await open(await freshContext(), allowing.url + 'index.html');
  assert.equal(await shown(page, 'notice'), '');

  // Storage that is refused: the game plays, and the page says nothing is kept.
  const blocked = await newPage(await freshContext(), [/storage/i]);
  await blocked.evaluateOnNewDocument(() => {
    IDBFactory.prototype.open = function () { throw new DOMException('Storage is blocked.', 'SecurityError'); };
  });
  await blocked.goto(allowing.url + 'index.html');
  await waitForFrames(blocked, 2, LONG);
  assert.match(await shown(blocked, 'storage'), /^This browser keeps nothing for Vale-6 .*: the game plays, but/);
});
