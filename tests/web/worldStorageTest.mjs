// The editor page's world in the browser's storage, in headless Chromium:
// every 'S' ends stored or with the game's not-saved line, whatever goes
// wrong with the storage, and the next 'S' stores once the cause is gone; a
// record that cannot be played is set aside for the shipped world; two tabs
// ask before replacing each other's world; a tab holds its closing while a
// save is written; "Open map…" refuses what cannot be a map and asks before
// what would lose something.
//
// VALE6_SITE is the built site. Files of a test are made in a fresh folder,
// removed when all passed and kept, and named, when one failed.
import { test, before, after, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { startServer, launchBrowser, openPage, waitForFrames, eventually, closeTabs, newContext } from './browser.mjs';

const site = process.env.VALE6_SITE;
const MAP_BYTES = 1000 * 1000;
const START_X = 510, START_Y = 499;
const WORLD = '/world/mymap.map';
// A record of the journey's kind beside the world's: no fault of the world's
// may take it along.
const OTHER = '/world/other-record';
const NOT_SAVED = 'The map was not saved to mymap.map: ';

let server, chromium, work, origin, failed = false;
const pages = [];
const contexts = [];

before(async () => {
  work = fs.mkdtempSync(path.join(os.tmpdir(), 'vale6-storage-test-'));
  server = await startServer(site);
  origin = server.url.replace(/\/$/, '');
  chromium = await launchBrowser();
});
afterEach(async () => {
  const problems = pages.flatMap((page) => page.problems);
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

async function freshContext() {
  const context = await newContext(chromium.browser);
  contexts.push(context);
  return context;
}

// A page of the site in the context; prepare(page) runs before it loads.
async function open(context, name, { prepare = null, game = true } = {}) {
  const page = await openPage(context);
  pages.push(page);
  if (prepare) await prepare(page);
  await page.bringToFront();
  await page.goto(server.url + name);
  if (game) await waitForFrames(page, 1);
  return page;
}
// A page of the site's origin without the game, to reach its storage; what
// the browser says about it (a missing icon) is none of the site's.
async function plainPage(context) {
  const page = await open(context, 'page.css', { game: false });
  page.removeAllListeners('console');
  page.problems = [];
  return page;
}

// The storage's records: { name: { contents (as an array, or its kind),
// timestamp's kind, mode, revision } }; {} when there is no storage.
function records(page) {
  return page.evaluate(() => new Promise((resolve, reject) => {
    const request = indexedDB.open('/world');
    request.onerror = () => reject(request.error);
    request.onsuccess = () => {
      const db = request.result;
      if (!db.objectStoreNames.contains('FILE_DATA')) {
        db.close();
        return resolve({});
      }
      const out = {};
      const cursor = db.transaction('FILE_DATA').objectStore('FILE_DATA').openCursor();
      cursor.onsuccess = () => {
        const c = cursor.result;
        if (!c) {
          db.close();
          return resolve(out);
        }
        const v = c.value;
        out[c.key] = { base: v.base,
          contents: ArrayBuffer.isView(v.contents) ? Array.from(v.contents) : typeof v.contents,
          timestamp: v.timestamp instanceof Date ? 'date' : typeof v.timestamp,
          mode: v.mode, revision: v.revision,
        };
        c.continue();
      };
      cursor.onerror = () => reject(cursor.error);
    };
  }));
}

// Writes records into the storage as the page lays it out; a record's
// contents are given as [length, fill], its timestamp as 'date' or a text.
function putRecords(page, list) {
  return page.evaluate((list) => new Promise((resolve, reject) => {
    const request = indexedDB.open('/world', 21);
    request.onupgradeneeded = () => request.result.createObjectStore('FILE_DATA');
    request.onerror = () => reject(request.error);
    request.onsuccess = () => {
      const db = request.result;
      const transaction = db.transaction('FILE_DATA', 'readwrite');
      for (const { name, contents, timestamp, mode, revision, base } of list) {
        const record = { timestamp: timestamp === 'date' ? new Date() : timestamp, mode };
        if (base !== undefined) record.base = base;
        if (contents) record.contents = new Uint8Array(contents[0]).fill(contents[1]);
        if (revision !== undefined) record.revision = revision;
        transaction.objectStore('FILE_DATA').put(record, name);
      }
      transaction.oncomplete = () => {
        db.close();
        resolve();
      };
      transaction.onabort = () => reject(transaction.error);
    };
  }), list);
}

// The map index of view cell (i, j) at the start.
const cellIndex = (i, j) => (START_Y - 7 + j) * 1000 + (START_X - 10 + i);
const shipped = fs.readFileSync(path.join(site, '..', '..', 'mymap.map'));

// Paints view cell (i, j) with the brush (code 0 at the start).
// Tabs of one window: the one in front draws and takes the input.
async function paint(page, i, j) {
  await page.bringToFront();
  const box = await (await page.$('canvas')).boundingBox();
  await page.mouse.move(box.x + (i * 32 + 16.5) * box.width / 640, box.y + (479 - j * 32 - 16 + 0.5) * box.height / 480);
  await page.mouse.down();
  await page.mouse.up();
}

// The lines the page shows (the game's and the page's own).
const panel = (page) => page.$eval('#console', (e) => e.textContent.split('\n').filter(Boolean));
// A line for the player names the world, never the page's inner workings.
const INTERNALS = /undefined|null|transaction|database|indexeddb|idb|error|exception|object|\bFS\b/i;
async function waitForLine(page, pattern, what) {
  const line = await eventually(async () => (await panel(page)).find((l) => pattern.test(l)), what);
  assert.doesNotMatch(line, INTERNALS, 'a plain line');
  return line;
}

// Waits for the page's question and answers it; gives the question.
async function answer(page, yes) {
  await page.bringToFront();
  await page.waitForSelector('#ask[open]', { timeout: 10000 });
  const question = await page.$eval('#askText', (e) => e.textContent);
  await page.click(yes ? '#askYes' : '#askNo');
  return question;
}

// Presses S and waits until the stored world holds code 0 at cell (i, j).
async function saveShowing(page, i, j, { press = true } = {}) {
  if (press) await page.keyboard.press('S');
  await eventually(async () => {
    const world = (await records(page))[WORLD];
    return world && Array.isArray(world.contents) && world.contents[cellIndex(i, j)] === 0;
  }, `the saved world with cell (${i}, ${j})`);
}
async function notSavedLines(page) {
  return (await panel(page)).filter((l) => l.startsWith(NOT_SAVED));
}
async function saveRefused(page, reason) {
  const before = (await notSavedLines(page)).length;
  await page.keyboard.press('S');
  const lines = await eventually(async () => {
    const all = await notSavedLines(page);
    return all.length > before ? all : null;
  }, 'the not-saved line').catch(async (e) => {
    throw new Error(`${e.message}; the page shows: ${(await panel(page)).join(' | ')}`);
  });
  assert.match(lines.at(-1).slice(NOT_SAVED.length), reason);
  assert.doesNotMatch(lines.at(-1), INTERNALS, 'a plain reason');
}

// Makes every open of the storage fail as a browser does that blocks a
// site's storage, until unblockStorage.
function blockStorage(page) {
  return page.evaluateOnNewDocument(() => {
    window.storageBlocked = true;
    const open = IDBFactory.prototype.open;
    IDBFactory.prototype.open = function (...args) {
      if (window.storageBlocked) throw new DOMException('The user denied permission to access the database.', 'SecurityError');
      return open.apply(this, args);
    };
  });
}

// What the map in the page's memory is: its digest.
const mapDigest = (page) => page.evaluate(async () => {
  const hash = await crypto.subtle.digest('SHA-256', Module.mapBytes());
  return Array.from(new Uint8Array(hash)).join(',');
});
const digestOf = async (page, bytes) => page.evaluate(async (b64) => {
  const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
  const full = new Uint8Array(1000000);
  full.set(bytes.subarray(0, 1000000));
  return Array.from(new Uint8Array(await crypto.subtle.digest('SHA-256', full))).join(',');
}, Buffer.from(bytes).toString('base64'));

const wholeWorld = { name: WORLD, contents: [MAP_BYTES, 12], timestamp: 'date', mode: 33206, revision: 3 };
const faults = [
  // name, the world stored before the page loads, what the page plays (the
  // stored world of code 12 everywhere, or the shipped one), the line at load,
  // the fault while the page runs, the reason of the refused S, the cure.
  {
    // Room for the other record, none for a world. The browser takes the
    // room it has from the quota once and keeps it a while: the quota is set
    // before the site stores anything.
    name: 'a full quota', stored: null, plays: 'shipped',
    early: (cdp) => cdp.send('Storage.overrideQuotaForOrigin', { origin, quotaSize: 100000 }),
    refused: /no room left/,
    cure: (page, cdp) => cdp.send('Storage.overrideQuotaForOrigin', { origin }),
  },
  {
    name: 'a save date that is a text', stored: { ...wholeWorld, timestamp: 'yesterday' }, plays: 'stored',
    atLoad: /lost the date of its save; it plays as it was saved/,
  },
  {
    name: 'a record with a folder\'s mode', stored: { name: WORLD, timestamp: 'date', mode: 16877 }, plays: 'shipped',
    atLoad: /cannot be played \(it is a folder, not a map\)\. It was set aside, and the shipped world plays/,
    setAside: 'undefined',
  },
  {
    name: 'a record without contents', stored: { name: WORLD, timestamp: 'date', mode: 33206 }, plays: 'shipped',
    atLoad: /cannot be played \(it holds no map\)\. It was set aside/, setAside: 'undefined',
  },
  {
    name: 'a short record', stored: { ...wholeWorld, contents: [10, 12] }, plays: 'shipped',
    atLoad: /cannot be played \(it holds 10 bytes, not the 1,000,000 of a map\)/, setAside: 10,
  },
  {
    name: 'a deletion from a second tab', stored: wholeWorld, plays: 'stored',
    fault: async (page) => {
      const other = await plainPage(page.browserContext());
      const outcome = await other.evaluate(() => new Promise((resolve) => {
        const request = indexedDB.deleteDatabase('/world');
        request.onsuccess = () => resolve('deleted');
        request.onerror = () => resolve('failed');
      }));
      assert.equal(outcome, 'deleted', 'the deletion is not held back');
    },
    line: /Another tab of this site is removing the world kept in this browser/, othersGone: true,
  },
  {
    name: 'site data cleared under the page', stored: wholeWorld, plays: 'stored',
    fault: (page, cdp) => cdp.send('Storage.clearDataForOrigin', { origin, storageTypes: 'indexeddb' }),
    line: /The browser cleared what this site keeps/, othersGone: true,
  },
  {
    name: 'storage blocked', stored: wholeWorld, plays: 'shipped', prepare: blockStorage,
    atLoad: /This browser keeps no world for this site \(this browser does not let this site keep anything/,
    refused: /storage is blocked/,
    cure: (page) => page.evaluate(() => { window.storageBlocked = false; }),
    // It could not see the world stored before, so it asks before replacing it.
    asks: /This browser keeps a world .*that this tab could not read when it started\. Replace that world/,
  },
];

for (const row of faults) {
  test(`storage fault: ${row.name}`, async () => {
    const context = await freshContext();
    const seed = await plainPage(context);
    if (row.early) await row.early(await seed.createCDPSession());
    await putRecords(seed, [{ name: OTHER, contents: [3, 7], timestamp: 'date', mode: 33206 }, row.stored].filter(Boolean));
    const editor = await open(context, 'editor.html', { prepare: row.prepare });
    const cdp = await editor.createCDPSession();
    if (row.atLoad) await waitForLine(editor, row.atLoad, 'the line at load');
    const playing = await mapDigest(editor);
    assert.equal(playing, await digestOf(editor, row.plays === 'stored' ? Buffer.alloc(MAP_BYTES, 12) : shipped),
      `the ${row.plays} world plays`);
    if (row.setAside !== undefined) {
      const kept = Object.entries(await records(seed)).filter(([name]) => name.startsWith('/world/set-aside/'));
      assert.equal(kept.length, 1, 'the record is set aside');
      const contents = kept[0][1].contents;
      assert.deepEqual(Array.isArray(contents) ? contents.length : contents, row.setAside);
    }

    if (row.fault) await row.fault(editor, cdp);
    if (row.line) await waitForLine(editor, row.line, 'the line of the fault');
    await paint(editor, 5, 3);
    if (row.refused) {
      await saveRefused(editor, row.refused);
      const world = (await records(seed))[WORLD];
      if (row.stored) assert.equal(world.contents[cellIndex(5, 3)], 12, 'the world stored before stays');
      else assert.equal(world, undefined, 'nothing is stored');
      await row.cure(editor, cdp);
    }
    await paint(editor, 6, 3);
    if (row.asks) {
      await editor.keyboard.press('S');
      assert.match(await answer(editor, true), row.asks);
    }
    await saveShowing(editor, 6, 3, { press: !row.asks });
    const after = await records(seed);
    assert.equal(after[WORLD].contents[cellIndex(5, 3)], 0, 'the next S stores the whole world');
    assert.equal(after[WORLD].timestamp, 'date');
    if (!row.othersGone) assert.deepEqual(after[OTHER].contents, [7, 7, 7], 'nothing else stored is lost');
    assert.doesNotMatch((await panel(editor)).join('\n'), INTERNALS);
  });
}

test('two editor tabs saving in turn ask before replacing each other\'s world', async () => {
  const context = await freshContext();
  const first = await open(context, 'editor.html');
  const second = await open(context, 'editor.html');
  await paint(first, 3, 10);
  await saveShowing(first, 3, 10);

  // The second tab learns that the world changed since it loaded it.
  await paint(second, 5, 3);
  await second.keyboard.press('S');
  assert.match(await answer(second, false), /Another tab saved its world in this browser .*Replace that world/);
  await waitForLine(second, /not saved to mymap\.map: the world another tab saved is kept/, 'the kept line');
  let world = (await records(first))[WORLD].contents;
  assert.equal(world[cellIndex(3, 10)], 0, 'the first tab\'s world stays');
  assert.equal(world[cellIndex(5, 3)], shipped[cellIndex(5, 3)]);

  await second.keyboard.press('S');
  await answer(second, true);
  await eventually(async () => (await records(first))[WORLD].contents[cellIndex(5, 3)] === 0, 'the replacement');
  world = (await records(first))[WORLD].contents;
  assert.equal(world[cellIndex(3, 10)], shipped[cellIndex(3, 10)], 'the second tab\'s world, as it had it');

  // And the first tab learns of the second's.
  await first.keyboard.press('S');
  assert.match(await answer(first, true), /Another tab saved/);
  await eventually(async () => (await records(first))[WORLD].contents[cellIndex(3, 10)] === 0, 'the first again');
  // Its own saves follow one another without a question.
  await paint(first, 7, 3);
  await saveShowing(first, 7, 3);
  assert.equal(await first.$('#ask[open]'), null);
});

test('a tab asks before it closes while a save is written, and a save right before closing lands', async () => {
  const context = await freshContext();
  const editor = await open(context, 'editor.html');
  // Another tab keeps the storage busy, so that the save waits behind it.
  const holder = await plainPage(context);
  await holder.evaluate(() => new Promise((resolve) => {
    const request = indexedDB.open('/world', 21);
    request.onsuccess = () => {
      const store = request.result.transaction('FILE_DATA', 'readwrite').objectStore('FILE_DATA');
      const spin = () => { if (!window.released) store.get('nothing').onsuccess = spin; };
      spin();
      resolve();
    };
  }));
  await paint(editor, 3, 10);
  await editor.keyboard.press('S');
  const asked = new Promise((resolve) => editor.once('dialog', async (dialog) => {
    await dialog.dismiss();
    resolve(dialog.type());
  }));
  await editor.close({ runBeforeUnload: true });
  assert.equal(await asked, 'beforeunload', 'the tab asks before it closes');
  assert.ok(!editor.isClosed());
  await holder.evaluate(() => { window.released = true; });
  await eventually(async () => (await records(holder))[WORLD]?.contents[cellIndex(3, 10)] === 0, 'the save');

  // Closed at once after two saves in a row: the tab holds its closing
  // while they are written (the player waits with the question open), and
  // the next page to start plays both.
  await paint(editor, 5, 3);
  await editor.keyboard.press('S');
  await paint(editor, 6, 3);
  await editor.keyboard.press('S');
  const both = (world) => world && world.contents[cellIndex(5, 3)] === 0 && world.contents[cellIndex(6, 3)] === 0;
  editor.on('dialog', async (dialog) => {
    await eventually(async () => Object.values(await records(holder)).some(both), 'the saves while the tab asks');
    await dialog.accept();
  });
  await editor.close({ runBeforeUnload: true });
  await eventually(() => editor.isClosed(), 'the tab closed');
  const next = await open(context, 'editor.html');
  const stored = await records(next);
  assert.ok(both(stored[WORLD]), 'both saves are in the stored world');
  assert.deepEqual(Object.keys(stored), [WORLD], 'and nothing of it is left unfinished');

});

test('a save that a closing tab left unfinished is finished by the next page, or set aside when overtaken', async () => {
  const cases = [
    // the revision of the world the unfinished save replaces, the world that plays (its one code)
    { base: 3, plays: 13, stored: 4, setAside: 0 },
    { base: 2, plays: 12, stored: 3, setAside: 1, line: /came after another tab's save; it was set aside/ },
  ];
  for (const c of cases) {
    const context = await freshContext();
    const seed = await plainPage(context);
    await putRecords(seed, [wholeWorld, { name: '/world/unfinished/gone', contents: [MAP_BYTES, 13], timestamp: 'date',
                                         mode: 33206, revision: c.base + 1, base: c.base }]);
    const editor = await open(context, 'editor.html');
    if (c.line) await waitForLine(editor, c.line, 'the set-aside line');
    assert.equal(await mapDigest(editor), await digestOf(editor, Buffer.alloc(MAP_BYTES, c.plays)), `base ${c.base}`);
    const stored = await records(editor);
    assert.equal(stored[WORLD].revision, c.stored);
    assert.equal(Object.keys(stored).filter((n) => n.startsWith('/world/set-aside/')).length, c.setAside);
    assert.equal(Object.keys(stored).filter((n) => n.startsWith('/world/unfinished/')).length, 0);
  }
});

test('the page asks the browser to keep its storage, once, at the first save', async () => {
  const context = await freshContext();
  const editor = await open(context, 'editor.html', {
    prepare: (page) => page.evaluateOnNewDocument(() => {
      window.persistAsked = 0;
      const persist = StorageManager.prototype.persist;
      StorageManager.prototype.persist = function () {
        window.persistAsked += 1;
        return persist.call(this);
      };
    }),
  });
  assert.equal(await editor.evaluate(() => window.persistAsked), 0);
  await paint(editor, 3, 10);
  await saveShowing(editor, 3, 10);
  await paint(editor, 5, 3);
  await saveShowing(editor, 5, 3);
  assert.equal(await editor.evaluate(() => window.persistAsked), 1);
});

test('Open map… refuses what cannot be a map and asks before what would lose something', async () => {
  const context = await freshContext();
  const editor = await open(context, 'editor.html');
  const file = (name) => path.join(work, name);
  fs.writeFileSync(file('empty.map'), '');
  fs.copyFileSync(path.join(site, '..', '..', 'docs', 'game.png'), file('picture.png'));
  fs.writeFileSync(file('short.map'), Buffer.alloc(MAP_BYTES - 1, 12));
  fs.writeFileSync(file('long.map'), Buffer.alloc(MAP_BYTES + 1, 12));
  fs.writeFileSync(file('whole.map'), Buffer.alloc(MAP_BYTES, 13));
  // 200 MB without writing them: a file with a hole.
  fs.closeSync(fs.openSync(file('huge.map'), 'w'));
  fs.truncateSync(file('huge.map'), 200 * 1024 * 1024);
  const cases = [
    // the file, the line or the questions with their answers, whether the world becomes the file's
    { name: 'empty.map', line: /"empty\.map" is empty: it holds no map\. The world stays as it is/ },
    { name: 'picture.png', questions: [[/fewer than the 1,000,000 of a map, and looks like a PNG picture/, false]] },
    // The same file again: the chooser takes it once more.
    { name: 'picture.png', questions: [[/looks like a PNG picture/, false]] },
    { name: 'long.map', line: /"long\.map" is larger than a map \(1,000,001 bytes/ },
    { name: 'huge.map', line: /"huge\.map" is larger than a map \(209,715,200 bytes/ },
    { name: 'short.map', questions: [[/"short\.map" holds 999,999 bytes, fewer than .* the rest of the world is empty/, true]],
      opens: true },
    // After an edit the world is replaced only when the player agrees.
    { name: 'whole.map', edit: true, questions: [[/The world has edits that no save keeps\. Replace it with "whole\.map"\?/, false]] },
    { name: 'whole.map', questions: [[/edits that no save keeps/, true]], opens: true },
    // An opened world, unedited, is replaced without a question.
    { name: 'short.map', questions: [[/999,999 bytes/, true]], opens: true },
    // Moved away after it was chosen, while the page asks: it cannot be read,
    // and the world stays as it is.
    { name: 'short.map', moved: true, questions: [[/999,999 bytes/, true]],
      line: /"short\.map" could not be read \(it may have been moved or changed since it was chosen/ },
    // Back in its place and chosen once more, it is read.
    { name: 'short.map', questions: [[/999,999 bytes/, true]], opens: true },
  ];
  for (const c of cases) {
    if (c.edit) await paint(editor, 3, 10);
    const before = await mapDigest(editor);
    const lines = (await panel(editor)).length;
    const [chooser] = await Promise.all([editor.waitForFileChooser({ timeout: 10000 }), editor.click('#open')]);
    await chooser.accept([file(c.name)]);
    if (c.moved) {
      await editor.waitForSelector('#ask[open]', { timeout: 10000 });
      fs.renameSync(file(c.name), file('moved.map'));
    }
    for (const [question, yes] of c.questions || []) assert.match(await answer(editor, yes), question, c.name);
    if (c.line) {
      const line = await eventually(async () => (await panel(editor)).slice(lines).find((l) => c.line.test(l)),
        `the line for ${c.name}`);
      assert.doesNotMatch(line, INTERNALS);
    }
    if (c.opens) {
      const opened = new RegExp(`Opened "${c.name.replace('.', '\\.')}"; press S`);
      await eventually(async () => (await panel(editor)).slice(lines).some((l) => opened.test(l)), `${c.name} opened`);
      assert.equal(await mapDigest(editor), await digestOf(editor, fs.readFileSync(file(c.name))), c.name);
    } else {
      assert.equal(await mapDigest(editor), before, `${c.name} leaves the world as it is`);
    }
    assert.equal(await editor.$('#ask[open]'), null, `no question left open after ${c.name}`);
    if (c.moved) fs.renameSync(file('moved.map'), file(c.name));
  }
  assert.deepEqual(await records(editor), {}, 'opening stores nothing');
  fs.rmSync(file('huge.map'));
});
