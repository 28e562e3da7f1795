// The game's keys without a keyboard: on-screen controls for touch screens
// and the gamepad. Both hand the game the keys the keyboard would
// (Module.gameKey, site/glutFixes.js), so the rules are the keyboard's.
//
// The controls show on a touch screen (a coarse pointer, or at the first
// touch) and hide again after a key of a keyboard or when a gamepad comes.
// A held direction repeats as a held key does; Quit asks first.
//
// Gamepad (the standard mapping): the d-pad and the left stick walk and move
// the menus, button 0 (the bottom face button) is Enter, and Back and Start
// held together for a second quit.
(function () {
  var pad = document.getElementById('pad');
  var actions = document.getElementById('actions');
  var quitAsk = document.getElementById('quitAsk');

  // The keys, as the keyboard's events give them.
  var keys = {
    up: { key: 'ArrowUp', code: 'ArrowUp', keyCode: 38 },
    down: { key: 'ArrowDown', code: 'ArrowDown', keyCode: 40 },
    left: { key: 'ArrowLeft', code: 'ArrowLeft', keyCode: 37 },
    right: { key: 'ArrowRight', code: 'ArrowRight', keyCode: 39 },
    enter: { key: 'Enter', code: 'Enter', keyCode: 13 },
    quit: { key: 'q', code: 'KeyQ', keyCode: 81 },
    stepDown: { key: '[', code: 'BracketLeft', keyCode: 219 },
    stepUp: { key: ']', code: 'BracketRight', keyCode: 221 },
    fitShores: { key: 's', code: 'KeyS', keyCode: 83 },
    save: { key: 'S', code: 'KeyS', keyCode: 83, shiftKey: true },
  };
  function press(name) {
    if (!window.Module || !Module.gameKey) return;   // the game is not up yet
    var key = keys[name];
    Module.gameKey({
      key: key.key, code: key.code, keyCode: key.keyCode, shiftKey: !!key.shiftKey,
      ctrlKey: false, altKey: false, metaKey: false,
      getModifierState: function () { return false; }, preventDefault: function () {},
    });
  }

  // A held key: pressed at once, again after REPEAT_DELAY and then every
  // REPEAT_EVERY milliseconds until let go.
  var REPEAT_DELAY = 400, REPEAT_EVERY = 150;
  function Repeater() {
    var held = null, timer = 0;
    this.hold = function (name) {
      if (name === held) return;
      this.release();
      if (!name) return;
      held = name;
      press(name);
      var again = function () {
        press(held);
        timer = setTimeout(again, REPEAT_EVERY);
      };
      timer = setTimeout(again, REPEAT_DELAY);
    };
    this.release = function () {
      clearTimeout(timer);
      held = null;
    };
  }

  // On-screen controls.
  function showTouch(shown) {
    if (pad.hidden !== shown) return;
    pad.hidden = actions.hidden = !shown;
    if (window.vale6Layout) vale6Layout();
  }
  var touchRepeat = new Repeater();
  pad.querySelectorAll('button').forEach(function (button) {
    var name = button.dataset.key;
    var stop = function () {
      button.classList.remove('held');
      touchRepeat.release();
    };
    button.addEventListener('pointerdown', function (event) {
      event.preventDefault();
      button.setPointerCapture(event.pointerId);
      button.classList.add('held');
      touchRepeat.hold(name);
    });
    button.addEventListener('pointerup', stop);
    button.addEventListener('pointercancel', stop);
    button.addEventListener('lostpointercapture', stop);
  });
  actions.querySelectorAll('button[data-key]').forEach(function (button) {
    button.addEventListener('pointerdown', function (event) {
      event.preventDefault();
      press(button.dataset.key);
    });
  });
  // A button worked by the keyboard or a screen reader sends a click alone.
  document.querySelectorAll('.touch button[data-key]').forEach(function (button) {
    button.addEventListener('click', function (event) {
      if (event.detail === 0) press(button.dataset.key);
    });
  });
  document.getElementById('quit').addEventListener('click', function () {
    quitAsk.showModal();
  });
  document.getElementById('quitNo').addEventListener('click', function () {
    quitAsk.close();
  });
  document.getElementById('quitYes').addEventListener('click', function () {
    quitAsk.close();
    press('quit');
  });
  quitAsk.addEventListener('close', function () {
    if (window.Module && Module.canvas) Module.canvas.focus();
  });

  if (matchMedia('(pointer: coarse)').matches) showTouch(true);
  window.addEventListener('touchstart', function () { showTouch(true); }, { capture: true, passive: true });
  window.addEventListener('keydown', function (event) {
    if (event.isTrusted) showTouch(false);
  }, true);

  // Gamepad: read a few dozen times a second while one is connected.
  var padRepeat = new Repeater();
  var enterHeld = false, quitSince = null, quitDone = false, polling = 0;
  var QUIT_HOLD = 1000, DEAD_ZONE = 0.5;

  function connectedPad() {
    var all = navigator.getGamepads ? navigator.getGamepads() : [];
    for (var k = 0; k < all.length; ++k) if (all[k] && all[k].connected) return all[k];
    return null;
  }
  function down(gamepad, n) {
    var b = gamepad.buttons[n];
    return !!b && (typeof b === 'object' ? b.pressed : b > 0.5);
  }
  function direction(gamepad) {
    if (down(gamepad, 12)) return 'up';
    if (down(gamepad, 13)) return 'down';
    if (down(gamepad, 14)) return 'left';
    if (down(gamepad, 15)) return 'right';
    var x = gamepad.axes[0] || 0, y = gamepad.axes[1] || 0;
    if (Math.max(Math.abs(x), Math.abs(y)) < DEAD_ZONE) return null;
    if (Math.abs(x) > Math.abs(y)) return x < 0 ? 'left' : 'right';
    return y < 0 ? 'up' : 'down';
  }
  function poll() {
    var gamepad = connectedPad();
    if (!gamepad) {
      padRepeat.release();
      polling = 0;
      return;
    }
    padRepeat.hold(direction(gamepad));
    var enter = down(gamepad, 0);
    if (enter && !enterHeld) press('enter');
    enterHeld = enter;
    if (down(gamepad, 8) && down(gamepad, 9)) {
      if (quitSince === null) quitSince = performance.now();
      if (!quitDone && performance.now() - quitSince >= QUIT_HOLD) {
        quitDone = true;
        press('quit');
      }
    } else {
      quitSince = null;
      quitDone = false;
    }
    polling = setTimeout(poll, 30);
  }
  function startPolling() {
    showTouch(false);
    if (!polling) poll();
  }
  window.addEventListener('gamepadconnected', startPolling);
  if (connectedPad()) startPolling();
})();
