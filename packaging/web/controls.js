// Atoll's touch controls. The game knows keys and a mouse; on a touch screen
// the page speaks for them:
// - the buttons of the menu pad press the menu's keys (Up, Down, Enter and
//   Left), Slot 1 to Slot 5 the ability keys a s d f g, Quit q;
// - Beam holds the left button (the beam) while the finger stays on it;
// - a finger held on the canvas is the pointer: the game sees the pointer
//   move there with the right button held, so the hero walks toward the
//   finger and follows it; lifting the finger releases the button and
//   leaves the pointer there, where the slots and the beam then aim.
// Emscripten's GLUT would turn a touch on the canvas into the left button
// itself; this script runs before the game's, so its listeners come first
// and keep canvas touches for themselves. The page's own buttons never move
// the game's pointer.
(function () {
  'use strict';

  var body = document.body;
  var canvas = document.getElementById('canvas');

  // The legacy key codes the game's GLUT reads.
  var KEY_CODES = {
    ArrowUp: 38, ArrowDown: 40, ArrowLeft: 37, Enter: 13,
    a: 65, s: 83, d: 68, f: 70, g: 71, q: 81
  };
  var LEFT = 0;
  var RIGHT = 2;

  function pressKey(key) {
    var code = KEY_CODES[key];
    ['keydown', 'keyup'].forEach(function (type) {
      var e = new KeyboardEvent(type, { key: key, bubbles: true, cancelable: true });
      Object.defineProperty(e, 'keyCode', { value: code });
      Object.defineProperty(e, 'which', { value: code });
      canvas.dispatchEvent(e);
    });
  }

  // A mouse event on the canvas at the client point (x, y), as the game's
  // GLUT takes it from a real mouse.
  function mouse(type, button, x, y) {
    canvas.dispatchEvent(new MouseEvent(type, {
      bubbles: true, cancelable: true, view: window, button: button,
      clientX: x, clientY: y, screenX: x, screenY: y
    }));
  }

  // Where the game's pointer is, as a client point: the middle of its pixel,
  // so that the game reads back the same pixel.
  function pointerPoint() {
    var b = window.Browser;
    var gx = b && typeof b.mouseX === 'number' ? b.mouseX : 0;
    var gy = b && typeof b.mouseY === 'number' ? b.mouseY : 0;
    var r = canvas.getBoundingClientRect();
    return {
      x: r.left + ((Math.floor(gx) + 0.5) * r.width) / canvas.width,
      y: r.top + ((Math.floor(gy) + 0.5) * r.height) / canvas.height
    };
  }

  // The finger that holds the pointer: one at a time; others on the canvas
  // are ignored until it lifts.
  var finger = null;
  function touchOf(list) {
    for (var i = 0; i < list.length; i++) {
      if (list[i].identifier === finger) return list[i];
    }
    return null;
  }
  function onCanvasTouch(e) {
    if (e.target !== canvas) return;
    e.preventDefault();
    e.stopImmediatePropagation();
    var t;
    if (e.type === 'touchstart') {
      if (finger !== null) return;
      t = e.changedTouches[0];
      finger = t.identifier;
      mouse('mousemove', LEFT, t.clientX, t.clientY);
      mouse('mousedown', RIGHT, t.clientX, t.clientY);
    } else if (e.type === 'touchmove') {
      t = touchOf(e.changedTouches);
      if (t) mouse('mousemove', LEFT, t.clientX, t.clientY);
    } else {
      t = touchOf(e.changedTouches);
      if (!t) return;
      finger = null;
      mouse('mouseup', RIGHT, t.clientX, t.clientY);
    }
  }
  ['touchstart', 'touchmove', 'touchend', 'touchcancel'].forEach(function (type) {
    window.addEventListener(type, onCanvasTouch, { capture: true, passive: false });
  });

  // The pads' buttons and the console's button are the page's, not the
  // game's: the mouse events a tap or a click makes on them never reach the
  // game's GLUT, which would move its pointer there.
  function isPageControl(target) {
    return !!(target && target.closest &&
      target.closest('.pad, #console-button, body[data-console="folded"] #console-pane'));
  }
  ['mousedown', 'mouseup', 'mousemove'].forEach(function (type) {
    window.addEventListener(type, function (e) {
      if (isPageControl(e.target)) e.stopImmediatePropagation();
    }, true);
  });

  Array.prototype.forEach.call(document.querySelectorAll('.pad button[data-key]'), function (button) {
    button.addEventListener('click', function () {
      pressKey(button.dataset.key);
    });
  });

  // Beam: the left button, down while a finger (or the mouse) holds the
  // button, at the game's pointer.
  var beam = document.getElementById('beam');
  var beamHeld = false;
  function beamUp() {
    if (!beamHeld) return;
    beamHeld = false;
    beam.classList.remove('held');
    var p = pointerPoint();
    mouse('mouseup', LEFT, p.x, p.y);
  }
  beam.addEventListener('pointerdown', function (e) {
    if (beamHeld) return;
    beamHeld = true;
    beam.classList.add('held');
    try {
      beam.setPointerCapture(e.pointerId);
    } catch (err) {
      // Without capture, pointerup on the button still ends the beam.
    }
    var p = pointerPoint();
    mouse('mousedown', LEFT, p.x, p.y);
  });
  ['pointerup', 'pointercancel', 'lostpointercapture'].forEach(function (type) {
    beam.addEventListener(type, beamUp);
  });

  // A held finger would open the browser's menu on the controls.
  document.querySelectorAll('.pad').forEach(function (pad) {
    pad.addEventListener('contextmenu', function (e) {
      e.preventDefault();
    });
  });

  // The game's keys go to the canvas; keep the focus there after a button,
  // so that a keyboard player's next key reaches the game too.
  document.querySelectorAll('.pad button').forEach(function (button) {
    button.addEventListener('click', function () {
      if (body.dataset.state === 'running') canvas.focus({ preventScroll: true });
    });
  });
})();
