// Atoll's page layout. The game draws 800 x 600 pixels; the page shows that
// canvas at the largest 4:3 size the window allows, whole and without
// scrolling, from a phone to a 4K screen (the game's GLUT scales the pointer
// from the canvas's shown size back to its drawing size). The console goes
// beside the canvas where that costs the picture nothing, or leaves it at
// least 800 pixels wide; elsewhere it folds behind the "Console" button and
// covers the canvas only while open. Where touch is the way in, the menu's
// buttons stand left of the canvas and the game's right of it (below it on a
// phone held upright); without the header (a phone held sideways) the
// "Console" and "Sound" buttons stand atop the menu's.
//
// What it decides is in document.body.dataset: input (touch or mouse),
// console (beside or folded), consoleOpen, compact (no header), upright, and
// layout: the window size ("WIDTHxHEIGHT") it was laid out for.
(function () {
  'use strict';

  var body = document.body;
  var header = document.querySelector('header');
  var stage = document.getElementById('stage');
  var screenBox = document.querySelector('.screen');
  var menuPad = document.getElementById('menu-pad');
  var playPad = document.getElementById('play-pad');
  var pane = document.getElementById('console-pane');
  var consoleButton = document.getElementById('console-button');
  // The Sound button (sound.js) goes with it.
  var soundButton = document.getElementById('sound-button');

  var CONSOLE_MIN = 320; // narrower, its lines wrap past reading
  var CONSOLE_MAX = 640;
  var GAP = 12;
  var PAD_SIDE = 136; // a pad's width beside the canvas
  var PAD_BELOW = 196; // the pads' height below the canvas (upright)
  var BORDER = 1; // the screen's frame around the canvas

  // The largest 4:3 box inside w x h, in whole pixels (a width that is a
  // multiple of 4 keeps the height whole).
  function fit(w, h) {
    var width = Math.floor(Math.min(w, (h * 4) / 3) / 4) * 4;
    width = Math.max(width, 4);
    return { w: width, h: (width * 3) / 4 };
  }

  function place(el, x, y, w, h) {
    el.style.left = x + 'px';
    el.style.top = y + 'px';
    el.style.width = w + 'px';
    el.style.height = h + 'px';
  }

  function layout() {
    var W = document.documentElement.clientWidth;
    var H = document.documentElement.clientHeight;
    var touch = body.dataset.input === 'touch';
    var upright = touch && W < H;
    // A phone held sideways has no height to spare for the page's title.
    var compact = touch && !upright && H < 600;
    body.dataset.upright = upright ? 'yes' : 'no';
    body.dataset.compact = compact ? 'yes' : 'no';
    if (compact) {
      if (consoleButton.parentNode !== menuPad) menuPad.insertBefore(consoleButton, menuPad.firstChild);
      if (soundButton.parentNode !== menuPad) menuPad.insertBefore(soundButton, consoleButton.nextSibling);
    } else if (consoleButton.parentNode !== header) {
      header.appendChild(soundButton);
      header.appendChild(consoleButton);
    }

    var margin = Math.min(W, H) < 600 ? 6 : 16;
    var top = compact ? 0 : header.offsetHeight;
    var sw = W - 2 * margin;
    var sh = H - top - 2 * margin;
    stage.style.height = H - top + 'px';

    // The room the canvas and the console share.
    var regionW = sw;
    var regionH = sh;
    if (touch && !upright) regionW = sw - 2 * (PAD_SIDE + GAP);
    if (upright) regionH = sh - PAD_BELOW - GAP;
    var frame = 2 * BORDER;

    var pic = fit(regionW - frame, regionH - frame);
    var paneW = 0;
    var spare = regionW - (pic.w + frame) - GAP;
    if (spare >= CONSOLE_MIN) {
      paneW = Math.min(CONSOLE_MAX, spare);
    } else {
      var beside = fit(regionW - frame - GAP - CONSOLE_MIN, regionH - frame);
      if (beside.w >= 800) {
        pic = beside;
        paneW = Math.min(CONSOLE_MAX, regionW - (pic.w + frame) - GAP);
      }
    }
    body.dataset.console = paneW > 0 ? 'beside' : 'folded';
    if (paneW > 0) {
      body.dataset.consoleOpen = 'no';
      consoleButton.setAttribute('aria-expanded', 'false');
    }

    var boxW = pic.w + frame;
    var boxH = pic.h + frame;
    var groupW = boxW + (paneW > 0 ? GAP + paneW : 0);
    var x;
    var y = margin;
    if (upright) {
      x = margin + Math.floor((sw - groupW) / 2);
      var padsY = y + boxH + GAP;
      var half = Math.floor((sw - GAP) / 2);
      place(menuPad, margin, padsY, half, PAD_BELOW);
      place(playPad, margin + half + GAP, padsY, sw - half - GAP, PAD_BELOW);
    } else if (touch) {
      var all = groupW + 2 * (PAD_SIDE + GAP);
      var left = margin + Math.floor((sw - all) / 2);
      y = margin + Math.floor((sh - boxH) / 2);
      x = left + PAD_SIDE + GAP;
      place(menuPad, left, margin, PAD_SIDE, sh);
      place(playPad, x + groupW + GAP, margin, PAD_SIDE, sh);
    } else {
      x = margin + Math.floor((sw - groupW) / 2);
    }
    place(screenBox, x, y, boxW, boxH);
    // Through the screen's variables: the runtime clears the canvas's own
    // width and height styles whenever it sets the drawing size.
    screenBox.style.setProperty('--canvas-width', pic.w + 'px');
    screenBox.style.setProperty('--canvas-height', pic.h + 'px');
    if (paneW > 0) {
      place(pane, x + boxW + GAP, y, paneW, boxH);
    } else {
      place(pane, x, y, boxW, boxH);
    }
    body.dataset.layout = W + 'x' + H;
  }

  consoleButton.addEventListener('click', function () {
    var open = body.dataset.consoleOpen !== 'yes';
    body.dataset.consoleOpen = open ? 'yes' : 'no';
    consoleButton.setAttribute('aria-expanded', open ? 'true' : 'false');
  });

  // Touch is the way in on a coarse pointer, or from the first touch on.
  var coarse = window.matchMedia ? window.matchMedia('(pointer: coarse)') : null;
  function touchFirst() {
    if (body.dataset.input === 'touch') return;
    body.dataset.input = 'touch';
    layout();
  }
  body.dataset.input = coarse && coarse.matches ? 'touch' : 'mouse';
  window.addEventListener('touchstart', touchFirst, { capture: true, passive: true });

  window.addEventListener('resize', layout);
  window.addEventListener('orientationchange', layout);
  layout();
})();
