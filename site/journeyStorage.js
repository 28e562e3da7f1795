// The player's journey in the browser: kept in the site's local storage
// beside the world, under one key that both pages share, and handed to the
// game as journey.txt in its working folder, as on the desktop, which it reads at start and
// writes at every end, after rests, purchases and fights, and when the page
// goes away. Local storage is written at once, so a journey written while
// the page unloads is never lost half way.
//
// "New game" reloads the page with ?new-game, which the page passes on as
// --new-game and then takes out of the address again, so that a later
// reload goes on with the new journey.
// The game runs in /vale6 and names the file as it was given, so that what
// it says of a journey speaks of journey.txt, as on the desktop.
var JOURNEY_FILE = '/vale6/journey.txt';
var JOURNEY_KEY = 'vale6-journey';

// The name the game saves it under, relative to its folder.
Module.journeyFile = 'journey.txt';
Module.arguments = (Module.arguments || []).concat(['--journey']);
(function () {
  var address = new URL(location.href);
  if (!address.searchParams.has('new-game')) return;
  Module.arguments.push('--new-game');
  address.searchParams.delete('new-game');
  history.replaceState(history.state, '', address.href);
})();

function journeyStore() {
  try {
    return window.localStorage;
  } catch (e) {
    return null;
  }
}

Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  // The folder of the game's images, made here already when the images come
  // later.
  try { FS.mkdir('/vale6'); } catch (e) { /* there already */ }
  var store = journeyStore();
  var text = null;
  try {
    text = store ? store.getItem(JOURNEY_KEY) : null;
  } catch (e) {
    text = null;
  }
  if (text !== null) FS.writeFile(JOURNEY_FILE, text);
});

// The game wrote the journey (or removed it, when the journey ended).
Module.keepJourney = function () {
  var store = journeyStore();
  try {
    if (!store) throw new Error('this browser keeps nothing for the site');
    var text = null;
    try {
      // The runtime's umask leaves a new file with no permissions at all;
      // the file is the page's own.
      FS.chmod(JOURNEY_FILE, 384 /* 0600 */);
      text = FS.readFile(JOURNEY_FILE, { encoding: 'utf8' });
    } catch (e) {
      text = null;
    }
    if (text === null) store.removeItem(JOURNEY_KEY);
    else store.setItem(JOURNEY_KEY, text);
  } catch (error) {
    Module.print('Your journey was not kept by the browser: ' + (error.message || error.name || String(error)));
  }
};

// A journey the game could not go on with was set aside beside the file:
// it is kept too, under a key of its own, for a look, until another one is.
Module.postRun = Module.postRun || [];
Module.postRun.push(function () {
  var aside = JOURNEY_FILE + '.unusable', text;
  try {
    FS.chmod(aside, 384 /* 0600 */);
    text = FS.readFile(aside, { encoding: 'utf8' });
  } catch (e) {
    return;
  }
  try {
    journeyStore().setItem(JOURNEY_KEY + '-unusable', text);
  } catch (e) {
    Module.print('The journey set aside could not be kept by the browser.');
  }
});
