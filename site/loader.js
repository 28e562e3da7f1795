// Loads the game's files with a progress line that says what and how much:
// the pictures and the shipped world (vale6-data.data), the game itself
// (PROGRAM.wasm) and, with ?map=URL, the world of the link. Once they are
// here the runtime's scripts start on the loaded bytes. A file that does not
// come gives a notice with its name and the cure; so does a runtime that
// stops while starting.
window.loadGame = function (program) {
  var status = document.getElementById('status');
  var parts = [
    { name: 'vale6-data.data', what: 'the pictures and the world', loaded: 0, total: 0 },
    { name: program + '.wasm', what: 'the game', loaded: 0, total: 0 },
  ];
  // A world by link comes with them (linkNotice.js counts its bytes).
  if (new URLSearchParams(location.search).get('map') !== null) {
    var link = { what: 'the world of the link', loaded: 0, total: 0 };
    window.linkProgress = function (loaded, total) {
      link.loaded = loaded;
      link.total = total;
      showProgress();
    };
  }
  var failed = false;

  function kb(bytes) {
    return Math.round(bytes / 1024).toLocaleString('en');
  }
  function showProgress() {
    if (failed) return;
    status.textContent = 'Loading ' + parts.concat(link ? [link] : []).map(function (p) {
      return p.what + ' ' + (p.total >= p.loaded && p.total > 0 ? kb(p.loaded) + ' of ' + kb(p.total) + ' KB'
                                                                 : kb(p.loaded) + ' KB');
    }).join(', ') + '…';
  }

  function fail(text) {
    if (failed) return;
    failed = true;
    tellNotice(text);
  }
  function missing(name, reason) {
    fail('Vale-6 could not start: its file ' + name + ' did not load (' + reason + '). ' +
         'Check the connection and reload the page; if it stays, the site is incomplete: ' +
         'build it again (./web build) and copy all of build-web/site/ to the server.');
  }

  // The bytes of one file, counted as they come.
  function fetchPart(part) {
    return fetch(part.name).then(function (response) {
      if (!response.ok) throw new Error(('the server answered ' + response.status + ' ' + response.statusText).trim());
      part.total = Number(response.headers.get('Content-Length')) || 0;
      if (!response.body) return response.arrayBuffer();
      var reader = response.body.getReader(), chunks = [];
      function next() {
        return reader.read().then(function (step) {
          if (step.done) return new Blob(chunks).arrayBuffer();
          chunks.push(step.value);
          part.loaded += step.value.length;
          showProgress();
          return next();
        });
      }
      return next();
    }, function () {
      throw new Error('the server cannot be reached');
    }).catch(function (error) {
      missing(part.name, error.message);
      throw error;
    });
  }

  Module.onAbort = function (what) {
    fail('Vale-6 stopped while it started (' + String(what) + '). Reload the page; if it stays, ' +
         'the site\'s files do not belong together: build it again (./web build) and copy all of them.');
  };

  // The scripts come meanwhile, to run once the bytes are here.
  var scripts = ['vale6-data.js', program + '.js'];
  scripts.forEach(function (name) {
    var early = document.createElement('link');
    early.rel = 'preload';
    early.as = 'script';
    early.href = name;
    document.head.appendChild(early);
  });

  showProgress();
  var world = window.fetchLinkedWorld ? window.fetchLinkedWorld() : Promise.resolve(null);
  Promise.all(parts.map(fetchPart).concat([world])).then(function (loaded) {
    var data = loaded[0];
    Module.wasmBinary = new Uint8Array(loaded[1]);
    Module.linkedWorld = loaded[2];
    // The file packager's script asks for the package before fetching it.
    Module.getPreloadedPackage = function () { return data; };
    status.textContent = 'Starting the game…';
    scripts.forEach(function (name) {
      var script = document.createElement('script');
      script.src = name;
      script.async = false;
      script.onerror = function () { missing(name, 'the server did not send it'); };
      document.body.appendChild(script);
    });
  }, function () {});
};
