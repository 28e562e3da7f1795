// The page's side of a world by link (?map=URL, the address of a .map file
// on this site or on any server that allows other sites to load it, CORS):
// fetching it while the game loads, and one line for what came of it, with
// "Keep this world" when it is played.
(function () {
  var given = new URLSearchParams(location.search).get('map');
  // Far more than any world; what a world is, the game's check says.
  var MOST_BYTES = 16 * 1024 * 1024;

  function line(text) {
    document.getElementById('linkLine').textContent = text;
    document.getElementById('link').hidden = false;
  }

  function refused(url, why) {
    return { url: url, refusal: null, line: 'The world at ' + url + ' ' + why + '. Your own world is played.' };
  }

  // The bytes, up to MOST_BYTES and one more.
  function readBounded(response) {
    if (!response.body) return response.arrayBuffer().then(function (b) { return new Uint8Array(b); });
    var reader = response.body.getReader(), chunks = [], count = 0;
    var total = Number(response.headers.get('Content-Length')) || 0;
    function next() {
      return reader.read().then(function (step) {
        if (!step.done && count + step.value.length <= MOST_BYTES) {
          chunks.push(step.value);
          count += step.value.length;
          if (window.linkProgress) linkProgress(count, total);
          return next();
        }
        if (!step.done) {
          reader.cancel();
          return null;
        }
        var bytes = new Uint8Array(count), at = 0;
        chunks.forEach(function (c) { bytes.set(c, at); at += c.length; });
        return bytes;
      });
    }
    return next();
  }

  // Resolves to null without a link, else to { url, bytes } for the game to
  // check, or to a refusal with its line; never rejects.
  window.fetchLinkedWorld = function () {
    if (!given) return Promise.resolve(null);
    Module.onLinkChecked = showLinkedWorld;
    var url;
    try {
      url = new URL(given, location.href);
    } catch (e) {
      return Promise.resolve(refused(given, 'cannot be loaded: that is no web address'));
    }
    if (url.protocol !== 'http:' && url.protocol !== 'https:')
      return Promise.resolve(refused(given, 'cannot be loaded: only http and https addresses can be'));
    var shown = url.href;
    return fetch(url.href, { credentials: 'omit' }).then(function (response) {
      if (response.status === 404) return refused(shown, 'was not found (the server answered 404 Not Found)');
      if (!response.ok)
        return refused(shown, 'could not be loaded (the server answered ' +
                              (response.status + ' ' + response.statusText).trim() + ')');
      return readBounded(response).then(function (bytes) {
        return bytes ? { url: shown, bytes: bytes }
                     : refused(shown, 'cannot be played: it is larger than 16 MB, far larger than a world');
      });
    }, function () {
      return refused(shown, url.origin === location.origin
        ? 'could not be loaded: the server cannot be reached'
        : 'could not be loaded: its server does not let other sites load it (it sends no ' +
          'Access-Control-Allow-Origin header), or it cannot be reached');
    });
  };

  // Called by the game once it checked the world.
  function showLinkedWorld(link) {
    if (link.line) return line(link.line);
    if (link.refusal) return line('The world at ' + link.url + ' cannot be played: ' + link.refusal +
                                  '. Your own world is played.');
    line('You are playing the world at ' + link.url + '; your own world is kept as it was.');
    var keep = document.getElementById('keepLink');
    keep.hidden = false;
    keep.addEventListener('click', function () {
      keep.disabled = true;
      Module.keepLinkedWorld(function (error) {
        keep.hidden = true;
        line(error ? 'This world could not be kept (' + error + '); it is played until the page closes.'
                   : 'This world is now yours: both pages play it from now on.');
      });
    });
  }
})();
