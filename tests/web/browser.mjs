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
};

// Serves the files of root, nothing outside it.
export function startServer(root) {
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const file = path.join(root, name.endsWith('/') ? name + 'index.html' : name);
    if (!file.startsWith(root + path.sep)) {
      response.writeHead(403).end();
      return;
    }
    fs.readFile(file, (error, bytes) => {
      if (error) {
        response.writeHead(404).end();
        return;
      }
      response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
                                'Cache-Control': 'no-store' });
      response.end(bytes);
    });
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve({ url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close() });
    });
  });
}

export async function launchBrowser() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'vale6-chromium-'));
  const args = [
    '--headless=new', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--no-first-run', '--no-default-browser-check', `--user-data-dir=${profile}`,
    '--window-size=640,640',
  ];
  // Chromium's sandbox cannot run as root.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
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

// A page whose console lines are kept in page.lines, and whose page errors
// and console errors are kept in page.problems.
export async function openPage(browser) {
  const page = await browser.newPage();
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
