// A world by link (index.html?map=URL): the page has fetched its bytes
// (Module.linkedWorld); before the game starts, the game's own check decides
// whether it can be played. A playable one is played from memory: the game
// loads it, the editor's S saves it in memory, and the player's stored world
// stays as it was until they keep the linked one.
var LINKED_FILE = '/vale6/linked.map';
var PLAYED_FILE = '/vale6/mymap.map';

// How a save reaches the storage, set aside while a linked world plays.
var keepInStorage = null;

// The editor's S on a linked world: saved in the page, not in the storage.
function savedInPageOnly() {
  Module.print('The world of the link is saved in this page only; ' +
               'press "Keep this world" to keep it in this browser.');
}

(function () {
  var storedWorldReady = Module.onRuntimeInitialized;
  Module.onRuntimeInitialized = function () {
    if (storedWorldReady) storedWorldReady();
    var link = Module.linkedWorld;
    if (!link) return;
    if (link.bytes) {
      FS.writeFile(LINKED_FILE, link.bytes);
      link.refusal = Module.ccall('webCheckWorld', 'string', ['string'], [LINKED_FILE]);
      if (link.refusal) {
        FS.unlink(LINKED_FILE);
      } else {
        FS.unlink(PLAYED_FILE);   // the link to the stored world
        FS.rename(LINKED_FILE, PLAYED_FILE);
        link.playing = true;
        keepInStorage = Module.keepWorld;
        Module.keepWorld = savedInPageOnly;
      }
      link.bytes = null;
    }
    if (Module.onLinkChecked) Module.onLinkChecked(link);
  };
})();

// "Keep this world": the world as played (with what the editor saved of it)
// becomes the player's world in memory and is kept in the storage as a save
// is, and later saves go there again. done(reason) once the storage has it
// (reason null) or has refused it.
Module.keepLinkedWorld = function (done) {
  FS.writeFile(WORLD_FILE, FS.readFile(PLAYED_FILE));
  FS.unlink(PLAYED_FILE);
  FS.symlink(WORLD_FILE, PLAYED_FILE);
  if (keepInStorage) Module.keepWorld = keepInStorage;
  keepInStorage = null;
  var told = Module.onWorldKept;
  Module.onWorldKept = function (error) {
    Module.onWorldKept = told;
    if (told) told(error);
    done(error ? storageReason(error) : null);
  };
  Module.keepWorld('mymap.map');
};
