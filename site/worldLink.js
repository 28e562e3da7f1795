// A world by link (index.html?map=URL): the page has fetched its bytes
// (Module.linkedWorld); before the game starts, the game's own check decides
// whether it can be played. A playable one is played from memory: the game
// loads it, the editor's S saves it in memory (which the storage then
// declines, worldStorage.js), and the player's stored world stays as it was
// until they keep the linked one.
var LINKED_FILE = '/vale6/linked.map';
var PLAYED_FILE = '/vale6/mymap.map';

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
  var told = Module.onWorldKept;
  Module.onWorldKept = function (error) {
    Module.onWorldKept = told;
    if (told) told(error);
    done(error ? storageReason(error) : null);
  };
  Module.keepWorld('mymap.map');
};
