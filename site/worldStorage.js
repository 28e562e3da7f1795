// The player's world in the browser's own storage. Both pages share it: the
// editor's 'S' keeps mymap.map there, and the next load of either page plays
// it. A browser that holds no world, or one that cannot be read, starts from
// the shipped world.
//
// The storage is one IndexedDB database of records by name, laid out as
// emscripten's IDBFS lays out its files (so that the worlds kept by earlier
// pages still load): the world is the record '/world/mymap.map',
// { timestamp: Date, mode: 0100666, contents: the 1,000,000 bytes,
//   revision: how many saves made it }.
// The revision tells a tab whether another tab saved since it loaded or
// saved the world itself; it then asks before replacing that world.
//
// The game runs in /vale6, beside the packed images; its mymap.map is a link
// to /world/mymap.map in the page's memory. The game saves there, through a
// temporary file, and then calls Module.keepWorld, which copies the file
// into the storage and ends with "Saved" beside the canvas or with the
// game's not-saved line and the reason, whatever goes wrong.
var WORLD_FILE = '/world/mymap.map';
var SHIPPED_FILE = '/shipped/mymap.map';
var MAP_BYTES = 1000000;
var STORE_DATABASE = '/world';
var STORE_VERSION = 21;
var STORE_NAME = 'FILE_DATA';
var WORLD_RECORD = '/world/mymap.map';
var SET_ASIDE_PREFIX = '/world/set-aside/';
var UNFINISHED_PREFIX = '/world/unfinished/';
// This tab, among the tabs that save the world.
var TAB = Date.now().toString(36) + '-' + Math.random().toString(36).slice(2);
var UNFINISHED_RECORD = UNFINISHED_PREFIX + TAB;
var UNFINISHED_NEXT = UNFINISHED_RECORD + '-next';   // a save behind the one under way
var REGULAR_FILE_MODE = 33206;   // 0100666
var FILE_TYPE_BITS = 61440;      // 0170000
var FOLDER_TYPE = 16384;         // 0040000

var storage = {
  connection: null,   // the open database, or null (not yet, closed, blocked)
  waiting: [],        // callbacks of an open under way
  revision: null,     // the stored world's revision as this tab knows it:
                      // -1 when none is stored, null when it could not be read
  loaded: null,       // the bytes the page starts the game with
  baseline: null,     // the world as last loaded, stored or opened
  saving: false,      // a save is being written or waits for an answer
  writing: null,      // the revision that save writes
  again: null,        // the path of a save that came meanwhile
  persistAsked: false
};

// The page's lines about the world, among the game's console lines.
function tellPlayer(text) {
  Module.print(text);
}

// Why the storage did not take or give the world, in the player's words.
function storageReason(error) {
  if (error && error.reason) return error.reason;
  var name = error && error.name;
  if (name === 'QuotaExceededError') return 'this browser has no room left for it';
  if (name === 'AbortError' || name === 'InvalidStateError' || name === 'TransactionInactiveError')
    return 'the browser closed or cleared its storage while saving; press S again';
  if (name === 'SecurityError' || name === 'InvalidAccessError' || name === 'UnknownError' ||
      name === 'NotAllowedError' || name === 'TypeError' || name === 'ReferenceError')
    return 'this browser does not let this site keep anything (its storage is blocked or switched off)';
  return 'the browser\'s storage did not take it';
}
var BLOCKED = { reason: 'another tab of Vale-6 is holding the browser\'s storage; close it and press S again' };

function revisionOf(record) {
  return record && typeof record.revision === 'number' ? record.revision : 0;
}

// What makes a stored record unplayable, or null for a whole map.
function recordProblem(record) {
  if (!record || typeof record !== 'object') return 'it is not a map';
  if (typeof record.mode === 'number' && (record.mode & FILE_TYPE_BITS) === FOLDER_TYPE)
    return 'it is a folder, not a map';
  if (!ArrayBuffer.isView(record.contents)) return 'it holds no map';
  if (record.contents.byteLength !== MAP_BYTES)
    return 'it holds ' + record.contents.byteLength + ' bytes, not the 1,000,000 of a map';
  return null;
}

// The open database, given to done(error, db). A tab that still holds an
// older version blocks the open until it closes; the waiting callbacks are
// told at once, and the open, once it succeeds, serves the next save.
function openStore(done) {
  if (storage.connection) return done(null, storage.connection);
  storage.waiting.push(done);
  if (storage.waiting.length > 1) return;
  function answer(error, db) {
    storage.waiting.splice(0).forEach(function (callback) { callback(error, db); });
  }
  var request;
  try {
    request = indexedDB.open(STORE_DATABASE, STORE_VERSION);
  } catch (e) {
    return answer(e);
  }
  request.onupgradeneeded = function () {
    var db = request.result;
    if (!db.objectStoreNames.contains(STORE_NAME))
      db.createObjectStore(STORE_NAME).createIndex('timestamp', 'timestamp', { unique: false });
  };
  request.onblocked = function () {
    answer(BLOCKED);
  };
  request.onsuccess = function () {
    adoptConnection(request.result);
    answer(null, request.result);
  };
  request.onerror = function (event) {
    event.preventDefault();
    answer(request.error);
  };
}

// Another tab that deletes the storage waits for every tab to let go of it:
// this one does at once, and the next save opens it afresh. Site data
// cleared from the browser's settings closes the connection under the page.
function adoptConnection(db) {
  storage.connection = db;
  db.onversionchange = function (event) {
    db.close();
    forgetConnection(db);
    if (event.newVersion === null)
      tellPlayer('Another tab of this site is removing the world kept in this browser; ' +
                 'press S to keep this one there again.');
  };
  db.onclose = function () {
    forgetConnection(db);
    tellPlayer('The browser cleared what this site keeps: the world kept in this browser is gone; ' +
               'press S to keep this one there again.');
  };
}
function forgetConnection(db) {
  if (storage.connection !== db) return;
  storage.connection = null;
  storage.revision = -1;
}

// The world the page starts with: the stored one when it can be played,
// else the shipped one. A record that cannot be played is set aside under
// its own name, where nothing overwrites it.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir('/world');
  addRunDependency('world');
  var started = false;
  function start() {
    if (started) return;
    started = true;
    removeRunDependency('world');
  }
  openStore(function (error, db) {
    if (error) {
      tellPlayer('This browser keeps no world for this site (' + storageReason(error) + '); ' +
                 'the shipped world plays. Download map keeps your edits.');
      return start();
    }
    loadWorldRecord(db, function (error, record) {
      if (error) {
        tellPlayer('The world kept in this browser could not be read (' + storageReason(error) + '); ' +
                   'the shipped world plays.');
        return start();
      }
      if (!record) {
        storage.revision = -1;
        return start();
      }
      var problem = recordProblem(record);
      if (problem) {
        storage.revision = revisionOf(record);
        setAside(db, record, problem);
        return start();
      }
      storage.revision = revisionOf(record);
      storage.loaded = new Uint8Array(record.contents.buffer, record.contents.byteOffset, MAP_BYTES);
      if (!(record.timestamp instanceof Date))
        tellPlayer('The world kept in this browser had lost the date of its save; ' +
                   'it plays as it was saved, and the next save mends the date.');
      start();
    });
  });
});

// The world's record, once the saves that tabs left unfinished when they
// closed are finished: one whose world was the stored one becomes the stored
// world; one that another save overtook is set aside. Should that fail, the
// record as it is.
function loadWorldRecord(db, done) {
  var transaction;
  try {
    transaction = db.transaction(STORE_NAME, 'readwrite');
  } catch (e) {
    return done(e);
  }
  var store = transaction.objectStore(STORE_NAME);
  var world, overtaken = 0;
  var get = store.get(WORLD_RECORD);
  get.onsuccess = function () {
    world = get.result;
    var unfinished = [];
    var cursor = store.openCursor(IDBKeyRange.bound(UNFINISHED_PREFIX, UNFINISHED_PREFIX + '\uffff'));
    cursor.onsuccess = function () {
      var c = cursor.result;
      if (c) {
        unfinished.push({ name: c.primaryKey, record: c.value });
        return c.continue();
      }
      unfinished.sort(function (a, b) { return savedAt(a.record) - savedAt(b.record); });
      unfinished.forEach(function (save, k) {
        var base = world ? revisionOf(world) : -1;
        if (recordProblem(save.record)) {
          // Nothing of a world to keep.
        } else if (save.record.base === base) {
          world = storedRecord(save.record);
          store.put(world, WORLD_RECORD);
        } else {
          store.put(save.record, SET_ASIDE_PREFIX + new Date().toISOString() + '-' + k);
          overtaken += 1;
        }
        store.delete(save.name);
      });
    };
  };
  transaction.oncomplete = function () {
    if (overtaken)
      tellPlayer('A save of a tab that closed while it was being written came after another tab\'s save; ' +
                 'it was set aside, and the world of the later save plays.');
    done(null, world);
  };
  transaction.onabort = function () { readWorldRecord(db, done); };
}
function savedAt(record) {
  return record.timestamp instanceof Date ? record.timestamp.getTime() : 0;
}

function readWorldRecord(db, done) {
  try {
    var get = db.transaction(STORE_NAME).objectStore(STORE_NAME).get(WORLD_RECORD);
    get.onsuccess = function () { done(null, get.result); };
    get.onerror = function (event) {
      event.preventDefault();
      done(get.error);
    };
  } catch (e) {
    done(e);
  }
}

function setAside(db, record, problem) {
  var name = SET_ASIDE_PREFIX + new Date().toISOString();
  function told(kept) {
    tellPlayer('The world kept in this browser cannot be played (' + problem + '). ' +
               (kept ? 'It was set aside, and the shipped world plays.'
                     : 'The shipped world plays; the next save replaces it.'));
  }
  try {
    var transaction = db.transaction(STORE_NAME, 'readwrite');
    var store = transaction.objectStore(STORE_NAME);
    store.put(record, name);
    store.delete(WORLD_RECORD);
    transaction.oncomplete = function () {
      storage.revision = -1;
      told(true);
    };
    transaction.onabort = function () { told(false); };
  } catch (e) {
    told(false);
  }
}

Module.onRuntimeInitialized = function () {
  var bytes = storage.loaded || FS.readFile(SHIPPED_FILE);
  FS.writeFile(WORLD_FILE, bytes);
  storage.baseline = new Uint8Array(bytes);
  FS.symlink(WORLD_FILE, '/vale6/mymap.map');
  FS.chdir('/vale6');
};

// The cells of the map in memory, as they are now.
function mapCells() {
  var cells = Module.ccall('webMapCells', 'number', [], []);
  return cells ? HEAPU8.subarray(cells, cells + MAP_BYTES) : new Uint8Array(MAP_BYTES);
}
function worldEdited() {
  var cells = mapCells();
  var base = storage.baseline;
  if (!base || base.length !== cells.length) return true;
  for (var k = 0; k < cells.length; ++k) if (cells[k] !== base[k]) return true;
  return false;
}

function savedToWorld(path) {
  try {
    return FS.lookupPath(path, { follow: true }).path === WORLD_FILE;
  } catch (e) {
    return false;
  }
}

// After the game saved path: its bytes go to the storage. Saves that come
// while one is still being written follow it, with the newest bytes.
Module.keepWorld = function (path) {
  if (!savedToWorld(path)) {
    // A world from a link, played from memory (site/worldLink.js).
    Module.ccall('webReportNotKept', null, ['string', 'string'], [path,
      'this world came by a link and stays in this page; "Keep this world" keeps it in this browser']);
    return;
  }
  if (storage.saving) {
    storage.again = path;
    // Written at once all the same, as the save after the one under way, so
    // that closing the tab now does not lose it.
    writeUnfinished(unfinishedRecord(FS.readFile(WORLD_FILE), storage.writing));
    return;
  }
  storage.saving = true;
  writeWorld(path, FS.readFile(WORLD_FILE), false);
};

// A save is written in two steps. The first, in the very key press, writes
// the new world under this tab's own name for unfinished saves and commits
// at once, so that it lands even when the tab closes right after. The second
// reads the stored world and replaces it, unless the record read shows a
// save this tab does not know of: then it is undone before it ends, and the
// player is asked. A tab that closed between the two leaves its unfinished
// save, which the next page to start finishes (finishUnfinishedSaves).
function writeWorld(path, bytes, reopened) {
  openStore(function (error, db) {
    if (error) return saveEnded(path, bytes, error);
    var transaction;
    try {
      transaction = db.transaction(STORE_NAME, 'readwrite');
    } catch (e) {
      // A connection that is closing: once more with a new one.
      forgetConnection(db);
      if (!reopened) return writeWorld(path, bytes, true);
      return saveEnded(path, bytes, e);
    }
    var record = unfinishedRecord(bytes, storage.revision);
    storage.writing = record.revision;
    var other = null, ended = false;
    function end(error) {
      if (ended) return;
      ended = true;
      if (error) return saveEnded(path, bytes, error);
      if (!other) return replaceWorld(db, path, record);
      forgetUnfinished(db);
      askToReplace(path, bytes, other);
    }
    commitWrite(transaction, function (store) {
      var current = store.get(WORLD_RECORD);
      current.onsuccess = function () {
        if (savedElsewhere(current.result, record)) other = current.result;
      };
      store.put(record, UNFINISHED_RECORD);
      // This save takes the place of the one written while it waited.
      if (storage.again === null) store.delete(UNFINISHED_NEXT);
    }, end);
  });
}

// Runs write(store) in the transaction and commits it at once; end(error)
// follows, with null once the transaction is on disk.
function commitWrite(transaction, write, end) {
  try {
    write(transaction.objectStore(STORE_NAME));
    if (transaction.commit) transaction.commit();
  } catch (e) {
    try { transaction.abort(); } catch (ignored) { /* ended already */ }
    return end(e);
  }
  transaction.oncomplete = function () { end(null); };
  transaction.onabort = function () { end(transaction.error || { name: 'AbortError' }); };
}

// A save of bytes over the stored world of revision base (-1: none).
function unfinishedRecord(bytes, base) {
  return { timestamp: new Date(), mode: REGULAR_FILE_MODE, contents: bytes,
           revision: Math.max(base || 0, 0) + 1, base: base, tab: TAB };
}
function writeUnfinished(record) {
  if (!storage.connection) return;
  try {
    var transaction = storage.connection.transaction(STORE_NAME, 'readwrite');
    transaction.objectStore(STORE_NAME).put(record, UNFINISHED_NEXT);
    if (transaction.commit) transaction.commit();
  } catch (e) {
    // The save itself, once its turn comes, says what went wrong.
  }
}

// Whether the stored record holds a save this tab does not know of; a page
// that started meanwhile may have finished this very save.
function savedElsewhere(stored, record) {
  if (!stored) return false;
  var mine = stored.tab === TAB && revisionOf(stored) === record.revision;
  return !mine && revisionOf(stored) !== storage.revision;
}

// The second step, committed at once as well. Should another tab have
// saved in the moment between the two steps, its world was replaced: the
// player chooses which of the two stays.
function replaceWorld(db, path, record) {
  var transaction;
  try {
    transaction = db.transaction(STORE_NAME, 'readwrite');
  } catch (e) {
    return saveEnded(path, record.contents, e);
  }
  var replaced = null, ended = false;
  function end(error) {
    if (ended) return;
    ended = true;
    if (error) forgetUnfinished(db);
    if (!error) storage.revision = record.revision;
    if (!error && replaced) return askToPutBack(path, record, replaced);
    saveEnded(path, record.contents, error);
  }
  commitWrite(transaction, function (store) {
    var current = store.get(WORLD_RECORD);
    current.onsuccess = function () {
      if (savedElsewhere(current.result, record)) replaced = current.result;
    };
    store.put(storedRecord(record), WORLD_RECORD);
    store.delete(UNFINISHED_RECORD);
    // The save behind this one, if any, stays until it is made itself.
    if (storage.again === null) store.delete(UNFINISHED_NEXT);
  }, end);
}

function askToPutBack(path, record, replaced) {
  Module.ask('Another tab saved its world in this browser at the same moment, and this tab\'s save ' +
             'replaced it. Keep this tab\'s world?', 'Keep this world', 'Put the other world back')
    .then(function (keep) {
      if (keep) return saveEnded(path, record.contents, null);
      var back = storedRecord(replaced);
      back.revision = record.revision + 1;
      openStore(function (error, db) {
        var transaction;
        try {
          if (error) throw error;
          transaction = db.transaction(STORE_NAME, 'readwrite');
          transaction.objectStore(STORE_NAME).put(back, WORLD_RECORD);
        } catch (e) {
          return saveEnded(path, record.contents, e);
        }
        transaction.oncomplete = function () {
          storage.revision = back.revision;
          saveEnded(path, record.contents, { reason: 'the world another tab saved is back; reload to play it' });
        };
        transaction.onabort = function () { saveEnded(path, record.contents, transaction.error); };
      });
    });
}

// The world's record as it is stored, from an unfinished save's.
function storedRecord(record) {
  return { timestamp: record.timestamp, mode: record.mode, contents: record.contents,
           revision: record.revision, tab: record.tab };
}

function forgetUnfinished(db) {
  try {
    db.transaction(STORE_NAME, 'readwrite').objectStore(STORE_NAME).delete(UNFINISHED_RECORD);
  } catch (e) {
    // The next page that starts sets it aside.
  }
}

function askToReplace(path, bytes, other) {
  var when = other.timestamp instanceof Date ? ' (at ' + other.timestamp.toLocaleTimeString() + ')' : '';
  var question = storage.revision === null
    ? 'This browser keeps a world' + when + ' that this tab could not read when it started. '
    : 'Another tab saved its world in this browser' + when + ' since this tab loaded or saved it. ';
  Module.ask(question + 'Replace that world with this one?', 'Replace it with this world', 'Keep the other world')
    .then(function (replace) {
      if (!replace)
        return saveEnded(path, bytes, { reason: 'the world another tab saved is kept; reload to play it' });
      storage.revision = revisionOf(other);
      writeWorld(path, bytes, false);
    });
}

function saveEnded(path, bytes, error) {
  if (error) {
    Module.ccall('webReportNotKept', null, ['string', 'string'], [path, storageReason(error)]);
  } else {
    storage.baseline = bytes;
    showSaved();
    askToPersist();
  }
  storage.saving = false;
  if (Module.onWorldKept) Module.onWorldKept(error);
  if (storage.again !== null) {
    var next = storage.again;
    storage.again = null;
    Module.keepWorld(next);
  }
}

var savedTimer = null;
function showSaved() {
  var note = document.getElementById('saved');
  if (!note) return;
  note.hidden = false;
  clearTimeout(savedTimer);
  savedTimer = setTimeout(function () { note.hidden = true; }, 3000);
}

// The browser may otherwise drop what the site keeps when it runs short of
// room; asked once, after the first save.
function askToPersist() {
  if (storage.persistAsked) return;
  storage.persistAsked = true;
  if (navigator.storage && navigator.storage.persist)
    navigator.storage.persist().catch(function () { /* the browser decides */ });
}

// Closing or reloading the tab while a save is being written would lose it:
// the browser asks the player first.
window.addEventListener('beforeunload', function (event) {
  if (!storage.saving) return;
  event.preventDefault();
  event.returnValue = '';
});

// A question to the player in the page's own dialog, answered by a button;
// true for the first. Escape answers with the second.
Module.ask = function (text, yes, no) {
  var dialog = document.getElementById('ask');
  document.getElementById('askText').textContent = text;
  var yesButton = document.getElementById('askYes'), noButton = document.getElementById('askNo');
  yesButton.textContent = yes;
  noButton.textContent = no;
  return new Promise(function (resolve) {
    function answer(value) {
      yesButton.onclick = noButton.onclick = dialog.oncancel = null;
      dialog.close();
      Module.canvas.focus();
      resolve(value);
    }
    yesButton.onclick = function () { answer(true); };
    noButton.onclick = function () { answer(false); };
    dialog.oncancel = function (event) {
      event.preventDefault();
      answer(false);
    };
    dialog.showModal();
    noButton.focus();
  });
};

// "Download map": the world as it is now, edits and all.
Module.mapBytes = function () {
  return new Uint8Array(mapCells());
};

// "Shipped world": the stored world is forgotten, once the player agrees;
// the page then reloads.
Module.playShippedWorld = function () {
  return Module.ask('Forget the world kept in this browser and play the shipped world? ' +
                    'Download map first to keep a copy of this one.',
                    'Forget it and play the shipped world', 'Keep this world')
    .then(function (agreed) {
      if (!agreed) return;
      openStore(function (error, db) {
        if (error) return location.reload();
        try {
          var transaction = db.transaction(STORE_NAME, 'readwrite');
          transaction.objectStore(STORE_NAME).delete(WORLD_RECORD);
          transaction.oncomplete = function () { location.reload(); };
          transaction.onabort = function () {
            tellPlayer('The world kept in this browser could not be forgotten (' +
                       storageReason(transaction.error) + ').');
          };
        } catch (e) {
          tellPlayer('The world kept in this browser could not be forgotten (' + storageReason(e) + ').');
        }
      });
    });
};

// "Open map…": a file the size of a map becomes the world; an empty one, or
// one larger than a map, cannot be one; a shorter one fills the world from
// the bottom row, by the game's own rule, if the player agrees. Edits that
// no save holds are replaced only when the player agrees.
var PNG_SIGNATURE = [137, 80, 78, 71, 13, 10, 26, 10];
Module.openMapFile = function (file) {
  var name = '"' + file.name + '"';
  if (file.size === 0) {
    tellPlayer(name + ' is empty: it holds no map. The world stays as it is.');
    return Promise.resolve(false);
  }
  if (file.size > MAP_BYTES) {
    tellPlayer(name + ' is larger than a map (' + file.size.toLocaleString('en') + ' bytes, a map has ' +
               '1,000,000), so it cannot be one. The world stays as it is.');
    return Promise.resolve(false);
  }
  function unreadable() {
    tellPlayer(name + ' could not be read (it may have been moved or changed since it was chosen, ' +
               'or be out of reach). The world stays as it is.');
    return false;
  }
  // The questions come first, from the file's size and its first bytes; the
  // file is read once the player agreed.
  var head = file.size < MAP_BYTES ? file.slice(0, PNG_SIGNATURE.length).arrayBuffer() : Promise.resolve(null);
  var bytes;
  return head.then(function (buffer) {
    if (!buffer) return true;
    var first = new Uint8Array(buffer);
    var picture = PNG_SIGNATURE.every(function (value, k) { return first[k] === value; });
    return Module.ask(name + ' holds ' + file.size.toLocaleString('en') + ' bytes, fewer than the ' +
                      '1,000,000 of a map' + (picture ? ', and looks like a PNG picture' : '') + '. ' +
                      'Opened, it fills the world from the bottom row up, and the rest of the world is empty. ' +
                      'Open it?', 'Open it', 'Leave the world as it is');
  }, unreadable).then(function (open) {
    if (!open || !worldEdited()) return open;
    return Module.ask('The world has edits that no save keeps. Replace it with ' + name + '?',
                      'Replace the world', 'Keep the edited world');
  }).then(function (open) {
    if (!open) return false;
    return file.arrayBuffer().then(function (buffer) {
      bytes = new Uint8Array(buffer);
      return true;
    }, unreadable);
  }).then(function (open) {
    if (!open) return false;
    var path = '/vale6/opened.map';
    FS.writeFile(path, bytes);
    Module.ccall('webOpenMap', null, ['string'], [path]);
    FS.unlink(path);
    storage.baseline = new Uint8Array(mapCells());
    tellPlayer('Opened ' + name + '; press S to keep it in this browser.');
    return true;
  });
};
