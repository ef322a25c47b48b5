// Atoll's page: starts the WebAssembly build (atoll.js, atoll.wasm,
// atoll.data beside this file) on the canvas and shows what the desktop game
// shows around its window: the console's lines, and how the program ended.
//
// The page's state is in document.body.dataset.state: loading, running,
// ended (with dataset.exitStatus), crashed, nowebgl, unsupported.
(function () {
  'use strict';

  var body = document.body;
  var canvas = document.getElementById('canvas');
  var consoleBox = document.getElementById('console');
  var progressText = document.getElementById('progress-text');
  var progressBar = document.getElementById('progress-bar');
  var statusBox = document.getElementById('status');

  // How many of the console's last lines a failure repeats under its message.
  var LAST_LINES = 10;

  function setState(state) {
    body.dataset.state = state;
  }

  function isOver() {
    var s = body.dataset.state;
    return s !== 'loading' && s !== 'running';
  }

  // The console pane: one element a line, standard error marked apart. It
  // follows new lines while it is scrolled to the bottom, and stays put
  // while the player reads further up.
  var scrollPending = false;
  function addLine(text, kind) {
    if (!scrollPending) {
      var atBottom =
        consoleBox.scrollTop + consoleBox.clientHeight >= consoleBox.scrollHeight - 4;
      if (atBottom) {
        scrollPending = true;
        requestAnimationFrame(function () {
          scrollPending = false;
          consoleBox.scrollTop = consoleBox.scrollHeight;
        });
      }
    }
    var line = document.createElement('div');
    line.className = kind;
    line.textContent = text;
    consoleBox.appendChild(line);
  }

  function lastLines() {
    var lines = consoleBox.children;
    var from = Math.max(0, lines.length - LAST_LINES);
    var pre = document.createElement('pre');
    pre.className = 'last-lines';
    for (var i = from; i < lines.length; i++) {
      var span = document.createElement('span');
      span.className = lines[i].className;
      span.textContent = lines[i].textContent + '\n';
      pre.appendChild(span);
    }
    return pre;
  }

  function playAgainButton() {
    var button = document.createElement('button');
    button.type = 'button';
    button.textContent = 'Play again';
    button.addEventListener('click', function () {
      location.reload();
    });
    return button;
  }

  // Writes the message line; with repeat, the console's last lines under it.
  function showMessage(text, repeat, again) {
    repeat = repeat && consoleBox.children.length > 0;
    statusBox.textContent = '';
    var p = document.createElement('p');
    p.textContent = text + (repeat ? ' The console\'s last lines:' : '');
    statusBox.appendChild(p);
    if (repeat) {
      statusBox.appendChild(lastLines());
    }
    if (again) {
      statusBox.appendChild(playAgainButton());
    }
  }

  function ended(status) {
    if (isOver()) return;
    if (typeof status !== 'number') {
      crashed('it stopped without an exit status');
      return;
    }
    setState('ended');
    body.dataset.exitStatus = String(status);
    if (status === 0) {
      showMessage('The game has ended with exit status 0.', false, true);
    } else {
      showMessage('The game has ended with exit status ' + status + '.', true, true);
    }
  }

  function crashed(what) {
    if (isOver()) return;
    setState('crashed');
    showMessage('The game has crashed' + (what ? ': ' + what : '') + '.', true, true);
  }

  // Progress, from what the file packager and the runtime report through
  // Module.setStatus: "Downloading data... (LOADED/TOTAL)" while the data
  // comes, "Running..." once everything is in.
  function showProgress(text, loaded, total) {
    progressText.textContent = text;
    if (total > 0) {
      progressBar.max = total;
      progressBar.value = loaded;
    } else {
      progressBar.removeAttribute('value');
    }
  }

  function starting() {
    showProgress('Starting…', 0, 0);
  }

  var downloaded = false;
  function setStatus(text) {
    if (body.dataset.state !== 'loading') return;
    var m = /\((\d+)\/(\d+)\)/.exec(text);
    if (m) {
      var loaded = Number(m[1]);
      var total = Number(m[2]);
      if (loaded >= total) {
        downloaded = true;
        starting();
      } else {
        showProgress('Downloading data: ' + loaded + ' of ' + total + ' bytes',
          loaded, total);
      }
    } else if (/^Downloading/.test(text)) {
      showProgress('Downloading data…', 0, 0);
    } else if (text) {
      starting();
    }
  }

  // Sound. Emscripten's SDL_mixer plays the preloaded music and effects
  // through HTML audio elements (and SDL's audio through SDL.audioContext,
  // a Web Audio context). Before the player's first key or click a browser
  // refuses both: play() rejects its promise, which would also show up as an
  // uncaught error, and the context stays suspended. So the page catches the
  // refusals, remembers the elements that were refused and not paused since,
  // and on a key or click resumes the context and starts again those that
  // should still be sounding: the music, and anything that loops. A refused
  // one-off effect stays silent: it is over by now.
  var refused = new Set();
  var mediaProto = window.HTMLMediaElement && HTMLMediaElement.prototype;
  if (mediaProto && mediaProto.play) {
    var play = mediaProto.play;
    var pause = mediaProto.pause;
    mediaProto.play = function () {
      var element = this;
      var result = play.apply(element, arguments);
      if (result && typeof result.catch === 'function') {
        result.catch(function (e) {
          if (e && e.name === 'NotAllowedError') refused.add(element);
        });
      }
      return result;
    };
    mediaProto.pause = function () {
      refused.delete(this);
      return pause.apply(this, arguments);
    };
  }

  function wakeSound() {
    body.dataset.sound = 'allowed';
    var sdl = window.SDL;
    if (sdl && sdl.audioContext && sdl.audioContext.state === 'suspended') {
      sdl.audioContext.resume().catch(function () {});
    }
    if (isOver()) return;
    var music = sdl && sdl.music ? sdl.music.audio : null;
    refused.forEach(function (element) {
      if (element === music || element.loop) {
        refused.delete(element);
        element.play();
      }
    });
  }
  ['keydown', 'mousedown', 'touchstart'].forEach(function (type) {
    window.addEventListener(type, wakeSound, true);
  });

  // Once the program has stopped, its GLUT handlers may still be registered
  // on the window (an exit() while a timer is pending leaves the runtime up):
  // keys and the mouse stop here, before them, and never reach a program
  // that has ended. Registered before atoll.js loads, so these run first.
  ['keydown', 'keyup', 'keypress', 'mousedown', 'mouseup', 'mousemove',
    'wheel', 'mousewheel', 'DOMMouseScroll'].forEach(function (type) {
    window.addEventListener(type, function (e) {
      if (isOver()) e.stopImmediatePropagation();
    }, true);
  });

  // Keys: the game's GLUT listens on the window; the canvas takes the focus
  // so that the page has it, and keys that would scroll the page do not.
  var scrollKeys = {
    ArrowUp: 1, ArrowDown: 1, ArrowLeft: 1, ArrowRight: 1, ' ': 1,
    PageUp: 1, PageDown: 1, Home: 1, End: 1
  };
  window.addEventListener('keydown', function (e) {
    if (scrollKeys[e.key] && !(e.target && e.target.isContentEditable) &&
        !(e.target instanceof HTMLInputElement) && !(e.target instanceof HTMLButtonElement)) {
      e.preventDefault();
    }
  });
  canvas.addEventListener('mousedown', function () {
    canvas.focus({ preventScroll: true });
  });
  canvas.addEventListener('click', function () {
    canvas.focus({ preventScroll: true });
  });
  canvas.addEventListener('contextmenu', function (e) {
    e.preventDefault();
  });
  canvas.focus({ preventScroll: true });

  // The runtime ends a program by throwing: exit() throws ExitStatus, the
  // main loop's start throws 'unwind'. Out of a GLUT key or frame callback
  // these reach the window as uncaught errors; they are how the program
  // stops, not faults. Any other uncaught error stops the game.
  window.addEventListener('error', function (e) {
    var error = e.error;
    if (error === 'unwind' || (error && error.name === 'ExitStatus')) {
      e.preventDefault();
      return;
    }
    crashed(error && error.message ? error.message : String(e.message || error));
  });

  // The game needs WebGL 1 and WebAssembly; ask a throwaway canvas first, so
  // that without them the player reads why instead of a failed start.
  function hasWebGL() {
    try {
      var probe = document.createElement('canvas');
      var gl = probe.getContext('webgl') || probe.getContext('experimental-webgl');
      if (!gl) return false;
      var lose = gl.getExtension('WEBGL_lose_context');
      if (lose) lose.loseContext();
      return true;
    } catch (e) {
      return false;
    }
  }

  if (typeof WebAssembly !== 'object') {
    setState('unsupported');
    showMessage('Atoll cannot run in this browser: it has no WebAssembly. ' +
      'Any current Firefox, Chrome, Edge or Safari has it.', false, false);
    return;
  }
  if (!hasWebGL()) {
    setState('nowebgl');
    showMessage('Atoll cannot start: this browser offers no WebGL, which the game ' +
      'draws with. Turn on hardware acceleration (or WebGL) in the browser\'s ' +
      'settings, update the graphics driver, or try another browser.', false, false);
    return;
  }

  window.Module = {
    canvas: canvas,
    // The game ends when it calls exit(), never because no callback is
    // pending for a moment (which the runtime would take as the end of main).
    noExitRuntime: true,
    print: function (text) {
      addLine(text, 'out');
      console.log(text);
    },
    printErr: function (text) {
      addLine(text, 'err');
      console.warn(text);
    },
    setStatus: setStatus,
    // The code is compiled while the data still downloads, and the data
    // counts as a dependency only from then on: none left means starting
    // only once the data is in.
    monitorRunDependencies: function (left) {
      if (left === 0 && downloaded) starting();
    },
    onRuntimeInitialized: function () {
      if (isOver()) return;
      setState('running');
      canvas.focus({ preventScroll: true });
    },
    onExit: ended,
    // Every exit() passes here, also the ones that do not reach onExit:
    // while a timer or frame is pending, or with noExitRuntime, the runtime
    // stays up and only throws ExitStatus. The runtime passes its uncaught
    // errors here too.
    quit: function (status, toThrow) {
      if (toThrow && toThrow.name === 'ExitStatus') {
        ended(status);
      } else {
        crashed(toThrow && toThrow.message ? toThrow.message : String(toThrow));
      }
      throw toThrow;
    },
    onAbort: function (what) {
      crashed(what === undefined || what === '' ? 'abort()' : String(what));
    }
  };

  // The data package's loader first (it starts the download and registers
  // the data with Module), then the game.
  function load(names) {
    if (names.length === 0) return;
    var script = document.createElement('script');
    script.src = names[0];
    script.onload = function () {
      load(names.slice(1));
    };
    script.onerror = function () {
      crashed(names[0] + ' could not be loaded');
    };
    body.appendChild(script);
  }
  load(['atoll.data.js', 'atoll.js']);
})();
