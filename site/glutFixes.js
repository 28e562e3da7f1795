// Input for the game as freeglut hands it over on the desktop. Emscripten's
// GLUT (3.1.6) differs in a few places, so its handlers are replaced before
// glutInit registers them:
//   - motion callbacks get the pointer's new position, not the one before;
//   - Backspace and Delete are the characters 8 and 127, not special keys;
//   - a character key gives the character typed (Shift+1 is '!'), and with
//     Ctrl a letter gives its control code (Ctrl+A is 1);
//   - a wheel notch is a press and a release of button 3 (up) or 4 (down);
//   - the game takes the keyboard only while its canvas has the focus, and
//     Tab, which no game key is, moves the focus through the page;
//   - a press where the pointer has not moved to yet (a tap) moves it there
//     first, as a mouse would have; touches on the canvas are the mouse.
// The canvas keeps its 640 x 480 pixels; the size it is shown at is the
// page's (site/layout.js), which the runtime would otherwise reset.
// The page rests when the game does (src/shell/platformWeb.cpp): after a
// frame with nothing more to show, no animation frame is asked for until an
// input callback has run or the clock's next minute is due.
// A callback that ends the game (the quit key calls exit) stops the frames
// and the input at once. The game's exit lines come when the runtime really
// ends, which may be a moment later (a timer of the runtime's may still be
// due); the page offers to start again then (Module.onExit).
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  function call(pointer, args) {
    if (!pointer || Module.gameEnded) return;
    try {
      getWasmTableEntry(pointer).apply(null, args);
    } catch (e) {
      if (!(e instanceof ExitStatus)) throw e;
      // The runtime ends at the main loop's next turn, which a resting
      // loop must be woken for.
      Module.gameEnded = true;
      rouse();
      Browser.mainLoop.pause();
      return;
    }
    Module.wake();
  }

  // Resting: the main loop's scheduler, which would ask for the next
  // animation frame, is swapped for one that only notes that the loop sleeps.
  var awakeScheduler = null, asleep = false, wakeTimer = 0;
  function sleep() { asleep = true; }
  Module.restFor = function (ms) {
    if (Browser.mainLoop.scheduler !== sleep) {
      awakeScheduler = Browser.mainLoop.scheduler;
      Browser.mainLoop.scheduler = sleep;
    }
    clearTimeout(wakeTimer);
    wakeTimer = setTimeout(Module.wake, ms);
  };
  function rouse() {
    if (Browser.mainLoop.scheduler !== sleep) return;
    clearTimeout(wakeTimer);
    Browser.mainLoop.scheduler = awakeScheduler;
    if (asleep) {
      asleep = false;
      awakeScheduler();
    }
  }
  Module.wake = function () {
    if (!Module.gameEnded) rouse();
  };
  Module.resting = function () { return asleep; };

  // The runtime sets the canvas's shown size back to its pixel size whenever
  // it sizes the canvas; the page's style decides how large it is shown.
  Browser.updateCanvasDimensions = function (canvas, width, height) {
    if (width && height) {
      canvas.widthNative = width;
      canvas.heightNative = height;
    }
    if (canvas.width !== canvas.widthNative) canvas.width = canvas.widthNative;
    if (canvas.height !== canvas.heightNative) canvas.height = canvas.heightNative;
  };
  function pointerX() { return Math.floor(Browser.mouseX); }
  function pointerY() { return Math.floor(Browser.mouseY); }

  // freeglut's special keys, by the DOM's key codes.
  var special = {
    112: 1, 113: 2, 114: 3, 115: 4, 116: 5, 117: 6, 118: 7, 119: 8, 120: 9, 121: 10, 122: 11, 123: 12,
    37: 100, 38: 101, 39: 102, 40: 103, 33: 104, 34: 105, 36: 106, 35: 107, 45: 108, 144: 109, 12: 110
  };
  // The modifier keys on their own, left and right apart.
  var modifier = {
    ShiftLeft: 112, ShiftRight: 113, ControlLeft: 114, ControlRight: 115,
    AltLeft: 116, AltRight: 117, MetaLeft: 118, MetaRight: 119
  };
  var named = { Enter: 13, Tab: 9, Escape: 27, Backspace: 8, Delete: 127 };

  function character(event) {
    if (event.key in named) return named[event.key];
    if (event.key.length !== 1) return null;
    var code = event.key.charCodeAt(0);
    if (code > 255) return null;
    // Ctrl with a letter, or with [ \ ] and the like, is its control code;
    // AltGr, which some systems report as Ctrl and Alt, gives its character.
    var altGr = event.getModifierState && event.getModifierState('AltGraph');
    if (event.ctrlKey && !altGr && code >= 64 && code < 128) return code & 0x1f;
    return code;
  }

  // A key as the game takes it, from the keyboard, the on-screen controls
  // or the gamepad (site/controls.js): an event with key, code and keyCode.
  Module.gameKey = function (event) {
    GLUT.saveModifiers(event);
    var key = modifier[event.code] || special[event.keyCode];
    if (key !== undefined) {
      event.preventDefault();
      call(GLUT.specialFunc, [key, pointerX(), pointerY()]);
      return;
    }
    key = character(event);
    if (key === null || event.metaKey) return;
    event.preventDefault();
    call(GLUT.keyboardFunc, [key, pointerX(), pointerY()]);
  };
  GLUT.onKeydown = function (event) {
    if (document.activeElement !== Module.canvas) return;
    if (event.key === 'Tab' && !event.ctrlKey && !event.altKey && !event.metaKey) return;
    Module.gameKey(event);
  };
  GLUT.onKeyup = function () {};

  GLUT.onMousemove = function (event) {
    var lastX = pointerX(), lastY = pointerY();
    Browser.calculateMouseEvent(event);
    if (pointerX() === lastX && pointerY() === lastY) return;
    GLUT.saveModifiers(event);
    if (GLUT.buttons === 0 && event.target === Module.canvas)
      call(GLUT.passiveMotionFunc, [pointerX(), pointerY()]);
    else if (GLUT.buttons !== 0)
      call(GLUT.motionFunc, [pointerX(), pointerY()]);
  };

  GLUT.onMouseButtonDown = function (event) {
    var lastX = pointerX(), lastY = pointerY();
    Browser.calculateMouseEvent(event);
    if (event.target !== Module.canvas) return;
    if (GLUT.buttons === 0 && (pointerX() !== lastX || pointerY() !== lastY))
      call(GLUT.passiveMotionFunc, [pointerX(), pointerY()]);
    GLUT.buttons |= 1 << event.button;
    event.preventDefault();
    Module.canvas.focus();
    GLUT.saveModifiers(event);
    call(GLUT.mouseFunc, [event.button, 0, pointerX(), pointerY()]);
  };

  GLUT.onMouseButtonUp = function (event) {
    Browser.calculateMouseEvent(event);
    if (!(GLUT.buttons & (1 << event.button))) return;
    GLUT.buttons &= ~(1 << event.button);
    event.preventDefault();
    GLUT.saveModifiers(event);
    call(GLUT.mouseFunc, [event.button, 1, pointerX(), pointerY()]);
  };

  // GLUT listens for the old "mousewheel" event, which not every browser
  // sends; the wheel is taken from "wheel" on the canvas instead.
  GLUT.onMouseWheel = function () {};
  // One finger on the canvas is the left button: pressed where it lands,
  // dragged, released. The page neither scrolls nor zooms under it.
  GLUT.touchHandler = function () {};
  function touchAsMouse(type) {
    return function (event) {
      var touch = event.changedTouches[0];
      event.preventDefault();
      var mouse = new MouseEvent(type, {
        bubbles: true, cancelable: true, view: window, button: 0, buttons: type === 'mouseup' ? 0 : 1,
        screenX: touch.screenX, screenY: touch.screenY, clientX: touch.clientX, clientY: touch.clientY
      });
      Module.canvas.dispatchEvent(mouse);
    };
  }
  Module.canvas.addEventListener('touchstart', touchAsMouse('mousedown'), { passive: false });
  Module.canvas.addEventListener('touchmove', touchAsMouse('mousemove'), { passive: false });
  Module.canvas.addEventListener('touchend', touchAsMouse('mouseup'), { passive: false });
  Module.canvas.addEventListener('touchcancel', touchAsMouse('mouseup'), { passive: false });
  Module.canvas.addEventListener('wheel', function (event) {
    if (!GLUT.mouseFunc) return;
    Browser.calculateMouseEvent(event);
    var button = event.deltaY < 0 ? 3 : 4;
    GLUT.saveModifiers(event);
    call(GLUT.mouseFunc, [button, 0, pointerX(), pointerY()]);
    call(GLUT.mouseFunc, [button, 1, pointerX(), pointerY()]);
  }, { passive: true });
});
