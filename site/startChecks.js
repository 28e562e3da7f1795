// What keeps the game from starting, found before anything is loaded: each
// gives a notice with the cause and the cure, and the page stops there.
// Storage that is blocked does not stop the game; it only means that
// nothing is kept, which the notice says.
(function () {
  var notice = document.getElementById('notice');

  // The one visible notice of the page, the cause and then the cure.
  window.tellNotice = function (text) {
    notice.textContent = text;
    notice.hidden = false;
    var status = document.getElementById('status');
    if (status) status.hidden = true;
  };

  // An empty WebAssembly module: compiling it fails only where the page's
  // Content-Security-Policy forbids WebAssembly.
  function wasmAllowed() {
    try {
      new WebAssembly.Module(new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0]));
      return true;
    } catch (e) {
      return false;
    }
  }

  function problem() {
    if (location.protocol === 'file:')
      return 'Vale-6 cannot start from a file opened in the browser: browsers do not let a page ' +
             'load its game files from the disk. Serve the folder with a web server and open its ' +
             'address instead (in the source tree, ./web serves it on http://127.0.0.1:8000/).';
    if (typeof WebAssembly !== 'object')
      return 'This browser cannot run Vale-6: it has no WebAssembly, or it is switched off. ' +
             'Try a current browser, or switch WebAssembly on in its settings.';
    if (!wasmAllowed())
      return 'Vale-6 cannot start here: the site\'s Content-Security-Policy forbids WebAssembly. ' +
             'Whoever runs the site can allow it by adding \'wasm-unsafe-eval\' to its script-src ' +
             '(for instance script-src \'self\' \'wasm-unsafe-eval\').';
    return null;
  }

  window.startProblem = problem();
  if (window.startProblem) tellNotice(window.startProblem);

  // Storage is asked for once, under a name of its own that is then deleted.
  window.checkStorage = function () {
    function blocked() {
      var line = document.getElementById('storage');
      line.textContent = 'This browser keeps nothing for Vale-6 (its storage is blocked, as in a ' +
                         'private window or by the site\'s settings): the game plays, but a saved ' +
                         'world is gone when the page closes. Allow this site to keep data to keep it.';
      line.hidden = false;
    }
    try {
      var request = indexedDB.open('vale6-storage-check');
      request.onerror = function (event) {
        event.preventDefault();
        blocked();
      };
      request.onsuccess = function () {
        request.result.close();
        indexedDB.deleteDatabase('vale6-storage-check');
      };
    } catch (e) {
      blocked();
    }
  };
})();
