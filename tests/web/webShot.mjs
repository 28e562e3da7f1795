// docs/web.png: the game page's canvas in headless Chromium, the first frame
// by Brighton as the native docs/game.png shows it.
//   node webShot.mjs SITE OUTPUT.png
import { startServer, launchBrowser, openPage, waitForFrames } from './browser.mjs';

const [site, output] = process.argv.slice(2);
const server = await startServer(site);
const chromium = await launchBrowser();
const page = await openPage(chromium.browser);
await page.goto(server.url + 'index.html');
await waitForFrames(page, 2);
await (await page.$('canvas')).screenshot({ path: output });
await chromium.close();
server.close();
if (page.problems.length) {
  console.error(page.problems.join('\n'));
  process.exit(1);
}
console.log(`Wrote ${output}`);
