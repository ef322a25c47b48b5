// Atoll's page: starts the WebAssembly build (atoll.js, atoll.wasm,
// atoll.data beside this file) on the canvas and shows what the desktop game
// shows around its window: the console's lines, and how the program ended.
// It downloads the game's files itself, so that a file that is missing or
// arrived cut short is named to the player before the game starts on it, and
// hands the release to the service worker (sw.js) to keep for offline play.
//
// The page's state is in document.body.dataset.state: loading, running,
// ended (with dataset.exitStatus), crashed, broken (a file of the game could
// not be loaded whole), nowebgl, unsupported. dataset.offline names the
// release kept for offline play, once it is kept whole.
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

  // Kept here too: isOver() runs for every key and mouse event, and reading
  // the attribute back each time costs more than the check.
  var state = body.dataset.state;
  function setState(next) {
    state = next;
    body.dataset.state = next;
  }

  function isOver() {
    return state !== 'loading' && state !== 'running';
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

  // Progress: the bytes of the data while they come, then "Starting…"
  // until the game runs.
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

  // The runtime's own status lines come once the data is in.
  var downloaded = false;
  function setStatus(text) {
    if (state === 'loading' && downloaded && text) starting();
  }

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
    if (scriptFailed(e)) return;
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

  // What a player can do about a file that did not arrive whole.
  var ADVICE = 'Reload the page to try again. If you put the game on this site, ' +
    'upload every file of its zip again.';

  // A file of the game could not be loaded whole: the page says which and
  // why, and the game does not start on the rest.
  function broken(text) {
    if (isOver()) return;
    setState('broken');
    showMessage('Atoll cannot start: ' + text + ' ' + ADVICE, false, true);
  }

  // The server's answer in the player's words, with its HTTP status.
  function answerWords(response) {
    var s = response.status;
    var words = s === 404 || s === 410 ? 'it is not on the server'
      : s === 401 || s === 403 ? 'the server refuses to hand it out'
        : s >= 500 ? 'the server failed to send it'
          : 'the server did not send it';
    return words + ' (HTTP status ' + s + (response.statusText ? ' ' + response.statusText : '') + ').';
  }

  function notLoaded(name, response) {
    broken('the file ' + name + ' could not be loaded: ' + answerWords(response));
  }

  function cutOff(name, received) {
    broken('the download of ' + name + ' broke off after ' + received +
      ' bytes: the connection failed.');
  }

  function incomplete(name, received, expected) {
    if (received < expected) {
      broken('the file ' + name + ' arrived incomplete: ' + received + ' of ' + expected + ' bytes.');
    } else {
      broken('the file ' + name + ' is not this release\'s: it has ' + received +
        ' bytes where ' + expected + ' are expected.');
    }
  }

  // Fetches `url` whole; `progress(loaded, total)` follows it where the
  // browser can stream. Resolves to its bytes, or to null once the page has
  // said why it could not.
  function download(name, url, progress) {
    return fetch(url, { credentials: 'same-origin' }).then(function (response) {
      if (!response.ok) {
        notLoaded(name, response);
        return null;
      }
      var total = Number(response.headers.get('Content-Length')) || 0;
      if (!progress || !response.body || !response.body.getReader) {
        return response.arrayBuffer();
      }
      var reader = response.body.getReader();
      var parts = [];
      var loaded = 0;
      function next() {
        return reader.read().then(function (r) {
          if (r.done) return joined(parts, loaded);
          parts.push(r.value);
          loaded += r.value.length;
          progress(loaded, total);
          return next();
        }, function () {
          cutOff(name, loaded);
          return null;
        });
      }
      return next();
    }, function () {
      broken('the file ' + name + ' could not be downloaded: the connection failed.');
      return null;
    });
  }

  function joined(parts, length) {
    var all = new Uint8Array(length);
    var at = 0;
    parts.forEach(function (p) {
      all.set(p, at);
      at += p.length;
    });
    return all.buffer;
  }

  // The size the release says a file has (release.json, written when the
  // release is packed), or 0 where it does not say.
  function releaseSize(name) {
    return fetch('release.json', { cache: 'no-cache' }).then(function (r) {
      return r.ok ? r.json() : null;
    }).then(function (list) {
      var files = list && Array.isArray(list.files) ? list.files : [];
      for (var i = 0; i < files.length; i++) {
        if (files[i] && files[i].name === name && typeof files[i].bytes === 'number') return files[i].bytes;
      }
      return 0;
    }).catch(function () {
      return 0;
    });
  }

  // A script of the game that arrived cut short or damaged loads, but does
  // not parse: the syntax error, in the script's own name, comes before its
  // load event. The loader (which keeps the script it waits for in
  // `loading`) takes it and names the file.
  var loading = null;
  function scriptFailed(e) {
    var error = e.error;
    var syntax = (error && error.name === 'SyntaxError') || /SyntaxError/.test(String(e.message));
    if (!loading || !syntax || e.filename !== loading.src) return false;
    loading.failed = true;
    e.preventDefault();
    return true;
  }

  // What arrived of a script that did not parse: its size against the
  // release's, asked of the server once more.
  function unparsable(name) {
    return fetch(name, { cache: 'no-store', credentials: 'same-origin' }).then(function (response) {
      return response.arrayBuffer();
    }).then(function (bytes) {
      return releaseSize(name).then(function (expected) {
        if (expected > 0 && expected !== bytes.byteLength) {
          incomplete(name, bytes.byteLength, expected);
        } else {
          broken('the file ' + name + ' arrived damaged (' + bytes.byteLength + ' bytes): it is not a script that runs.');
        }
      });
    }, function () {
      broken('the file ' + name + ' arrived damaged: it is not a script that runs.');
    });
  }

  // A script of the game: on a failure, the page asks the server once more
  // for its answer, to name it to the player.
  function loadScript(name) {
    return new Promise(function (resolve) {
      var script = document.createElement('script');
      script.src = name;
      loading = script;
      script.onload = function () {
        loading = null;
        if (script.failed) {
          unparsable(name).then(function () {
            resolve(false);
          });
          return;
        }
        resolve(true);
      };
      script.onerror = function () {
        loading = null;
        fetch(name, { cache: 'no-store', credentials: 'same-origin' }).then(function (response) {
          if (!response.ok) notLoaded(name, response);
          else broken('the file ' + name + ' could not be run.');
        }, function () {
          broken('the file ' + name + ' could not be downloaded: the connection failed.');
        }).then(function () {
          resolve(false);
        });
      };
      body.appendChild(script);
    });
  }

  // The game's WebAssembly, named as the program asks for it.
  var wasm = { name: 'atoll.wasm', url: 'atoll.wasm' };
  // The data package's bytes until its loader takes them.
  var dataBytes = null;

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
    monitorRunDependencies: function (left) {
      if (left === 0 && downloaded) starting();
    },
    locateFile: function (path, prefix) {
      if (/\.wasm$/.test(path)) {
        wasm = { name: path, url: prefix + path };
      }
      return prefix + path;
    },
    // The data package's loader asks here before it downloads anything
    // itself, with the size its package must have: the page has the bytes
    // already, and a package of another size never reaches the game.
    getPreloadedPackage: function (name, size) {
      var bytes = dataBytes;
      dataBytes = null;
      if (bytes && bytes.byteLength !== size) incomplete(name, bytes.byteLength, size);
      return bytes;
    },
    // The WebAssembly, fetched by the page so that a missing or damaged
    // file is named in the player's words rather than the runtime's.
    instantiateWasm: function (imports, receive) {
      var name = wasm.name;
      download(name, wasm.url, null).then(function (bytes) {
        if (!bytes || isOver()) return;
        return WebAssembly.instantiate(bytes, imports).then(function (result) {
          receive(result.instance, result.module);
        }, function () {
          return releaseSize(name).then(function (expected) {
            if (expected > 0 && expected !== bytes.byteLength) {
              incomplete(name, bytes.byteLength, expected);
            } else {
              broken('the file ' + name + ' arrived damaged (' + bytes.byteLength + ' bytes).');
            }
          });
        });
      });
      return {};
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

  // A kept release plays at once, while the worker fetches a newer one in
  // the background: once that is kept, a button offers to play it now (it
  // plays from the next visit anyway). A page playing from the network plays
  // the newest release already.
  function offerNewRelease() {
    var played = body.dataset.playing;
    var kept = body.dataset.offline;
    if (!played || !kept || played === kept || document.getElementById('new-release')) return;
    body.dataset.newRelease = kept;
    var button = document.createElement('button');
    button.type = 'button';
    button.id = 'new-release';
    button.textContent = 'New version ready: reload';
    button.addEventListener('click', function () {
      location.reload();
    });
    var note = document.getElementById('sound-note');
    if (!note) return;
    note.parentNode.insertBefore(button, note.nextSibling);
    // The header may be taller now: the page lays itself out again.
    window.dispatchEvent(new Event('resize'));
  }

  // Offline play: the service worker (sw.js) keeps the release's files once
  // the page has been visited. Where none can run (plain HTTP on another
  // host, a sandboxed frame, a browser without them) the page plays as
  // before, from the network.
  function keepForOffline() {
    try {
      var workers = navigator.serviceWorker;
      if (!workers || !window.isSecureContext) return;
      workers.onmessage = function (e) {
        if (e.data && e.data.type === 'atoll-offline' && typeof e.data.release === 'string') {
          body.dataset.offline = e.data.release;
          if (typeof e.data.playing === 'string') body.dataset.playing = e.data.playing;
          offerNewRelease();
        }
      };
      // A host that is down or answers with its own page fails the update
      // of the worker: the one installed before still serves this page.
      workers.register('sw.js').catch(function () {});
      workers.ready.then(function (registration) {
        if (registration.active) registration.active.postMessage({ type: 'atoll-offline?' });
      }).catch(function () {});
    } catch (e) {
      // A frame that may not even ask: no offline copy, the game still plays.
    }
  }

  // A lost WebGL context (a phone switching apps, memory pressure, a GPU
  // reset): the page asks for it back, and says so meanwhile. The game goes
  // on unseen; the GL layer makes its picture again when the context comes
  // back (src/platform/web/webgl_restore.cpp).
  function keepContextThroughLoss() {
    var lostMessage = null;
    canvas.addEventListener('webglcontextlost', function (e) {
      e.preventDefault();
      body.dataset.webgl = 'lost';
      if (isOver()) return;
      statusBox.textContent = '';
      lostMessage = document.createElement('p');
      lostMessage.textContent = 'The browser has taken the game\'s picture away ' +
        '(its WebGL context was lost). It comes back by itself; the game goes on meanwhile.';
      statusBox.appendChild(lostMessage);
    }, false);
    canvas.addEventListener('webglcontextrestored', function () {
      body.dataset.webgl = 'restored';
      if (lostMessage && lostMessage.parentNode === statusBox) statusBox.textContent = '';
      lostMessage = null;
    }, false);
  }

  // The data first (the page shows its progress and checks its size against
  // the package's loader), then the loader, then the game.
  download('atoll.data', 'atoll.data', function (loaded, total) {
    if (total >= loaded) {
      showProgress('Downloading data: ' + loaded + ' of ' + total + ' bytes', loaded, total);
    }
  }).then(function (bytes) {
    if (!bytes || isOver()) return false;
    dataBytes = bytes;
    downloaded = true;
    starting();
    return loadScript('atoll.data.js');
  }).then(function (loaded) {
    if (loaded && !isOver()) return loadScript('atoll.js');
  });
  keepForOffline();
  keepContextThroughLoss();
})();
