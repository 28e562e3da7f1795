// What the web tests and the web benchmark share: a static server for the
// built site on a free port of 127.0.0.1, headless Chromium with software
// WebGL and a fresh profile, and pages that record every console line and
// fail on page errors and console errors.
import http from 'node:http';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream',
  '.webmanifest': 'application/manifest+json', '.png': 'image/png',
};

// Serves the files of root, nothing outside it, at the folder prefix of the
// server (a sub-path such as '/games/vale6/'), with headers of the caller's
// added to each answer (a Content-Security-Policy, CORS). close() ends the
// open connections too, as a server that has gone away.
export function startServer(root, { prefix = '/', headers = {} } = {}) {
  const server = http.createServer((request, response) => {
    const whole = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    if (!whole.startsWith(prefix)) {
      response.writeHead(404, headers).end();
      return;
    }
    const name = '/' + whole.slice(prefix.length);
    const file = path.join(root, name.endsWith('/') ? name + 'index.html' : name);
    if (!file.startsWith(root + path.sep)) {
      response.writeHead(403).end();
      return;
    }
    fs.readFile(file, (error, bytes) => {
      if (error) {
        response.writeHead(404, headers).end();
        return;
      }
      response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
                                'Content-Length': bytes.length, 'Cache-Control': 'no-store', ...headers });
      response.end(bytes);
    });
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve({
        url: `http://127.0.0.1:${server.address().port}${prefix}`,
        close: () => {
          server.close();
          server.closeAllConnections();
        },
      });
    });
  });
}

export async function launchBrowser(extraArgs = []) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'vale6-chromium-'));
  const args = [
    '--headless=new', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--no-first-run', '--no-default-browser-check', `--user-data-dir=${profile}`,
    '--window-size=640,640',
  ];
  // Chromium's sandbox cannot run as root.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  args.push(...extraArgs);
  const browser = await puppeteer.launch({
    executablePath: process.env.VALE6_CHROMIUM || '/usr/bin/chromium', headless: true, args,
    defaultViewport: { width: 640, height: 640 }, userDataDir: profile,
  });
  const close = async () => {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return { browser, close };
}

// Right after a tab or a browser context closed (one with a service worker,
// or a tab that asked before closing), Chromium can refuse the next new tab
// or context once with "Session with given id not found" while it still
// takes the old one down; it is asked for again, each time a little later.
async function askedAgainWhileClosing(open) {
  for (let attempt = 1; ; ++attempt) {
    try {
      return await open();
    } catch (error) {
      if (attempt >= 5 || !/Session with given id not found/.test(String(error && error.message))) throw error;
      await new Promise((resolve) => setTimeout(resolve, 50 * attempt));
    }
  }
}

// A browser context of its own: its storage and service workers apart.
export function newContext(browser) {
  return askedAgainWhileClosing(() => browser.createBrowserContext());
}

// A page whose console lines are kept in page.lines, and whose page errors
// and console errors are kept in page.problems.
export async function openPage(browser) {
  const page = await askedAgainWhileClosing(() => browser.newPage());
  page.lines = [];
  page.problems = [];
  page.on('console', (message) => {
    page.lines.push(message.text());
    if (message.type() === 'error') page.problems.push('console error: ' + message.text());
  });
  page.on('pageerror', (error) => page.problems.push('page error: ' + error.message));
  return page;
}

// Waits until the game has drawn `count` frames more than it had.
export async function waitForFrames(page, count = 1, timeout = 20000) {
  const start = await page.evaluate(() => (window.Module && Module.frames) || 0);
  await page.waitForFunction((n) => window.Module && Module.frames >= n, { timeout, polling: 'raf' }, start + count);
}

// Raw RGBA bytes, 640 x 480, top row first, from a canvas or image in the page.
const readPixelsInPage = `
  function pixelsOf(source) {
    const c = document.createElement('canvas');
    c.width = 640;
    c.height = 480;
    const g = c.getContext('2d');
    g.drawImage(source, 0, 0);
    const bytes = g.getImageData(0, 0, 640, 480).data;
    let text = '';
    for (let k = 0; k < bytes.length; k += 8192)
      text += String.fromCharCode.apply(null, bytes.subarray(k, k + 8192));
    return btoa(text);
  }`;

// The next frame the game draws, as it is drawn: read in the same task as
// the drawing, before the browser shows it and lets it go.
export async function captureFrame(page) {
  const base64 = await page.evaluate(`new Promise((resolve) => {
    ${readPixelsInPage}
    const drawn = Module.postMainLoop;
    Module.postMainLoop = function () {
      drawn();
      Module.postMainLoop = drawn;
      resolve(pixelsOf(Module.canvas));
    };
  })`);
  return Buffer.from(base64, 'base64');
}

// A 640 x 480 PNG file's pixels, decoded by the browser.
export async function decodePng(page, pngBytes) {
  const base64 = await page.evaluate(`new Promise((resolve, reject) => {
    ${readPixelsInPage}
    const image = new Image();
    image.onload = () => resolve(pixelsOf(image));
    image.onerror = () => reject(new Error('not a PNG'));
    image.src = 'data:image/png;base64,${Buffer.from(pngBytes).toString('base64')}';
  })`);
  return Buffer.from(base64, 'base64');
}

// The pixel at window pixel (x, y), y counted up from the bottom as the game
// draws, as [r, g, b].
export function pixelAt(frame, x, y) {
  const k = ((479 - y) * 640 + x) * 4;
  return [frame[k], frame[k + 1], frame[k + 2]];
}

// Where two frames differ by more than `slack` in a channel, outside the
// boxes to skip ({x, y, w, h} in window pixels, y up): the count and the first.
export function frameDifferences(a, b, skip = [], slack = 1) {
  let count = 0;
  let first = null;
  for (let y = 0; y < 480; ++y)
    for (let x = 0; x < 640; ++x) {
      if (skip.some((r) => x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h)) continue;
      const p = pixelAt(a, x, y), q = pixelAt(b, x, y);
      if (p.some((v, c) => Math.abs(v - q[c]) > slack)) {
        ++count;
        if (!first) first = { x, y, a: p, b: q };
      }
    }
  return { count, first };
}

// Waits, up to a deadline, until check() gives something true, and gives it.
export async function eventually(check, what, timeout = 10000) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

// Records every call the page makes into the game's input callbacks, as
// [callback, ...arguments], the callback named by GLUT's registration; a
// window.onCall of the page sees each as it is made.
export async function recordCallbacks(page) {
  await page.evaluate(() => {
    window.calls = [];
    const names = ['keyboardFunc', 'specialFunc', 'mouseFunc', 'motionFunc', 'passiveMotionFunc'];
    const entry = getWasmTableEntry;
    getWasmTableEntry = (pointer) => {
      const callback = entry(pointer);
      const name = names.find((n) => GLUT[n] === pointer);
      if (!name) return callback;
      return (...args) => {
        calls.push([name, ...args]);
        if (window.onCall) window.onCall(name, ...args);
        return callback(...args);
      };
    };
  });
}
export const takeCalls = (page) => page.evaluate(() => calls.splice(0));

// Closes a test's tabs: its browser contexts first, which take their own
// tabs with them, then the tabs of the shared profile. (A tab with a service
// worker that was closed on its own before its context could leave Chromium
// unable to open the next one.)
export async function closeTabs(pages, contexts) {
  for (const context of contexts.splice(0)) await context.close();
  for (const page of pages.splice(0)) if (!page.isClosed()) await page.close();
}

// The world the browser's storage holds, or null.
export function storedWorld(page) {
  return page.evaluate(() => new Promise((resolve, reject) => {
    const request = indexedDB.open('/world');
    request.onerror = () => reject(request.error);
    request.onsuccess = () => {
      const db = request.result;
      if (!db.objectStoreNames.contains('FILE_DATA')) return resolve(null);
      const get = db.transaction('FILE_DATA').objectStore('FILE_DATA').get('/world/mymap.map');
      get.onsuccess = () => resolve(get.result ? Array.from(get.result.contents) : null);
      get.onerror = () => reject(get.error);
    };
  }));
}
