// Input for the game as freeglut hands it over on the desktop. Emscripten's
// GLUT (3.1.6) differs in a few places, so its handlers are replaced before
// glutInit registers them:
//   - motion callbacks get the pointer's new position, not the one before;
//   - Backspace and Delete are the characters 8 and 127, not special keys;
//   - a character key gives the character typed (Shift+1 is '!'), and with
//     Ctrl a letter gives its control code (Ctrl+A is 1);
//   - a wheel notch is a press and a release of button 3 (up) or 4 (down);
//   - the game takes the keyboard only while its canvas has the focus.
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
      Module.gameEnded = true;
      Browser.mainLoop.pause();
    }
  }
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

  GLUT.onKeydown = function (event) {
    if (document.activeElement !== Module.canvas) return;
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
    Browser.calculateMouseEvent(event);
    if (event.target !== Module.canvas) return;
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
  Module.canvas.addEventListener('wheel', function (event) {
    if (!GLUT.mouseFunc) return;
    Browser.calculateMouseEvent(event);
    var button = event.deltaY < 0 ? 3 : 4;
    GLUT.saveModifiers(event);
    call(GLUT.mouseFunc, [button, 0, pointerX(), pointerY()]);
    call(GLUT.mouseFunc, [button, 1, pointerX(), pointerY()]);
  }, { passive: true });
});
