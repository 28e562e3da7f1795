// The page around the game's canvas (laid out by layout.js): it shows the
// game's console lines, says plainly when there is no WebGL,
// loads the game (loader.js) and enables the buttons once it answers,
// offers to start again after the quit key, and on the editor's page
// downloads, opens and resets the player's world.
(function () {
  var program = document.body.dataset.program;
  var canvas = document.getElementById('canvas');
  var panel = document.getElementById('console');
  var notice = document.getElementById('notice');

  // The game's console lines, in the panel and in the browser's console.
  function show(line) {
    panel.textContent += line + '\n';
    panel.scrollTop = panel.scrollHeight;
    console.log(line);
  }

  function tell(text) {
    tellNotice(text);
  }

  // The page cannot run the game at all (startChecks.js said why).
  if (window.startProblem) return;
  var probe = document.createElement('canvas');
  if (!(probe.getContext('webgl') || probe.getContext('experimental-webgl'))) {
    tell('This browser cannot show Vale-6: it has no WebGL, or WebGL is switched off. ' +
         'Switch on hardware acceleration or WebGL in the browser\'s settings, or try another browser.');
    return;
  }

  window.Module = {
    canvas: canvas,
    print: show,
    // The runtime's own remarks are for developers: the browser's console only.
    printErr: function (line) { console.warn(line); },
    frames: 0,
    postMainLoop: function () {
      Module.frames += 1;
      if (Module.frames === 1) {
        Module.firstFrameMs = performance.now();
        // The game answers now: the buttons can be used.
        document.getElementById('status').hidden = true;
        document.querySelectorAll('#controls button').forEach(function (button) { button.disabled = false; });
        document.dispatchEvent(new Event('vale6-started'));
      }
    },
    // The runtime has ended, after the game's exit lines.
    onExit: function () {
      Module.ended = true;
      var again = document.getElementById('again');
      again.hidden = false;
      again.focus();
    }
  };
  // The picture never scrolls the page, nor opens a menu.
  canvas.addEventListener('contextmenu', function (event) { event.preventDefault(); });
  document.getElementById('again').addEventListener('click', function () { location.reload(); });

  // The journey is written before the page goes away: closed, reloaded, or
  // hidden, after which a browser may end it without a word.
  function keepJourney() {
    if (Module.calledRun && !Module.ended) Module.ccall('webKeepJourney', null, [], []);
  }
  window.addEventListener('pagehide', keepJourney);
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') keepJourney();
  });
  // A new game: the page again, told to start afresh (journeyStorage.js).
  document.getElementById('newGame').addEventListener('click', function () {
    Module.ask('Start a new game? The journey so far ends.', 'Start a new game', 'Go on with this journey')
      .then(function (yes) {
        if (!yes) return;
        var address = new URL(location.href);
        address.searchParams.set('new-game', '');
        location.assign(address.href);
      });
  });

  if (program !== 'vale6-editor') {
    document.querySelectorAll('.editor').forEach(function (button) { button.remove(); });
  } else {
    document.getElementById('download').addEventListener('click', function () {
      var blob = new Blob([Module.mapBytes()], { type: 'application/octet-stream' });
      var link = document.createElement('a');
      link.href = URL.createObjectURL(blob);
      link.download = 'mymap.map';
      document.body.appendChild(link);
      link.click();
      link.remove();
      setTimeout(function () { URL.revokeObjectURL(link.href); }, 60000);
    });
    var chooser = document.getElementById('openFile');
    document.getElementById('open').addEventListener('click', function () { chooser.click(); });
    // The chooser forgets the file afterwards, so that the same file can be
    // chosen again.
    chooser.addEventListener('change', function () {
      var file = chooser.files[0];
      chooser.value = '';
      if (!file || !Module.openMapFile) return;
      Module.openMapFile(file).then(function () { canvas.focus(); });
    });
    document.getElementById('shipped').addEventListener('click', function () {
      if (Module.playShippedWorld) Module.playShippedWorld();
    });
  }

  checkStorage();
  loadGame(program);
  canvas.focus();
})();
