// The browser build end to end: the site served from a folder whose name
// holds a space, opened in each of the three browser engines (Chromium
// headless with SwiftShader's WebGL; Firefox ESR and WebKitGTK shown on the
// display, drawing with Mesa) and driven by real key and mouse events,
// exactly as the Linux end-to-end test (tests/e2e/game_test.cpp) drives the
// Linux game with xdotool, so that the two games' consoles can be compared
// line for line. Every engine plays the same cases. Every step waits for
// what the page shows with a generous deadline (a hang limit, never a speed
// verdict: WebKit takes several times Chromium's time to reach the menu).
//
// Usage: ATOLL_WEB_SITE=DIR DISPLAY=... node --test tests/web/e2e.mjs
//   ATOLL_NODE_MODULES    puppeteer-core's node_modules (default: what
//                         tests/web/install.sh prints)
//   ATOLL_WEB_ENGINES     the engines to play in, by name, comma-separated
//                         (default: chromium,firefox,webkit)
//   ATOLL_WEB_SITE        the site: build-web/web or the unpacked release zip
//   ATOLL_WEB_LINUX       the Linux build whose end-to-end run is the
//                         reference (default build/): its atoll, data/ and
//                         tests/e2e/{menu.png,out.txt,err.txt}
//   ATOLL_E2E_ARTIFACTS   where the screenshots and consoles go, a folder
//                         an engine (default build-web/e2e)
//   ATOLL_E2E_TIME_SCALE  stretches every deadline
// The Linux game is started once, in the broken-shader case, on $DISPLAY or,
// without one, under xvfb-run.
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { cpSync, existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import {
  ENGINES, GamePage, SiteServer, countLines, endStatus, keysUntil, launchEngine, sleep, timeScale, toMenu, waitFor,
} from './harness.mjs';
import { decodePng, differingShare, pixelAt } from './png.mjs';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const site = process.env.ATOLL_WEB_SITE;
const linux = path.resolve(process.env.ATOLL_WEB_LINUX || path.join(repo, 'build'));
const reference = path.join(linux, 'tests/e2e');
const artifacts = path.resolve(process.env.ATOLL_E2E_ARTIFACTS || path.join(repo, 'build-web/e2e'));
const PACKAGER = '/usr/share/emscripten/tools/file_packager.py';
const engineNames = (process.env.ATOLL_WEB_ENGINES || Object.keys(ENGINES).join(','))
  .split(',').map((n) => n.trim()).filter(Boolean);

// Lines that name the GL driver or renderer differ between the two games by
// nature (llvmpipe against WebGL on SwiftShader, and the notes Emscripten's
// GL emulation prints about itself), and so do the shader compiler's logs
// (Mesa's words against ANGLE's): each log is kept as one "<log>" line, the
// driver lines are left out, and every other line must match.
const DRIVER_LINE = /\b(emscripten GL|GL_RENDERER|GL_VENDOR|GL_VERSION|renderer|vendor|driver|WebGL|SwiftShader|llvmpipe|Mesa|ANGLE)\b/i;
// The runtime's own note when the browser's media decoder refuses a sound
// file at preload and the runtime falls back to a slower path (WebKitGTK
// with the MP3 music): the browser's, not the game's, like a driver line.
const DECODER_NOTE = /^warning: browser could not fully decode audio /;
// The page shows lines, so a last line without its line end (flushed at
// exit) counts as a line.
function withoutDriverLines(text) {
  const kept = [];
  const lines = text.replace(/\n$/, '').split('\n');
  for (let i = 0; i < lines.length; ++i) {
    if (DRIVER_LINE.test(lines[i]) || DECODER_NOTE.test(lines[i])) continue;
    kept.push(lines[i]);
    if (/^(Shader|Program) InfoLog:$/.test(lines[i])) {
      while (i + 1 < lines.length && lines[i + 1] !== '') ++i;
      while (i + 2 < lines.length && lines[i + 1] === '') ++i;
      kept.push('<log>');
    }
  }
  return kept.join('\n');
}

// The folder of an engine's artifacts, or of one case's within it.
function artifactDir(engine, name = '') {
  const dir = path.join(artifacts, engine, name);
  mkdirSync(dir, { recursive: true });
  return dir;
}

async function saveConsole(g, dir) {
  writeFileSync(path.join(dir, 'out.txt'), await g.stream('out'));
  writeFileSync(path.join(dir, 'err.txt'), await g.stream('err'));
}

// Runs `body` on an open game, then keeps its console in `dir` and closes
// the page, whether or not `body` threw.
async function playing(g, dir, body) {
  try {
    await body();
  } finally {
    await saveConsole(g, dir);
    await g.close();
  }
}

// No page error, no failed request, nothing from another origin.
function expectCleanPage(g) {
  assert.deepEqual(g.problems, [], 'the page met problems');
  assert.ok(g.requests.some((u) => u.endsWith('/atoll.wasm')), 'the page never asked for atoll.wasm');
}

let server;

before(async () => {
  assert.ok(site, 'no site: set ATOLL_WEB_SITE to build-web/web or the unpacked zip');
  assert.ok(existsSync(path.join(site, 'index.html')), `no index.html in ${site}`);
  server = await SiteServer.start({ 'Atoll site': site });
});

after(() => server?.stop());

// The engines' sound device. Test machines have no sound card, and Firefox
// runs Web Audio only with a device to play to (Chromium and WebKitGTK fall
// back to a silent output of their own): a PulseAudio server of the test's
// own with a null sink stands in for one, found by the engines started
// after it through PULSE_SERVER. Without pulseaudio (scripts/setup installs
// it) the engines get what the machine has.
let soundServer = null;
before(async () => {
  if (process.env.PULSE_SERVER) return;
  const dir = mkdtempSync(path.join(tmpdir(), 'atoll-pulse-'));
  const socket = path.join(dir, 'native');
  const proc = spawn('pulseaudio', ['-n', '--daemonize=no', '--exit-idle-time=-1', '--disallow-exit', '--log-target=stderr',
    `--load=module-native-protocol-unix socket=${socket} auth-anonymous=1`, '--load=module-null-sink sink_name=atoll'], {
    env: { ...process.env, XDG_RUNTIME_DIR: dir, HOME: dir }, stdio: ['ignore', 'ignore', 'ignore'],
  });
  let failed = false;
  proc.on('error', () => { failed = true; });
  if (await waitFor(() => failed || existsSync(socket), 10) && !failed) {
    soundServer = { proc, dir };
    process.env.PULSE_SERVER = `unix:${socket}`;
  } else {
    proc.kill();
    rmSync(dir, { recursive: true, force: true });
  }
});
after(() => {
  if (!soundServer) return;
  soundServer.proc.kill();
  rmSync(soundServer.dir, { recursive: true, force: true });
  delete process.env.PULSE_SERVER;
});

// Opens a site's page in `engine` and waits for the game's menu: the
// start-up's last console line, as the Linux test waits for it. The time it
// took goes to `menuSeconds`, when given.
async function openToMenu(engine, menuSeconds) {
  const g = await GamePage.open(engine, server.url('Atoll site'));
  await g.evaluate(() => document.getElementById('canvas').scrollIntoView());
  await toMenu(g, { seconds: 180, withoutShaders: true });
  menuSeconds?.push((Date.now() - g.openedAt) / 1000);
  return g;
}

const press = (g, ...keys) => g.press(...keys);

// Enter on "new game", then one of each of the five offered attacks.
async function chooseFiveAbilities(g) {
  await press(g, 'Enter');
  await keysUntil(g, ['Enter'], 'choose attack 0');
  for (let i = 1; i < 5; ++i) {
    await keysUntil(g, ['ArrowUp'], `indexa = ${i}`);
    await keysUntil(g, ['Enter'], `choose attack ${i}`);
  }
  const started = await waitFor(async () => (await g.stream('err')).includes('INFO: init model.. ') || (await g.ended()));
  assert.ok(started && !(await g.ended()), `no game:\n${await g.stream('err')}`);
}

// Takes pictures of the canvas until the menu matches the reference (the
// first frames may come late); the share of differing pixels.
async function menuDifference(g, picture, want) {
  let share = 1;
  for (let tries = 0; tries < 20 && share > 0.01; ++tries) {
    if (tries > 0) await sleep(500); // between pictures, not a verdict
    await g.canvasPicture(picture);
    share = differingShare(want, decodePng(readFileSync(picture)), 0.03);
  }
  return share;
}

// The colour at (x, y) of a picture is (r, g, b), give or take 24 a channel,
// as the Linux test reads the HUD.
function pictureShows(file, x, y, rgb) {
  const img = decodePng(readFileSync(file));
  if (x >= img.width || y >= img.height) return false;
  return pixelAt(img, x, y).every((v, i) => Math.abs(v - rgb[i]) <= 24);
}

function linuxReference(file) {
  const p = path.join(reference, file);
  assert.ok(existsSync(p), `no ${p}: run the Linux end-to-end test first (cd ${linux} && xvfb-run -a ctest -R '^e2e$')`);
  return p;
}

// One set of cases, played in each engine.
for (const name of engineNames) {
  describe(`the browser build in ${ENGINES[name]?.label ?? name}`, () => {
    let engine;
    const menuSeconds = [];
    before(async () => {
      engine = await launchEngine(name);
    });
    after(async () => {
      await engine?.close();
      // How long each opening of the page took to reach the menu.
      if (menuSeconds.length)
        writeFileSync(path.join(artifactDir(name), 'menu-seconds.txt'), menuSeconds.map((t) => `${t.toFixed(1)}\n`).join(''));
    });
    playedInEveryEngine(name, () => engine, menuSeconds);
    contextComesBack(name, () => engine, menuSeconds);
    soundInEveryEngine(name, () => engine, menuSeconds);
    if (name === 'chromium') {
      playedInChromium(() => engine);
      layerOnARealContext(() => engine);
    }
    reachedTheMenuInTime(menuSeconds);
  });
}

// The cases every engine plays: `engine()` is the running engine.
function playedInEveryEngine(name, engine, menuSeconds) {
  test('the menu: Down and Enter end the program with status 0', async () => {
    const g = await openToMenu(engine(), menuSeconds);
    await playing(g, artifactDir(name, 'MenuDownEnterQuits'), async () => {
      await press(g, 'ArrowDown', 'Enter');
      assert.equal(await endStatus(g), '0', await g.stream('err'));
      assert.ok(!(await g.stream('err')).includes('ERROR'), await g.stream('err'));
    });
    expectCleanPage(g);
  });

  test('a game with five abilities, played as the Linux end-to-end test plays it', async () => {
    const dir = artifactDir(name);
    const g = await openToMenu(engine(), menuSeconds);
    await keepSoundsStarted(g);
    let pointerLines = 0;
    // Presses `keys` in the game, then 'r', and waits for the n-th pointer
    // line 'r' prints: the game has handled the keys before it.
    const gameKeys = async (...keys) => {
      await press(g, ...keys, 'r');
      const want = ++pointerLines;
      const seen = await waitFor(async () => countLines(await g.stream('out'), 'coordinates: ') >= want || (await g.ended()));
      assert.ok(seen && !(await g.ended()), `waiting for pointer line ${want}:\n${await g.stream('out')}\n${await g.stream('err')}`);
    };

    await playing(g, dir, async () => {
      const want = decodePng(readFileSync(linuxReference('menu.png')));
      const share = await menuDifference(g, path.join(dir, 'menu.png'), want);
      assert.ok(share <= 0.01, `the menu differs from the Linux game's in ${(share * 100).toFixed(2)}% of its pixels`);

      await chooseFiveAbilities(g);
      assert.ok((await g.stream('err')).includes('INFO: init lighting.. \nINFO: init ai.. \n'), await g.stream('err'));

      // 't' lists every enemy while all fifty still live.
      await press(g, 't');
      assert.ok(await waitFor(async () => countLines(await g.stream('out'), 'hp: ') >= 50), await g.stream('out'));
      const out = await g.stream('out');
      for (let i = 0; i < 5; ++i) assert.ok(out.includes(`ability ${i}: ${i}\n`), out);
      assert.equal(countLines(out, 'hp: 10'), 50);

      // Aim up the screen and walk with the right button held while the
      // game handles a few keys.
      await g.pointerTo(400, 120);
      await g.mouseDown('right');
      for (let i = 0; i < 3; ++i) await gameKeys('c');
      await g.mouseUp('right');

      // Every ability key at the pointer: they cost 94 of the full 200
      // energy, which comes back at 5 a second, so the energy bar (200
      // pixels tall when full) shows black 150 pixels above the bottom.
      await gameKeys('a', 's', 'd', 'f', 'g', 'w');
      const spent = path.join(dir, 'energy.png');
      const drained = await waitFor(async () => {
        await g.canvasPicture(spent);
        return pictureShows(spent, 760, 450, [0, 0, 0]);
      });
      assert.ok(drained, 'the energy bar never showed what the abilities cost');

      // The beam, held with the left button and dragged.
      await g.mouseDown('left');
      await g.pointerTo(450, 150);
      await gameKeys('c');
      await g.mouseUp('left');
      await gameKeys('c');
      assert.ok(!(await g.ended()), await g.stream('err'));
      const picture = path.join(dir, 'game.png');
      await g.canvasPicture(picture);
      // The hero is alive: the bottom of its health bar is still red.
      assert.ok(pictureShows(picture, 720, 595, [128, 0, 0]), 'the health bar is not red at its bottom');

      await waitForSound(g, 'explosion.wav');
      writeFileSync(path.join(dir, 'sounds.txt'), (await soundsStarted(g)).map((n) => `${n}\n`).join(''));
      await press(g, 'q');
      assert.equal(await endStatus(g), '0', await g.stream('err'));
    });

    // The same inputs started the same sounds, in the same order, as on
    // Linux: the page's from its Web Audio graph, the Linux game's from its
    // mixer.
    assert.equal(readFileSync(path.join(dir, 'sounds.txt'), 'utf8'), readFileSync(linuxReference('sounds.txt'), 'utf8'),
      'the sounds started differ from the Linux game\'s');

    // The same inputs gave the same console as on Linux.
    for (const f of ['out.txt', 'err.txt']) {
      const linuxText = readFileSync(linuxReference(f), 'utf8');
      const webText = readFileSync(path.join(dir, f), 'utf8');
      assert.equal(withoutDriverLines(webText), withoutDriverLines(linuxText), `${f} differs from the Linux game's`);
    }
    expectCleanPage(g);
  });

  test('the pointer maps to window coordinates', async () => {
    const g = await openToMenu(engine(), menuSeconds);
    for (let i = 0; i < 6; ++i) await press(g, 'Enter'); // new game, five abilities
    assert.ok(await waitFor(async () => (await g.stream('err')).includes('INFO: init ai.. ')), await g.stream('err'));
    // Corners, the centre and points off both diagonals: a swapped axis, a
    // flipped y or a scale or offset error each moves one of them.
    const points = [[0, 0], [799, 599], [400, 300], [400, 120], [450, 150], [13, 587], [781, 9]];
    let n = 0;
    await playing(g, artifactDir(name, 'PointerCoordinates'), async () => {
      for (const [x, y] of points) {
        await g.pointerTo(x, y);
        await press(g, 'r');
        ++n;
        assert.ok(await waitFor(async () => countLines(await g.stream('out'), 'coordinates: ') >= n), await g.stream('out'));
        const lines = (await g.stream('out')).split('\n').filter((l) => l.startsWith('coordinates: '));
        assert.equal(lines[n - 1], `coordinates: ${x}, ${y}`, `the pointer at (${x}, ${y})`);
      }
      await press(g, 'q');
      assert.equal(await endStatus(g), '0');
    });
    expectCleanPage(g);
  });
}

// A lost WebGL context, as a phone switching apps or a GPU reset loses it,
// put on by the engine's WEBGL_lose_context. The extension is taken from
// the game's own context before the loss (while it is lost, getExtension
// answers null); an engine whose WebGL lacks it skips these cases and says
// so in its artifacts.
async function offersLoseContext(g, name) {
  const offered = await g.evaluate(() => {
    const gl = document.getElementById('canvas').getContext('webgl');
    window.__atollLoseContext = gl && gl.getExtension('WEBGL_lose_context');
    return Boolean(window.__atollLoseContext);
  });
  writeFileSync(path.join(artifactDir(name), 'lose-context.txt'), `WEBGL_lose_context: ${offered ? 'offered' : 'not offered'}\n`);
  return offered;
}

// Loses the context and gives it back; the page must say it is lost while
// it is, and take the message away once it is back.
async function loseAndRestore(g) {
  await g.evaluate(() => window.__atollLoseContext.loseContext());
  const lost = await waitFor(async () => (await g.state()).webgl === 'lost' || (await g.ended()));
  assert.ok(lost && !(await g.ended()), `the page never said the context was lost: ${JSON.stringify(await g.state())}`);
  const said = await g.evaluate(() => document.getElementById('status').textContent);
  assert.match(said, /WebGL context was lost/, 'the page does not say the picture is lost');
  // The page asked for the context back (preventDefault), or this is refused.
  await g.evaluate(() => window.__atollLoseContext.restoreContext());
  const back = await waitFor(async () => (await g.state()).webgl === 'restored' || (await g.ended()));
  assert.ok(back && !(await g.ended()), `the context never came back: ${JSON.stringify(await g.state())}\n${await g.stream('err')}`);
  assert.equal(await g.evaluate(() => document.getElementById('status').textContent), '', 'the lost-context message stayed');
}

// Pictures of the canvas until one matches `want` within `fuzz` at most in
// `share` of its pixels (the first frames after a restore may come late);
// the share of the last.
async function pictureMatching(g, file, want, fuzz, share) {
  let differ = 1;
  for (let tries = 0; tries < 20 && differ > share; ++tries) {
    if (tries > 0) await sleep(500); // between pictures, not a verdict
    await g.canvasPicture(file);
    differ = differingShare(want, decodePng(readFileSync(file)), fuzz);
  }
  return differ;
}

// The share of a picture's pixels that are black.
function blackShare(file) {
  const img = decodePng(readFileSync(file));
  let black = 0;
  for (let o = 0; o < img.rgba.length; o += 4)
    if (img.rgba[o] + img.rgba[o + 1] + img.rgba[o + 2] === 0) ++black;
  return black / (img.width * img.height);
}

function contextComesBack(name, engine, menuSeconds) {
  test('a lost context comes back: the menu is drawn again pixel for pixel', async (t) => {
    const dir = artifactDir(name, 'ContextLostAtMenu');
    const g = await openToMenu(engine(), menuSeconds);
    let offered = false;
    await playing(g, dir, async () => {
      offered = await offersLoseContext(g, name);
      if (!offered) return;
      const linuxMenu = decodePng(readFileSync(linuxReference('menu.png')));
      const before = path.join(dir, 'menu-before.png');
      assert.ok(await menuDifference(g, before, linuxMenu) <= 0.01, 'no menu before the loss');
      await loseAndRestore(g);
      const share = await pictureMatching(g, path.join(dir, 'menu-after.png'), decodePng(readFileSync(before)), 0, 0);
      assert.equal(share, 0, `the menu after the restore differs in ${(share * 100).toFixed(2)}% of its pixels`);
      await press(g, 'ArrowDown', 'Enter');
      assert.equal(await endStatus(g), '0', await g.stream('err'));
    });
    if (!offered) {
      t.skip(`${name}'s WebGL offers no WEBGL_lose_context`);
      return;
    }
    expectCleanPage(g);
  });

  test('a lost context comes back in a game, which goes on where it was', async (t) => {
    const dir = artifactDir(name, 'ContextLostInGame');
    const g = await openToMenu(engine(), menuSeconds);
    let offered = false;
    await playing(g, dir, async () => {
      offered = await offersLoseContext(g, name);
      if (!offered) return;
      await chooseFiveAbilities(g);
      const before = path.join(dir, 'game-before.png');
      await g.canvasPicture(before);
      await loseAndRestore(g);
      // The scene moves (the water, the enemies), so the picture is not
      // the same; drawn again, it is the same scene from the same place:
      // a texture, program or list not made again shows as black over
      // whole objects.
      const after = path.join(dir, 'game-after.png');
      const share = await pictureMatching(g, after, decodePng(readFileSync(before)), 0.1, 0.05);
      assert.ok(blackShare(after) < 0.5, 'the picture after the restore is black');
      assert.ok(share <= 0.05, `the game after the restore differs from before in ${(share * 100).toFixed(2)}% of its pixels`);
      // 't' lists the abilities chosen before the loss and every enemy
      // still alive (the fight went on meanwhile: some may have fallen).
      await press(g, 't');
      assert.ok(await waitFor(async () => countLines(await g.stream('out'), 'hp: ') > 0), await g.stream('out'));
      const out = await g.stream('out');
      for (let i = 0; i < 5; ++i) assert.ok(out.includes(`ability ${i}: ${i}\n`), out);
      assert.ok(countLines(out, 'hp: ') <= 50, out);
      await press(g, 'q');
      assert.equal(await endStatus(g), '0', await g.stream('err'));
    });
    if (!offered) {
      t.skip(`${name}'s WebGL offers no WEBGL_lose_context`);
      return;
    }
    expectCleanPage(g);
  });
}

// ---------------------------------------------------------------- sound
// The page's sound module (sound.js, window.AtollSound) keeps the names of
// the sounds its Web Audio graph starts while a test asks it to.
const keepSoundsStarted = (g) => g.evaluate(() => { window.AtollSound.started = []; });
const soundsStarted = (g) => g.evaluate(() => window.AtollSound.started.slice());
async function waitForSound(g, name) {
  const seen = await waitFor(async () => (await soundsStarted(g)).includes(name));
  assert.ok(seen, `no ${name} started; the sounds: ${(await soundsStarted(g)).join(', ')}`);
}
const audioState = (g) => g.evaluate(() => window.AtollSound.context.state);

// Counts, in the page, every media element made, cloned or played, and
// every Web Audio buffer source started. Run before the page's scripts
// where the engine allows (puppeteer), else once the page has loaded.
function watchMedia() {
  if (window.__atollMedia) return;
  const media = (window.__atollMedia = { created: 0, cloned: 0, played: 0, sources: 0 });
  const isMedia = (e) => typeof HTMLMediaElement !== 'undefined' && e instanceof HTMLMediaElement;
  const createElement = Document.prototype.createElement;
  Document.prototype.createElement = function (tag, ...rest) {
    const e = createElement.call(this, tag, ...rest);
    if (isMedia(e)) media.created += 1;
    return e;
  };
  const cloneNode = Node.prototype.cloneNode;
  Node.prototype.cloneNode = function (...a) {
    if (isMedia(this)) media.cloned += 1;
    return cloneNode.apply(this, a);
  };
  const play = HTMLMediaElement.prototype.play;
  HTMLMediaElement.prototype.play = function (...a) {
    media.played += 1;
    return play.apply(this, a);
  };
  if (window.Audio) {
    const NativeAudio = window.Audio;
    window.Audio = function (...a) {
      media.created += 1;
      return new NativeAudio(...a);
    };
  }
  const start = AudioBufferSourceNode.prototype.start;
  AudioBufferSourceNode.prototype.start = function (...a) {
    media.sources += 1;
    return start.apply(this, a);
  };
}

// Clicks the page's element `selector` with the real pointer, at its middle.
async function clickOn(g, selector) {
  const r = await g.evaluate((s) => {
    const b = document.querySelector(s).getBoundingClientRect();
    return { x: b.left + b.width / 2, y: b.top + b.height / 2 };
  }, selector);
  await g.driver.mouseMove(r.x, r.y);
  await g.driver.mouseDown('left');
  await g.driver.mouseUp('left');
}

// The Sound button as the page shows it, and the master gain behind it.
const soundChoice = (g) => g.evaluate(() => {
  const b = document.getElementById('sound-button');
  return { name: b.textContent, tag: b.tagName, pressed: b.getAttribute('aria-pressed'), gain: window.AtollSound.mixer.master.gain.value };
});

// The cases of the page's sound, played in every engine.
function soundInEveryEngine(name, engine, menuSeconds) {
  // The mixer, heard through an offline context: a sound comes out of both
  // speakers sample for sample as the file holds it (the desktop's mono
  // mixer at full level: no panner's -3 dB, no volume), and a 33rd sound at
  // once is dropped as the desktop drops a sound that finds no free channel,
  // until one has ended.
  test('the page\'s mixer: every sound at full level in both speakers, at most 32 at once', async () => {
    const g = await openToMenu(engine(), menuSeconds);
    let heard;
    await playing(g, artifactDir(name, 'SoundMixer'), async () => {
      heard = await g.evaluate(async () => {
        const { Mixer } = window.AtollSound;
        const rate = 44100, n = 2205;
        const tone = (ctx) => {
          const b = ctx.createBuffer(1, n, rate);
          const d = b.getChannelData(0);
          for (let i = 0; i < n; ++i) d[i] = 0.8 * Math.sin(i / 5) * (1 - i / n);
          return b;
        };
        const one = new OfflineAudioContext(2, 2 * n, rate);
        const buffer = tone(one);
        new Mixer(one).play(buffer);
        const out = await one.startRendering();
        const want = buffer.getChannelData(0);
        let off = 0, after = 0;
        for (const c of [0, 1]) {
          const got = out.getChannelData(c);
          for (let i = 0; i < n; ++i) off = Math.max(off, Math.abs(got[i] - want[i]));
          for (let i = n; i < 2 * n; ++i) after = Math.max(after, Math.abs(got[i]));
        }
        const many = new OfflineAudioContext(2, 2 * n, rate);
        const mixer = new Mixer(many);
        const manyBuffer = tone(many);
        let accepted = 0;
        for (let i = 0; i < 40; ++i) if (mixer.play(manyBuffer)) accepted += 1;
        await many.startRendering();
        for (let i = 0; i < 50 && mixer.playing > 0; ++i) await new Promise((r) => setTimeout(r, 100));
        return { channels: out.numberOfChannels, off, after, accepted, playingAfter: mixer.playing, againAfter: mixer.play(manyBuffer) };
      });
      await press(g, 'ArrowDown', 'Enter');
      assert.equal(await endStatus(g), '0');
    });
    assert.equal(heard.channels, 2);
    assert.ok(heard.off < 1e-6, `a sound reaches the speakers changed by up to ${heard.off} (a panner or a volume in the way)`);
    assert.ok(heard.after < 1e-6, 'the sound went on after its end');
    assert.equal(heard.accepted, 32, 'sounds started at once');
    assert.equal(heard.playingAfter, 0, 'sounds still counted as playing after they ended');
    assert.equal(heard.againAfter, true, 'no sound starts once the 32 have ended');
    expectCleanPage(g);
  });

  // The "Sound" button: a real button with a pressed state, which turns
  // the master gain to 0 and back, and whose choice a new visit keeps.
  test('the Sound button mutes all sound and a new visit remembers it', async () => {
    const dir = artifactDir(name, 'SoundButton');
    const g = await openToMenu(engine(), menuSeconds);
    let before, off;
    await playing(g, dir, async () => {
      before = await soundChoice(g);
      await clickOn(g, '#sound-button');
      off = await soundChoice(g);
    });
    assert.deepEqual(before, { name: 'Sound', tag: 'BUTTON', pressed: 'true', gain: 1 });
    assert.deepEqual(off, { ...before, pressed: 'false', gain: 0 }, 'the button did not turn the sound off');
    expectCleanPage(g);

    const again = await openToMenu(engine(), menuSeconds);
    let kept, on;
    await playing(again, dir, async () => {
      kept = await soundChoice(again);
      await clickOn(again, '#sound-button');
      on = await soundChoice(again);
      // The game goes on with the sound: the keys still reach it.
      await press(again, 'ArrowDown', 'Enter');
      assert.equal(await endStatus(again), '0');
    });
    assert.deepEqual(kept, off, 'the next visit forgot that the sound was off');
    assert.deepEqual(on, before, 'the button did not turn the sound on again');
    expectCleanPage(again);
  });

  // A game played hard: every sound through Web Audio, not one media
  // element made, cloned or played; the music's position advances; after an
  // interruption the sound comes back at the next key, or when the page is
  // shown again; and it ends with the game.
  test('the game\'s sounds and music play through Web Audio and come back after an interruption', async () => {
    const dir = artifactDir(name, 'SoundInPlay');
    const g = await GamePage.open(engine(), server.url('Atoll site'), { beforeLoad: (p) => p?.evaluateOnNewDocument(watchMedia) });
    await g.evaluate(watchMedia);
    let media, position, states;
    await playing(g, dir, async () => {
      assert.ok(await waitFor(async () => (await g.stream('err')).includes('INFO: Loading Shaders... OK')), await g.stream('err'));
      await keepSoundsStarted(g);
      await chooseFiveAbilities(g);
      await g.pointerTo(400, 200);
      // Fireballs, shots, crates and smites, the energy refilled, until
      // forty sounds have started.
      const sources = () => g.evaluate(() => window.__atollMedia.sources);
      for (let round = 0; round < 400 && (await sources()) < 40; ++round) await press(g, 'c', 'a', 's', 'd', 'g');
      await waitForSound(g, 'explosion.wav');
      media = await g.evaluate(() => ({ ...window.__atollMedia }));

      assert.ok(await waitFor(async () => (await g.evaluate(() => window.AtollSound.musicPosition())) !== null),
        `the music never started; the sounds: ${(await soundsStarted(g)).join(', ')}`);
      const first = await g.evaluate(() => window.AtollSound.musicPosition());
      const moved = await waitFor(async () => {
        const now = await g.evaluate(() => window.AtollSound.musicPosition());
        return now !== first && Math.abs(now - first) >= 0.25;
      }, 10);
      position = { first, moved: Boolean(moved), state: await audioState(g) };

      // An interruption (a call, the page hidden): the key after it resumes
      // the sound, and so does the page shown again.
      states = {};
      await g.evaluate(() => window.AtollSound.context.suspend());
      states.suspended = await audioState(g);
      await press(g, 'c');
      states.afterKey = await waitFor(async () => (await audioState(g)) === 'running', 10) ? 'running' : await audioState(g);
      await g.evaluate(async () => {
        await window.AtollSound.context.suspend();
        document.dispatchEvent(new Event('visibilitychange'));
      });
      states.afterShown = await waitFor(async () => (await audioState(g)) === 'running', 10) ? 'running' : await audioState(g);

      await press(g, 'q');
      assert.equal(await endStatus(g), '0');
      // The game has ended, and its sound with it.
      states.afterQuit = await waitFor(async () => (await audioState(g)) === 'closed', 10) ? 'closed' : await audioState(g);
    });
    assert.deepEqual({ created: media.created, cloned: media.cloned, played: media.played }, { created: 0, cloned: 0, played: 0 },
      'media elements were used for sound');
    assert.ok(media.sources >= 40, `only ${media.sources} Web Audio sources started in the play`);
    assert.ok(position.moved, `the music's position did not advance from ${position.first} s (the context ${position.state})`);
    assert.deepEqual(states, { suspended: 'suspended', afterKey: 'running', afterShown: 'running', afterQuit: 'closed' },
      'the sound did not come back, or outlived the game');
    expectCleanPage(g);
  });
}

// The page reaches the menu in at most 3 s in every engine (the time from
// opening it to the start-up's last console line). The first opening after
// the engine starts is left out: it also waits for the browser's own start
// (Chromium's GPU process and SwiftShader compiling its first shaders take
// a few seconds there, whatever the page).
function reachedTheMenuInTime(menuSeconds) {
  test('every opening of the page reached the menu within 3 s', () => {
    assert.ok(menuSeconds.length > 1, 'too few openings were timed');
    const slow = menuSeconds.slice(1).filter((t) => t > 3 * timeScale);
    assert.deepEqual(slow, [], `openings that took over 3 s (the first left out): ${menuSeconds.map((t) => t.toFixed(1)).join(', ')}`);
  });
}

// The reference-frame replay (tests/web/heavy_frames_web.cpp, built beside
// the site in web-tests/) drawn by the browser build: every scene's canvas
// must match the picture the Linux game drew (tests/fixtures/heavy_frames).
// This is where lighting, materials, display lists, the effects' batches and
// the HUD's text all show. The two software rasterisers (llvmpipe and
// SwiftShader) part at triangle edges and in texture filtering, and these
// frames hold far more edges than the menu: at most 2% of the pixels may
// differ beyond the menu's 3% (measured: 0.5% to 1.05%). A wrong material,
// light, matrix or blend colours whole objects, far more than that.
const replay = path.resolve(process.env.ATOLL_WEB_REPLAY || path.join(repo, 'build-web/web-tests'));
const SCENES = ['explosions', 'smite', 'beam', 'smite_beam'];

// The cases Chromium alone plays: the broken shader's console holds the
// shader compiler's own words, and the reference frames were measured
// against SwiftShader's rasteriser.
function playedInChromium(engine) {
  test('a broken shader ends the program as it ends the Linux game', async () => {
    const dir = artifactDir('chromium', 'BrokenShader');
    const work = mkdtempSync(path.join(tmpdir(), 'atoll broken '));
    try {
      const data = path.join(work, 'broken');
      cpSync(path.join(linux, 'data'), data, { recursive: true, dereference: true });
      writeFileSync(path.join(data, 'shaders/FLight.glsl'), 'this is not GLSL\n');

      const native = await runLinuxGame(path.join(linux, 'atoll'), data);
      writeFileSync(path.join(dir, 'linux-out.txt'), native.out);
      writeFileSync(path.join(dir, 'linux-err.txt'), native.err);
      assert.equal(native.status, 247, `the Linux game ended with ${native.status}:\n${native.err}`);

      repackage(server.folder('Atoll site'), path.join(server.root, 'Atoll broken'), data, work);
      const g = await GamePage.open(engine(), server.url('Atoll broken'));
      let status, message;
      await playing(g, dir, async () => {
        status = await endStatus(g);
        message = await g.evaluate(() => document.getElementById('status').textContent);
      });
      // The program's own status, which the Linux shell sees as 247.
      assert.equal(status, '-9');
      assert.equal((Number(status) + 256) % 256, native.status);
      const web = (f) => readFileSync(path.join(dir, f), 'utf8');
      assert.equal(withoutDriverLines(web('out.txt')), withoutDriverLines(native.out));
      assert.equal(withoutDriverLines(web('err.txt')), withoutDriverLines(native.err));
      // The page says so, with the console's last line.
      const lastErr = native.err.trimEnd().split('\n').pop();
      assert.ok(message.includes('-9') && message.includes(lastErr), `#status says: ${message}`);
      expectCleanPage(g);
    } finally {
      rmSync(work, { recursive: true, force: true });
    }
  });

  test('the heavy replay draws the Linux game\'s reference frames', async (t) => {
    if (!existsSync(path.join(replay, 'heavy_frames_web.wasm'))) {
      t.skip(`no replay in ${replay} (the browser build's web-tests/)`);
      return;
    }
    const dir = artifactDir('chromium', 'HeavyFrames');
    const folder = path.join(server.root, 'Atoll replay');
    cpSync(server.folder('Atoll site'), folder, { recursive: true });
    cpSync(path.join(replay, 'heavy_frames_web.js'), path.join(folder, 'atoll.js'));
    cpSync(path.join(replay, 'heavy_frames_web.wasm'), path.join(folder, 'heavy_frames_web.wasm'));
    const g = await GamePage.open(engine(), server.url('Atoll replay'));
    const shares = {};
    await playing(g, dir, async () => {
      await g.evaluate(() => document.getElementById('canvas').scrollIntoView());
      for (const scene of SCENES) {
        const drawn = await waitFor(async () =>
          (await g.evaluate(() => window.Module.sceneDrawn)) === scene || (await g.ended()), 120);
        assert.ok(drawn && !(await g.ended()), `scene ${scene} never drawn:\n${await g.stream('err')}`);
        const picture = path.join(dir, `${scene}.png`);
        await g.canvasPicture(picture);
        const want = decodePng(readFileSync(path.join(repo, 'tests/fixtures/heavy_frames', `${scene}.png`)));
        shares[scene] = differingShare(want, decodePng(readFileSync(picture)), 0.03);
        await g.evaluate(() => { window.Module.sceneTaken = true; });
      }
      assert.equal(await endStatus(g), '0');
    });
    writeFileSync(path.join(dir, 'shares.json'), JSON.stringify(shares, null, 1));
    for (const scene of SCENES)
      assert.ok(shares[scene] <= 0.02,
        `${scene}: ${(shares[scene] * 100).toFixed(2)}% of the pixels differ from the Linux game's beyond 3%`);
    assert.deepEqual(g.problems, [], 'the page met problems');
  });
}

// The GL layer's cases that need a real context (tests/web/layer_web.cpp,
// built beside the replay), run as the page's program: each says on the
// console whether it passed.
function layerOnARealContext(engine) {
  test('the GL layer on a real context', async (t) => {
    if (!existsSync(path.join(replay, 'layer_web.wasm'))) {
      t.skip(`no layer_web in ${replay} (the browser build's web-tests/)`);
      return;
    }
    const dir = artifactDir('chromium', 'LayerWeb');
    const folder = path.join(server.root, 'Atoll layer');
    cpSync(server.folder('Atoll site'), folder, { recursive: true });
    cpSync(path.join(replay, 'layer_web.js'), path.join(folder, 'atoll.js'));
    cpSync(path.join(replay, 'layer_web.wasm'), path.join(folder, 'layer_web.wasm'));
    const g = await GamePage.open(engine(), server.url('Atoll layer'));
    let status;
    await playing(g, dir, async () => {
      status = await endStatus(g);
    });
    const out = readFileSync(path.join(dir, 'out.txt'), 'utf8');
    const failed = out.split('\n').filter((l) => l.includes(': FAILED'));
    assert.deepEqual(failed, [], out);
    assert.equal(status, '0', `${out}${readFileSync(path.join(dir, 'err.txt'), 'utf8')}`);
    assert.deepEqual(g.problems, [], 'the page met problems');
  });
}

// Runs the Linux game in `cwd` on SDL's dummy audio driver, on $DISPLAY or
// under xvfb-run; its status (as the shell sees it) and console.
function runLinuxGame(binary, cwd) {
  assert.ok(existsSync(binary), `no Linux game at ${binary}`);
  const env = { ...process.env, SDL_AUDIODRIVER: 'dummy' };
  const [cmd, args] = process.env.DISPLAY ? [binary, []] : ['xvfb-run', ['-a', binary]];
  return new Promise((resolve, reject) => {
    const p = spawn(cmd, args, { cwd, env, stdio: ['ignore', 'pipe', 'pipe'] });
    let out = '', err = '';
    p.stdout.on('data', (d) => { out += d; });
    p.stderr.on('data', (d) => { err += d; });
    const timer = setTimeout(() => p.kill('SIGKILL'), 120000);
    p.on('error', reject);
    p.on('close', (code, signal) => {
      clearTimeout(timer);
      resolve({ status: signal ? -1 : code, out, err });
    });
  });
}

// The JSON object that starts at text[start] ('{'), as a string.
function jsonObjectAt(text, start) {
  let depth = 0, inString = false;
  for (let i = start; i < text.length; ++i) {
    const c = text[i];
    if (inString) {
      if (c === '\\') ++i;
      else if (c === '"') inString = false;
    } else if (c === '"') inString = true;
    else if (c === '{' || c === '[') ++depth;
    else if (c === '}' || c === ']') {
      if (--depth === 0) return text.slice(start, i + 1);
    }
  }
  throw new Error('unterminated JSON object');
}

// The folders a package loader creates, as it names them.
const createdFolders = (js) =>
  [...js.matchAll(/FS_createPath['"]\]\(\s*"([^"]*)",\s*"([^"]*)"/g)].map((m) => `${m[1]}/${m[2]}`).sort();

// The site again, its atoll.data packaged by Emscripten's file packager from
// `data`: by the build's own script (cmake/web-pack-data.sh) where there is
// one, or else by the packager itself. A loader of the package alone is replaced by the new one; where the
// package's list of files (names and offsets) lies inside the program's own
// loader, only that list is replaced, which holds while the folders are the
// same.
function repackage(from, to, data, work) {
  cpSync(from, to, { recursive: true });
  // The build's own way, where it has one and the site is its kind: the
  // package's loader (atoll.data.js) beside atoll.data.
  const packData = path.join(repo, 'cmake/web-pack-data.sh');
  if (existsSync(packData) && existsSync(path.join(to, 'atoll.data.js'))) {
    execFileSync(packData, [data, to], { stdio: ['ignore', 'ignore', 'pipe'] });
    return;
  }
  const js = path.join(work, 'package.js');
  execFileSync('python3', [PACKAGER, path.join(to, 'atoll.data'), '--preload', `${data}@/`, '--use-preload-plugins', `--js-output=${js}`], {
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  const marker = 'loadPackage({';
  const fresh = readFileSync(js, 'utf8');
  const metadata = jsonObjectAt(fresh, fresh.lastIndexOf(marker) + marker.length - 1);
  let replaced = 0;
  for (const f of readdirSync(to)) {
    const file = path.join(to, f);
    if (f.endsWith('.metadata')) {
      writeFileSync(file, metadata);
      ++replaced;
    } else if (f.endsWith('.js')) {
      const text = readFileSync(file, 'utf8');
      const at = text.lastIndexOf(marker);
      if (at < 0 || !text.slice(at, at + 40).includes('"files"')) continue;
      ++replaced;
      if (!text.includes('callMain')) {
        writeFileSync(file, fresh);
        continue;
      }
      assert.deepEqual(createdFolders(text), createdFolders(fresh), `the folders ${f} creates differ from the broken data's`);
      const old = jsonObjectAt(text, at + marker.length - 1);
      writeFileSync(file, text.slice(0, at + marker.length - 1) + metadata + text.slice(at + marker.length - 1 + old.length));
    }
  }
  assert.equal(replaced, 1, `expected one list of packaged files in ${from}`);
}
