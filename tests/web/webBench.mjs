// The browser build's figures, written to docs/web.md: the time from
// navigation to the first frame on localhost, frames per second in headless
// Chromium with software WebGL (the caller pins the run to two cores), and
// the site's size, plain and compressed with gzip.
//   node webBench.mjs SITE OUTPUT.md
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { execFileSync } from 'node:child_process';
import { startServer, launchBrowser, openPage, waitForFrames } from './browser.mjs';

const [site, output] = process.argv.slice(2);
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
await chromium.close();
server.close();

let plain = 0, packed = 0;
const rows = [];
for (const file of fs.readdirSync(site).sort()) {
  const bytes = fs.readFileSync(path.join(site, file));
  const gz = zlib.gzipSync(bytes, { level: 9 }).length;
  plain += bytes.length;
  packed += gz;
  rows.push(`| ${file} | ${kb(bytes.length)} | ${kb(gz)} |`);
}

const chromiumVersion = execFileSync(process.env.VALE6_CHROMIUM || '/usr/bin/chromium', ['--version']).toString().trim();
const cpus = os.cpus();
const text = `# Vale-6 in the browser

\`./web build\` builds the game and the editor with Debian's emscripten into
\`build-web/site/\`; \`./web\` also serves that folder on http://127.0.0.1:8000/.
The rules, the world, the editor and the drawing are the desktop's own files;
CMake swaps in the browser's files for what a browser lacks:

| desktop | browser | what |
|---|---|---|
| src/shell/platformGlut.cpp | src/shell/platformWeb.cpp | window, main loop on animation frames, seed (\`?seed=N\`), storage |
| src/render/imageDecoderFreeImage.cpp | src/render/imageDecoderStb.cpp | PNG decoding (stb_image) |
| src/render/textureUploadGl.cpp | src/render/textureUploadWebGl.cpp | RGBA upload for WebGL 1 |
| src/render/textGlut.cpp | src/render/textGlyphs.cpp | bitmap text from freeglut's glyphs (src/render/fontGlyphs.cpp, made by vale6-font) |

The pages (site/) scale the canvas, show the console lines, keep the world in
IndexedDB (site/worldStorage.js) and hand the input over as freeglut does
(site/glutFixes.js). \`webTests\` (tests/web, in ./test) checks them in headless
Chromium against the native game.

## Figures

Written by \`scripts/web-bench.sh\` on ${new Date().toISOString().slice(0, 10)}: ${chromiumVersion}, headless,
software WebGL (SwiftShader), pinned to 2 cores (\`taskset -c 0,1\`) of ${cpus.length} × ${cpus[0].model.trim()};
the site served from 127.0.0.1.

| figure | game (index.html) | editor (editor.html) | goal |
|---|---|---|---|
| navigation to first frame, median of 5 | ${firstFrame['index.html'].toFixed(0)} ms | ${firstFrame['editor.html'].toFixed(0)} ms | under 1000 ms |
| frames per second over 5 s | ${fps['index.html'].toFixed(1)} | ${fps['editor.html'].toFixed(1)} | at least 30 |

Headless Chromium draws on its own animation frames, 60 a second at most, so
60 means that each frame took less than its sixtieth of a second.

The site, \`build-web/site/\` (KB of 1024 bytes; gzip -9):

| file | plain | gzip |
|---|---|---|
${rows.join('\n')}
| **all** | **${kb(plain)}** | **${kb(packed)}** |

Goal: under 800 KB compressed.
`;
fs.writeFileSync(output, text);
console.log(text);
if (problems.length) {
  console.error('page errors or console errors:\n' + problems.join('\n'));
  process.exit(1);
}
