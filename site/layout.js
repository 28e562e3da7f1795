// Where the page puts the picture, the on-screen controls and its own parts
// (#parts: the notice, the buttons, the console lines), from the first frame
// on and after every resize, rotation and change of fullscreen.
//
// The picture is the canvas's 640 x 480 pixels shown as large as the room
// allows. Sharp (the default) takes the largest whole number of device
// pixels per game pixel, so that every game pixel is an even square block;
// below one to one it shrinks as far as needed. "Fill" takes the largest fit
// of any size; the choice is kept in the browser.
//
// The page's parts never cost the picture a step of its scale: they go under
// the picture where there is room, else beside it, else they fold behind a
// "Menu" button. The on-screen controls are needed to play, so their room is
// kept first: under the picture upright, left and right of it sideways.
(function () {
  var page = document.getElementById('page');
  var screen = document.getElementById('screen');
  var canvas = document.getElementById('canvas');
  var pad = document.getElementById('pad');
  var actions = document.getElementById('actions');
  var parts = document.getElementById('parts');
  var menu = document.getElementById('menu');
  var panel = document.getElementById('console');
  var fillButton = document.getElementById('fill');
  var fullscreenButton = document.getElementById('fullscreen');

  var GAP = 8;            // between the picture and what is beside it
  var BUTTON = 56;        // an on-screen control, with room for a thumb
  var PAD_SIDE = 3 * BUTTON + 2 * GAP;
  var BESIDE_MIN = 220;   // the narrowest column of parts beside the picture
  var MENU_ROOM = 44;     // a margin that holds the Menu button
  var CONSOLE_LEAST = 0;  // the console lines fold away first

  function readChoice() {
    try {
      return localStorage.getItem('vale6.picture') === 'fill';
    } catch (e) {
      return false;   // storage blocked: sharp, for this visit
    }
  }
  var fill = readChoice();

  // Game pixels to CSS pixels.
  function pictureScale(width, height, ratio) {
    var fit = Math.min(width / 640, height / 480);
    if (!(fit > 0)) return 1 / ratio;
    if (fill) return fit;
    var whole = Math.floor(fit * ratio + 1e-9);
    return whole >= 1 ? whole / ratio : fit;
  }

  function place(element, x, y, width, height, ratio) {
    // Whole device pixels, so that the picture's blocks stay even.
    var snap = function (v) { return Math.round(v * ratio) / ratio + 'px'; };
    element.style.left = snap(x);
    element.style.top = snap(y);
    element.style.width = snap(width);
    if (height !== null) element.style.height = snap(height);
    else element.style.height = '';
  }

  // The parts' height at a width, as their content asks.
  function partsHeight(width) {
    parts.style.width = width + 'px';
    parts.style.height = '';
    return parts.offsetHeight;
  }

  function layout() {
    var ratio = window.devicePixelRatio || 1;
    var style = getComputedStyle(page);
    var box = {
      x: parseFloat(style.paddingLeft) || 0, y: parseFloat(style.paddingTop) || 0,
      w: page.clientWidth - (parseFloat(style.paddingLeft) || 0) - (parseFloat(style.paddingRight) || 0),
      h: page.clientHeight - (parseFloat(style.paddingTop) || 0) - (parseFloat(style.paddingBottom) || 0),
    };
    var touch = !pad.hidden;
    var upright = box.h > box.w;
    var actionsColumns = 2, actionsRows = Math.ceil(actions.querySelectorAll('button').length / 2);
    var actionsWidth = actionsColumns * (BUTTON + 16) + GAP;
    var actionsHeight = actionsRows * BUTTON + (actionsRows - 1) * GAP;

    // The room for the picture and the parts, the controls' room taken off.
    var room = { x: box.x, y: box.y, w: box.w, h: box.h };
    var band = Math.max(PAD_SIDE, actionsHeight) + 2 * GAP;
    if (touch && upright) room.h -= band;
    if (touch && !upright) {
      room.x += PAD_SIDE + 2 * GAP;
      room.w -= PAD_SIDE + actionsWidth + 4 * GAP;
    }
    var scale = pictureScale(room.w, room.h, ratio);
    var pw = 640 * scale, ph = 480 * scale;

    var partsWidth = Math.min(room.w, Math.max(pw, 640));
    parts.className = '';
    parts.hidden = false;
    var under = partsHeight(partsWidth);
    // The console lines may give up their height, down to none.
    var give = Math.max(0, panel.offsetHeight - CONSOLE_LEAST);
    if (room.h - ph < under && room.h - ph >= under - give) under = room.h - ph;
    var mode = room.h - ph >= under ? 'under' : room.w - pw - GAP >= BESIDE_MIN && !touch ? 'beside' : 'folded';
    var px, py;
    if (mode === 'under') {
      // At the top, so that the picture stays put as the parts' lines come
      // and go.
      py = box.y;
      px = room.x + (room.w - pw) / 2;
    } else if (mode === 'beside') {
      var column = Math.min(room.w - pw - GAP, 480);
      px = room.x + (room.w - pw - GAP - column) / 2;
      py = room.y + (room.h - ph) / 2;
      parts.className = 'beside';
      place(parts, px + pw, py, column + GAP, ph, ratio);
    } else {
      px = room.x + (room.w - pw) / 2;
      py = touch && upright ? box.y + (box.h - ph - band) / 2 : room.y + (room.h - ph) / 2;
    }
    // The canvas at its own 640 x 480 CSS pixels, moved and scaled by a
    // transform onto whole device pixels: the page's lengths are kept in
    // 64ths of a CSS pixel, which cannot hold 640 / 3, and a picture a
    // fraction short of its device pixels loses a column.
    px = Math.round(px * ratio) / ratio;
    py = Math.round(py * ratio) / ratio;
    var left = Math.floor(px), top = Math.floor(py);
    place(screen, left, top, Math.ceil(px + pw) - left, Math.ceil(py + ph) - top, 1);
    canvas.style.transform = 'translate(' + (px - left) + 'px, ' + (py - top) + 'px) scale(' + scale + ')';

    var below = py + ph;   // where what goes under the picture starts
    if (touch && upright) {
      place(pad, box.x + GAP, below + GAP, PAD_SIDE, PAD_SIDE, ratio);
      place(actions, box.x + box.w - actionsWidth - GAP, below + GAP, actionsWidth, actionsHeight, ratio);
      below += band;
    } else if (touch) {
      place(pad, box.x + GAP, box.y + (box.h - PAD_SIDE) / 2, PAD_SIDE, PAD_SIDE, ratio);
      place(actions, box.x + box.w - actionsWidth - GAP, box.y + (box.h - actionsHeight) / 2,
            actionsWidth, actionsHeight, ratio);
    }
    if (mode === 'under') place(parts, room.x + (room.w - partsWidth) / 2, below, partsWidth, under, ratio);

    menu.hidden = mode !== 'folded';
    if (mode === 'folded') {
      // The Menu button above the actions sideways, else under or beside the
      // picture, over its corner only where there is no room at all; the
      // parts open by it.
      var right = box.x + box.w - (px + pw), bottom = box.y + box.h - below;
      var mw = menu.offsetWidth, mh = menu.offsetHeight;
      var mx, my;
      if (touch && !upright) { mx = box.x + box.w - actionsWidth - GAP; my = box.y + GAP; }
      else if (bottom >= MENU_ROOM) { mx = px + pw - mw; my = below + (bottom - mh) / 2; }
      else if (right >= mw + GAP) { mx = px + pw + GAP; my = py + ph - mh; }
      else { mx = px + pw - mw - GAP; my = py + ph - mh - GAP; }
      menu.style.left = mx + 'px';
      menu.style.top = my + 'px';
      parts.className = 'folded';
      parts.hidden = false;
      var width = Math.min(box.w, 480);
      var height = Math.min(partsHeight(width), box.h - GAP);
      place(parts, Math.max(box.x, Math.min(mx + mw - width, box.x + box.w - width)),
            my > box.y + box.h / 2 ? Math.max(box.y, my - height - GAP) : my + mh + GAP, width, height, ratio);
      parts.hidden = menu.getAttribute('aria-expanded') !== 'true';
    } else {
      menu.setAttribute('aria-expanded', 'false');
    }
    page.dataset.layout = mode;
    page.dataset.size = innerWidth + 'x' + innerHeight;
  }

  menu.addEventListener('click', function () {
    menu.setAttribute('aria-expanded', menu.getAttribute('aria-expanded') === 'true' ? 'false' : 'true');
    layout();
  });

  function showFill() {
    fillButton.setAttribute('aria-pressed', fill ? 'true' : 'false');
  }
  fillButton.addEventListener('click', function () {
    fill = !fill;
    try {
      localStorage.setItem('vale6.picture', fill ? 'fill' : 'sharp');
    } catch (e) {
      // Storage blocked: the choice holds for this visit.
    }
    showFill();
    layout();
  });
  showFill();

  // Fullscreen shows the whole page, the picture laid out for the screen.
  if (document.fullscreenEnabled && document.documentElement.requestFullscreen) {
    fullscreenButton.hidden = false;
    fullscreenButton.addEventListener('click', function () {
      if (document.fullscreenElement) document.exitFullscreen();
      else document.documentElement.requestFullscreen().catch(function () {});
    });
    document.addEventListener('fullscreenchange', function () {
      fullscreenButton.setAttribute('aria-pressed', document.fullscreenElement ? 'true' : 'false');
      layout();
    });
  }

  // The keyboard goes back to the game after a click or tap anywhere that is
  // not one of the page's own controls (and after those of them that only
  // change the page, once used with a pointer).
  function control(target) {
    return target.closest && target.closest('button, a, input, select, textarea, dialog, #console');
  }
  document.addEventListener('mousedown', function (event) {
    if (!control(event.target) && event.target !== canvas) event.preventDefault();
  });
  document.addEventListener('click', function (event) {
    var own = control(event.target);
    var pageOnly = own && (own === fillButton || own === fullscreenButton) && event.detail > 0;
    if ((!own || pageOnly) && !document.querySelector('dialog[open]')) canvas.focus();
  });

  window.addEventListener('resize', layout);
  window.addEventListener('orientationchange', layout);
  if (window.visualViewport) window.visualViewport.addEventListener('resize', layout);
  // A change of the device pixel ratio (the browser's zoom, another screen).
  (function watchRatio() {
    var query = matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
    var again = function () {
      query.removeEventListener('change', again);
      layout();
      watchRatio();
    };
    query.addEventListener('change', again);
  })();

  // The parts' lines and buttons come and go (notices, the status line,
  // Start again, the game page's editor buttons removed): the layout follows,
  // once a frame at most. The console's lines scroll in a box of its own.
  var relayout = 0;
  new MutationObserver(function (changes) {
    if (relayout || !changes.some(function (c) { return c.target !== parts && !panel.contains(c.target); })) return;
    relayout = requestAnimationFrame(function () {
      relayout = 0;
      layout();
    });
  }).observe(parts, { subtree: true, childList: true, characterData: true, attributes: true,
                      attributeFilter: ['hidden', 'class'] });

  window.vale6Layout = layout;
  layout();
})();
