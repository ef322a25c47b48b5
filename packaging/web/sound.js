// Atoll's sound in the browser, through Web Audio. The game calls it from
// its audio module (src/platform/audio_web.cpp) as window.AtollSound:
// - open(): the page's one AudioContext, with one master gain into its
//   output;
// - load(key, name, bytes): a WAV file decoded once into an AudioBuffer, at
//   start-up (the explosion's at its first play), synchronously, so no play
//   waits for it;
// - play(key): one buffer source into the master gain, started and
//   forgotten: no element, no media player, nothing per play that outlives
//   the sound. At most 32 sounds at once, like the desktop's mixing channels;
//   a play beyond that is dropped, as the desktop's mixer drops it;
// - prepareMusic(name, bytes) at start-up, startMusic(name, bytes) when a
//   game starts, stopMusic() when the hero dies: the looping beach track,
//   decoded by the browser (MP3) once;
// - close(): the game has ended, and its sound with it.
// Every sound comes out at the desktop's level: its mixer is mono, so a
// sound sounds in both speakers at full level (a mono source into a stereo
// output is copied to both), never through a panner.
//
// Browsers keep a context suspended until the player's first key, click or
// touch: it is resumed in that gesture, and again after an interruption (a
// call, another app's sound, the page hidden) at the next gesture or when
// the page is shown. Effects asked for while it is not running are dropped,
// as a refused one-off effect is over by the time sound comes back; the
// music waits in the context and starts with it.
//
// The "Sound" button turns all sound off and on through the master gain,
// without the game knowing; the choice is kept in the browser's storage
// where the page may use it. body.dataset.sound becomes "allowed" at the
// first gesture (the page's note on sound dims then).
(function () {
  'use strict';

  var body = document.body;
  var MAX_PLAYING = 32;
  var STORE_KEY = 'atoll-sound';

  // The master gain and the count of sounds playing, for one context: the
  // page's AudioContext, or an OfflineAudioContext a test renders.
  function Mixer(context) {
    this.context = context;
    this.master = context.createGain();
    this.master.connect(context.destination);
    this.playing = 0;
  }
  // Starts `buffer` once at full level; false when 32 already play.
  Mixer.prototype.play = function (buffer) {
    if (this.playing >= MAX_PLAYING) return false;
    var source = this.context.createBufferSource();
    source.buffer = buffer;
    source.connect(this.master);
    var mixer = this;
    mixer.playing += 1;
    source.onended = function () {
      mixer.playing -= 1;
      source.disconnect();
    };
    source.start(0);
    return true;
  };
  // Starts `buffer` looping for ever; the source, to stop it.
  Mixer.prototype.loop = function (buffer) {
    var source = this.context.createBufferSource();
    source.buffer = buffer;
    source.loop = true;
    source.connect(this.master);
    source.start(0);
    return source;
  };

  // A RIFF WAVE file of 8- or 16-bit PCM (what the desktop's SDL reads
  // without a codec), its channels mixed down to one as the desktop's mono
  // mixer mixes them: { rate, samples } with the samples from -1 to 1, or
  // null when it is no such file or its data is cut short.
  function readWav(bytes) {
    var view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    var tag = function (at) {
      return String.fromCharCode(bytes[at], bytes[at + 1], bytes[at + 2], bytes[at + 3]);
    };
    if (bytes.length < 12 || tag(0) !== 'RIFF' || tag(8) !== 'WAVE') return null;
    var fmt = null;
    var data = null;
    for (var at = 12; at + 8 <= bytes.length && !data;) {
      var size = view.getUint32(at + 4, true);
      var from = at + 8;
      if (from + size > bytes.length) return null;
      if (tag(at) === 'fmt ' && size >= 16) {
        fmt = {
          format: view.getUint16(from, true),
          channels: view.getUint16(from + 2, true),
          rate: view.getUint32(from + 4, true),
          bits: view.getUint16(from + 14, true)
        };
      } else if (tag(at) === 'data' && fmt) {
        data = { from: from, size: size };
      }
      at = from + size + (size & 1);
    }
    if (!fmt || !data || fmt.format !== 1 || fmt.channels < 1 || fmt.rate < 1 ||
        (fmt.bits !== 8 && fmt.bits !== 16)) {
      return null;
    }
    var width = fmt.bits / 8;
    var frames = Math.floor(data.size / (width * fmt.channels));
    var samples = new Float32Array(frames);
    var p = data.from;
    for (var i = 0; i < frames; i++) {
      var sum = 0;
      for (var c = 0; c < fmt.channels; c++, p += width) {
        sum += width === 2 ? view.getInt16(p, true) / 32768 : (bytes[p] - 128) / 128;
      }
      samples[i] = sum / fmt.channels;
    }
    return { rate: fmt.rate, samples: samples };
  }

  var context = null;
  var mixer = null;
  var sounds = new Map(); // key -> { name, buffer }; buffer null when empty
  var music = { source: null, buffer: null, startedAt: 0, wanted: false };

  // The Sound button's choice, where the browser lets the page keep it (a
  // sandboxed frame or a private window may refuse the storage outright).
  function storedOn() {
    try {
      return window.localStorage.getItem(STORE_KEY) !== 'off';
    } catch (e) {
      return true;
    }
  }
  function store(on) {
    try {
      window.localStorage.setItem(STORE_KEY, on ? 'on' : 'off');
    } catch (e) {
      // Not kept: the choice holds for this visit.
    }
  }
  var soundOn = storedOn();

  function applyLevel() {
    if (mixer) mixer.master.gain.value = soundOn ? 1 : 0;
  }

  function open() {
    if (context) return;
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    try {
      context = new Context();
    } catch (e) {
      return; // no sound device the browser will open: the game plays silently
    }
    mixer = new Mixer(context);
    applyLevel();
  }

  function load(key, name, bytes) {
    var wav = readWav(bytes);
    if (!wav) return false;
    var buffer = null;
    if (context && wav.samples.length > 0) {
      try {
        buffer = context.createBuffer(1, wav.samples.length, wav.rate);
      } catch (e) {
        return false; // a sample rate the browser cannot take
      }
      buffer.getChannelData(0).set(wav.samples);
    }
    sounds.set(key, { name: name, buffer: buffer });
    return true;
  }

  function play(key) {
    var sound = sounds.get(key);
    if (!sound || !sound.buffer || !mixer || context.state !== 'running') return;
    if (mixer.play(sound.buffer)) started(sound.name);
  }

  // The browser decodes a compressed track (MP3) on threads of its own, in
  // a while: the game hands it over at start-up, so that the music can
  // start with the game, as the desktop's does. Resolves to the
  // AudioBuffer, or to null when the browser cannot decode it.
  var decoding = new Map(); // name -> promise
  function decode(name, bytes) {
    return new Promise(function (resolve) {
      var failed = function () {
        console.warn('Atoll: this browser cannot decode the music (' + name + ')');
        resolve(null);
      };
      // Both ways of answering are given (older Safari knows only the
      // callbacks); the promise's refusal is the callback's, already told.
      var promise = context.decodeAudioData(bytes.buffer, resolve, failed);
      if (promise && promise.catch) promise.catch(function () {});
    });
  }
  function prepareMusic(name, bytes) {
    if (context && !decoding.has(name)) decoding.set(name, decode(name, bytes));
  }

  function startMusic(name, bytes) {
    if (!context) return;
    prepareMusic(name, bytes);
    music.wanted = true;
    decoding.get(name).then(function (buffer) {
      if (!buffer || !music.wanted || music.source) return;
      music.buffer = buffer;
      music.source = mixer.loop(buffer);
      music.startedAt = context.currentTime;
      started(name);
    });
  }

  function stopMusic() {
    music.wanted = false;
    if (music.source) {
      music.source.stop();
      music.source.disconnect();
      music.source = null;
    }
  }

  // The game has ended: its sound ends with it, as the desktop's ends with
  // its process.
  function close() {
    stopMusic();
    if (context && context.state !== 'closed') {
      var r = context.close();
      if (r && r.catch) r.catch(function () {});
    }
  }

  // The sounds started, by name, while a test keeps the list.
  var sound = (window.AtollSound = {
    Mixer: Mixer,
    readWav: readWav,
    open: open,
    load: load,
    play: play,
    prepareMusic: prepareMusic,
    startMusic: startMusic,
    stopMusic: stopMusic,
    close: close,
    started: null,
    get context() {
      return context;
    },
    get mixer() {
      return mixer;
    },
    // Where the music is in its track, in seconds; null while none plays.
    musicPosition: function () {
      if (!music.source) return null;
      return (context.currentTime - music.startedAt) % music.buffer.duration;
    }
  });
  function started(name) {
    if (sound.started) sound.started.push(name);
  }

  // Resumes a context that is not running; runs for every key, click and
  // touch, and when the page is shown again.
  function resume() {
    if (context && context.state !== 'running' && context.state !== 'closed') {
      var r = context.resume();
      if (r && r.catch) r.catch(function () {});
    }
  }
  var gestured = false;
  function gesture() {
    if (!gestured) body.dataset.sound = 'allowed';
    gestured = true;
    resume();
  }
  // touchend and pointerup are what a browser counts as the player's
  // gesture on a touch screen (touchstart is not).
  ['keydown', 'mousedown', 'touchstart', 'touchend', 'pointerup'].forEach(function (type) {
    window.addEventListener(type, gesture, true);
  });
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'visible') resume();
  });

  var button = document.getElementById('sound-button');
  function showChoice() {
    button.setAttribute('aria-pressed', soundOn ? 'true' : 'false');
  }
  if (button) {
    showChoice();
    button.addEventListener('click', function () {
      soundOn = !soundOn;
      store(soundOn);
      applyLevel();
      showChoice();
      // The game's keys go on to the game, not to this button.
      var canvas = document.getElementById('canvas');
      if (canvas) canvas.focus({ preventScroll: true });
    });
  }
})();
