// What the browser end-to-end test and the web benchmark share: a site
// copied into a folder whose name holds a space and served by Python's
// http.server on 127.0.0.1; the three browser engines Debian ships, each
// behind one small driver (Chromium and Firefox ESR through puppeteer-core,
// WebKitGTK through its W3C WebDriver server); and a page wrapper that reads
// the page's console and state (the DOM the page and the tests agree on) and
// records every page error, failed request and request to another origin.
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { cpSync, existsSync, mkdtempSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { cropRgba, decodePng, encodePng } from './png.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));

// puppeteer-core lives in the cache tests/web/install.sh fills: its
// node_modules folder comes in ATOLL_NODE_MODULES, or the script is asked.
function loadPuppeteer() {
  const modules =
    process.env.ATOLL_NODE_MODULES ||
    execFileSync(path.join(here, 'install.sh'), { encoding: 'utf8', stdio: ['ignore', 'pipe', 'inherit'] }).trim();
  return createRequire(path.join(modules, 'noop.js'))('puppeteer-core');
}

// Deadlines mean a hang, never a verdict on speed; ATOLL_E2E_TIME_SCALE
// stretches them as it does the Linux test's.
export const timeScale = Math.max(1, Number(process.env.ATOLL_E2E_TIME_SCALE) || 1);
export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Polls `pred` (sync or async) every 100 ms until it is truthy or `seconds`
// (times the scale) have passed; returns its last value.
export async function waitFor(pred, seconds = 30) {
  const end = Date.now() + seconds * 1000 * timeScale;
  for (;;) {
    const v = await pred();
    if (v || Date.now() > end) return v;
    await sleep(100);
  }
}

// The number of lines of `text` that begin with `prefix`.
export const countLines = (text, prefix) => text.split('\n').filter((l) => l.startsWith(prefix)).length;

// Waits for the game's menu: the start-up's last console line. With
// `withoutShaders`, a GL that cannot run the water shader (the game says
// so and goes on) reaches the menu too.
export async function toMenu(g, { seconds = 120, withoutShaders = false } = {}) {
  const ready = await waitFor(async () => {
    const err = await g.stream('err');
    return err.includes('INFO: Loading Shaders... OK') || (withoutShaders && err.includes('Going without.')) ||
      (await g.ended());
  }, seconds);
  assert.ok(ready, `no menu; state ${JSON.stringify(await g.state())}; console:\n${await g.stream('err')}`);
  assert.ok(!(await g.ended()), `the program ended at start-up:\n${await g.stream('err')}`);
}

// Waits until the error stream holds `line` `times` times, the program
// still running.
export async function errLine(g, line, times = 1, after = '') {
  const seen = await waitFor(async () => countLines(await g.stream('err'), line) >= times || (await g.ended()));
  assert.ok(seen, `waiting for "${line}"${after}:\n${await g.stream('err')}`);
  assert.ok(!(await g.ended()), `the program ended:\n${await g.stream('err')}`);
}

// Presses `keys`, then waits until the error stream holds `line` `times`
// times: the game has then handled every key before it.
export async function keysUntil(g, keys, line, times = 1) {
  await g.press(...keys);
  await errLine(g, line, times, ` after ${keys}`);
}

// Waits for the page to say the program ended; its status as the page
// shows it.
export async function endStatus(g) {
  assert.ok(await waitFor(() => g.ended(), 60), `the program never ended: ${JSON.stringify(await g.state())}`);
  const state = await g.state();
  assert.equal(state.state, 'ended', `the page's state: ${JSON.stringify(state)}`);
  return state.exitStatus;
}

// A temporary folder whose name holds a space; `sites` (name -> source
// folder) are copied into it and it is served on 127.0.0.1 on a free port.
export class SiteServer {
  static async start(sites) {
    const s = new SiteServer();
    s.root = mkdtempSync(path.join(tmpdir(), 'atoll web '));
    for (const [name, from] of Object.entries(sites))
      cpSync(from, path.join(s.root, name), { recursive: true });
    s.proc = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', s.root], {
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    s.log = '';
    s.proc.stderr.on('data', (d) => { s.log += d; });
    const port = await new Promise((resolve, reject) => {
      let seen = '';
      s.proc.stdout.on('data', (d) => {
        seen += d;
        const m = /port (\d+)/.exec(seen);
        if (m) resolve(Number(m[1]));
      });
      s.proc.on('exit', (code) => reject(new Error(`http.server ended (${code}): ${s.log}`)));
    });
    s.origin = `http://127.0.0.1:${port}`;
    return s;
  }
  // The address of a site's page.
  url(name) {
    return `${this.origin}/${encodeURIComponent(name)}/index.html`;
  }
  folder(name) {
    return path.join(this.root, name);
  }
  stop() {
    this.proc.kill();
    rmSync(this.root, { recursive: true, force: true });
  }
}

// ------------------------------------------------------------- engines

export const CHROMIUM_ARGS = [
  '--headless=new',
  '--use-angle=swiftshader',
  '--enable-unsafe-swiftshader',
  '--no-sandbox',
  '--autoplay-policy=no-user-gesture-required',
];

// The page's layout room: the canvas and the console beside it fit whole.
const VIEWPORT = { width: 1280, height: 1024 };

// Headless Chromium with SwiftShader's WebGL (what the benchmark measures).
export async function launchBrowser() {
  const puppeteer = loadPuppeteer();
  return puppeteer.launch({
    executablePath: process.env.ATOLL_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: CHROMIUM_ARGS,
    defaultViewport: { ...VIEWPORT, deviceScaleFactor: 1 },
    protocolTimeout: 600000,
  });
}

// Firefox ESR over WebDriver BiDi. Headless, it offers no WebGL on a machine
// without a GPU; shown on the display ($DISPLAY, Xvfb in the tests), with
// WebGL forced on, it draws with Mesa.
async function launchFirefox() {
  needDisplay('Firefox');
  const puppeteer = loadPuppeteer();
  return puppeteer.launch({
    browser: 'firefox',
    executablePath: process.env.ATOLL_FIREFOX || '/usr/bin/firefox-esr',
    headless: false,
    defaultViewport: { ...VIEWPORT, deviceScaleFactor: 1 },
    extraPrefsFirefox: {
      'webgl.force-enabled': true,
      // Sound may start before the first key, as Chromium's flag allows.
      'media.autoplay.default': 0,
      'media.autoplay.blocking_policy': 0,
    },
    protocolTimeout: 600000,
  });
}

// Firefox and WebKitGTK draw WebGL only in a window on a display.
function needDisplay(browser) {
  if (!process.env.DISPLAY && !process.env.WAYLAND_DISPLAY)
    throw new Error(`${browser} needs a display for WebGL: run under xvfb-run (scripts/test web does)`);
}

// WebKitGTK's MiniBrowser, installed beside the WebKitGTK library in its
// multiarch folder.
function miniBrowser() {
  if (process.env.ATOLL_MINIBROWSER) return process.env.ATOLL_MINIBROWSER;
  for (const arch of existsSync('/usr/lib') ? readdirSync('/usr/lib') : []) {
    const p = path.join('/usr/lib', arch, 'webkit2gtk-4.1/MiniBrowser');
    if (existsSync(p)) return p;
  }
  throw new Error('no MiniBrowser in /usr/lib/*/webkit2gtk-4.1 (Debian: libwebkit2gtk-4.1-0)');
}

// The browser engines the tests play the page in, by name: how each starts
// and what the tests call it.
export const ENGINES = {
  chromium: { label: 'Chromium (Blink)', launch: async () => new PuppeteerEngine('chromium', await launchBrowser()) },
  firefox: { label: 'Firefox ESR (Gecko)', launch: async () => new PuppeteerEngine('firefox', await launchFirefox()) },
  webkit: { label: 'WebKitGTK (WebKit)', launch: () => WebKitEngine.start() },
};

// Starts the engine `name` (a key of ENGINES).
export async function launchEngine(name) {
  const e = ENGINES[name];
  if (!e) throw new Error(`no browser engine "${name}"; there are ${Object.keys(ENGINES).join(', ')}`);
  return e.launch();
}

// Each engine gives pages with one set of calls, in CSS pixels of the
// window's viewport:
//   goto(url)                 opens the page and waits for its load event
//   evaluate(fn, ...args)     runs fn in the page; its (awaited) result
//   press(key)                a key press: a character or a name in
//                             puppeteer's words (Enter, ArrowUp, ...)
//   mouseMove(x, y), mouseDown(button), mouseUp(button)
//                             the real pointer; button 'left' or 'right'
//   screenshot(rect)          a PNG of the viewport's rect, as shown
//   close()                   closes the page; then problems and requests
//                             hold what the page met and asked for
class PuppeteerEngine {
  constructor(name, browser) {
    this.name = name;
    this.browser = browser;
  }
  async newPage() {
    return new PuppeteerPage(await this.browser.newPage());
  }
  async close() {
    await this.browser.close();
  }
}

class PuppeteerPage {
  constructor(page) {
    this.page = page;
    this.problems = [];
    this.requests = [];
    page.on('pageerror', (e) => this.problems.push(`page error: ${e.message}`));
    page.on('requestfailed', (r) => {
      // A request the page itself drops when it is closed is no failure.
      if (!this.closing) this.problems.push(`request failed: ${r.url()} (${r.failure()?.errorText})`);
    });
    page.on('request', (r) => this.requests.push(r.url()));
    page.on('response', (r) => {
      if (r.status() >= 400) this.problems.push(`request answered ${r.status()}: ${r.url()}`);
    });
  }
  async goto(url) {
    await this.page.goto(url, { waitUntil: 'load' });
  }
  evaluate(fn, ...args) {
    return this.page.evaluate(fn, ...args);
  }
  press(key) {
    return this.page.keyboard.press(key);
  }
  mouseMove(x, y) {
    return this.page.mouse.move(x, y);
  }
  mouseDown(button) {
    return this.page.mouse.down({ button });
  }
  mouseUp(button) {
    return this.page.mouse.up({ button });
  }
  async screenshot(rect) {
    // The clip is in the document's coordinates.
    const scroll = await this.page.evaluate(() => [window.scrollX, window.scrollY]);
    // Within the window as it is: a picture beyond it would resize the
    // window, and the page would lay itself out again.
    return Buffer.from(await this.page.screenshot({
      type: 'png',
      captureBeyondViewport: false,
      clip: { x: rect.x + scroll[0], y: rect.y + scroll[1], width: rect.width, height: rect.height },
    }));
  }
  async close() {
    this.closing = true;
    await this.page.close();
  }
}

// A free TCP port on 127.0.0.1.
function freePort() {
  return new Promise((resolve, reject) => {
    const srv = createServer();
    srv.on('error', reject);
    srv.listen(0, '127.0.0.1', () => {
      const { port } = srv.address();
      srv.close(() => resolve(port));
    });
  });
}

// WebKitGTK through WebKitWebDriver, a W3C WebDriver server on 127.0.0.1
// that starts MiniBrowser in automation mode, spoken to in plain WebDriver
// requests. One session, one window: a page is that window's document.
class WebKitEngine {
  static async start() {
    needDisplay('WebKitGTK');
    const e = new WebKitEngine();
    e.name = 'webkit';
    const port = await freePort();
    e.base = `http://127.0.0.1:${port}`;
    e.log = '';
    e.proc = spawn(process.env.ATOLL_WEBKIT_DRIVER || 'WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'], {
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    e.proc.stdout.on('data', (d) => { e.log += d; });
    e.proc.stderr.on('data', (d) => { e.log += d; });
    let spawnError = null;
    e.proc.on('error', (err) => { spawnError = err; });
    const up = await waitFor(async () => {
      if (spawnError || e.proc.exitCode !== null) return true;
      try {
        return (await fetch(`${e.base}/status`)).ok;
      } catch {
        return false;
      }
    }, 30);
    if (!up || spawnError || e.proc.exitCode !== null) {
      e.proc.kill();
      throw new Error(`WebKitWebDriver did not start: ${spawnError?.message ?? e.log}`);
    }
    const session = await e.request('POST', '/session', {
      capabilities: {
        alwaysMatch: {
          'webkitgtk:browserOptions': { binary: miniBrowser(), args: ['--automation'] },
        },
      },
    });
    e.session = `/session/${session.sessionId}`;
    await e.command('POST', '/window/rect', { x: 0, y: 0, ...VIEWPORT });
    return e;
  }

  // A WebDriver request; its value, or an error with the server's message.
  async request(method, url, body) {
    const r = await fetch(this.base + url, {
      method,
      headers: { 'Content-Type': 'application/json; charset=utf-8' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const text = await r.text();
    let reply;
    try {
      reply = JSON.parse(text);
    } catch {
      throw new Error(`WebDriver ${method} ${url}: HTTP ${r.status}: ${text.slice(0, 200)}`);
    }
    const value = reply?.value;
    if (!r.ok || (value && typeof value === 'object' && 'error' in value))
      throw new Error(`WebDriver ${method} ${url}: ${value?.error}: ${value?.message}`);
    return value;
  }
  command(method, url, body) {
    return this.request(method, this.session + url, body);
  }

  async newPage() {
    if (this.pageOpen) throw new Error('WebKitGTK: one page at a time');
    this.pageOpen = true;
    return new WebDriverPage(this);
  }
  async close() {
    try {
      if (this.session) await this.request('DELETE', this.session);
    } finally {
      this.proc.kill();
    }
  }
}

// Puppeteer's key names as WebDriver's key codes.
const WEBDRIVER_KEYS = {
  Enter: '\uE007',
  Escape: '\uE00C',
  ArrowLeft: '\uE012',
  ArrowUp: '\uE013',
  ArrowRight: '\uE014',
  ArrowDown: '\uE015',
};
const WEBDRIVER_BUTTONS = { left: 0, middle: 1, right: 2 };

// What a WebDriver page records itself once its document has loaded: every
// uncaught error and rejection, whether or not the page handles it (classic
// WebDriver cannot listen from a page's first line; an error before the
// load event shows in the page's state instead).
function recordPageErrors() {
  const errors = (window.__atollPageErrors = []);
  const text = (e) => (e && e.message ? e.message : String(e));
  window.addEventListener('error', (e) => {
    // How the runtime ends a program (exit, the main loop's start), which
    // the page takes as the end, not a fault.
    if (e.error === 'unwind' || (e.error && e.error.name === 'ExitStatus')) return;
    errors.push(`page error: ${text(e.error ?? e.message)}`);
  });
  window.addEventListener('unhandledrejection', (e) => errors.push(`page error: ${text(e.reason)}`));
}

class WebDriverPage {
  constructor(engine) {
    this.engine = engine;
    this.problems = [];
    this.requests = [];
  }
  async goto(url) {
    await this.engine.command('POST', '/url', { url });
    await this.evaluate(recordPageErrors);
  }
  // Runs fn through WebDriver's asynchronous script, so that a promise
  // settles before its value comes back.
  async evaluate(fn, ...args) {
    const script = `const done = arguments[arguments.length - 1];
      Promise.resolve().then(() => (${fn}).apply(null, Array.prototype.slice.call(arguments, 0, -1)))
        .then((value) => done({ value }), (e) => done({ error: String(e && e.stack || e) }));`;
    const r = await this.engine.command('POST', '/execute/async', { script, args });
    if (r && 'error' in r) throw new Error(`in the page: ${r.error}`);
    return r?.value;
  }
  // One input source's actions: 'key' (the keyboard) or 'pointer' (the
  // mouse). The server keeps each source's pressed keys and buttons from
  // one request to the next.
  actions(type, actions) {
    const source = type === 'key' ? { type, id: 'keyboard' } : { type, id: 'mouse', parameters: { pointerType: 'mouse' } };
    return this.engine.command('POST', '/actions', { actions: [{ ...source, actions }] });
  }
  press(key) {
    const value = WEBDRIVER_KEYS[key] ?? key;
    return this.actions('key', [{ type: 'keyDown', value }, { type: 'keyUp', value }]);
  }
  // WebKit's pointer actions take the viewport's whole pixels.
  mouseMove(x, y) {
    return this.actions('pointer', [{ type: 'pointerMove', origin: 'viewport', x: Math.floor(x), y: Math.floor(y), duration: 0 }]);
  }
  mouseDown(button) {
    return this.actions('pointer', [{ type: 'pointerDown', button: WEBDRIVER_BUTTONS[button] }]);
  }
  mouseUp(button) {
    return this.actions('pointer', [{ type: 'pointerUp', button: WEBDRIVER_BUTTONS[button] }]);
  }
  // WebKitGTK takes an element's screenshot at a wrong offset: the
  // viewport's screenshot, cut at the rect, is what the window shows there.
  async screenshot(rect) {
    const scale = await this.evaluate(() => window.devicePixelRatio);
    const shot = decodePng(Buffer.from(await this.engine.command('GET', '/screenshot'), 'base64'));
    const [x, y] = [Math.round(rect.x * scale), Math.round(rect.y * scale)];
    return encodePng(cropRgba(shot, x, y, Math.round(rect.width * scale), Math.round(rect.height * scale)));
  }
  // What the page met and asked for are read before it goes: the
  // resources it fetched (resource timing) stand for its requests.
  async close() {
    try {
      const seen = await this.evaluate(() => ({
        errors: window.__atollPageErrors || [],
        requests: performance.getEntriesByType('resource').map((e) => e.name),
      }));
      this.problems.push(...seen.errors);
      this.requests.push(await this.engine.command('GET', '/url'), ...seen.requests);
      await this.engine.command('DELETE', '/actions');
      await this.engine.command('POST', '/url', { url: 'about:blank' });
    } finally {
      this.engine.pageOpen = false;
    }
  }
}
// One open page of the game and what it has shown.
export class GamePage {
  // Opens `url` in a new page of `browser`: an engine from launchEngine, or
  // a puppeteer Browser (Chromium from launchBrowser). `beforeLoad(page)`
  // runs first on the puppeteer page (evaluateOnNewDocument hooks).
  static async open(browser, url, { beforeLoad } = {}) {
    const engine = browser instanceof PuppeteerEngine || browser instanceof WebKitEngine
      ? browser : new PuppeteerEngine('chromium', browser);
    const g = new GamePage();
    g.engine = engine.name;
    g.origin = new URL(url).origin;
    g.driver = await engine.newPage();
    // The puppeteer page, where there is one (the benchmark's CDP calls).
    g.page = g.driver.page;
    if (beforeLoad) await beforeLoad(g.page);
    g.openedAt = Date.now();
    await g.driver.goto(url);
    return g;
  }

  // Every page error, failed request and request to another origin.
  get problems() {
    const outside = this.requests.filter((u) => !u.startsWith('data:') && !u.startsWith('blob:') &&
      !u.startsWith('about:') && new URL(u).origin !== this.origin);
    return [...this.driver.problems, ...outside.map((u) => `request outside the page's origin: ${u}`)];
  }
  get requests() {
    return this.driver.requests;
  }

  evaluate(fn, ...args) {
    return this.driver.evaluate(fn, ...args);
  }
  // Presses keys (puppeteer key names) one after another.
  async press(...keys) {
    for (const k of keys) await this.driver.press(k);
  }
  mouseDown(button) {
    return this.driver.mouseDown(button);
  }
  mouseUp(button) {
    return this.driver.mouseUp(button);
  }

  // The console lines the page shows: [{stream: 'out'|'err', text}].
  async console() {
    return this.evaluate(() => [...document.querySelectorAll('#console > *')].map((e) =>
      ({ stream: e.classList.contains('err') ? 'err' : 'out', text: e.textContent })));
  }
  // Standard output or error as the Linux game's files hold it: each line
  // with its line end.
  async stream(which) {
    return (await this.console()).filter((l) => l.stream === which).map((l) => l.text + '\n').join('');
  }
  async state() {
    return this.evaluate(() => ({ ...document.body.dataset }));
  }
  // Whether the program is over: ended, crashed, or never started (no WebGL).
  async ended() {
    const s = (await this.state()).state;
    return s !== undefined && s !== 'loading' && s !== 'running';
  }

  // The canvas's box in the viewport (CSS pixels) and its drawing size.
  async canvasBox() {
    return this.evaluate(() => {
      const c = document.getElementById('canvas');
      const r = c.getBoundingClientRect();
      return { x: r.left, y: r.top, width: r.width, height: r.height, w: c.width, h: c.height };
    });
  }
  // Moves the real mouse pointer to the canvas point (x, y) in canvas
  // pixels (the window coordinates the game sees). The page scales the
  // canvas to the window, and Firefox and WebKit place the pointer on whole
  // CSS pixels: where a canvas pixel is one CSS pixel or larger, the first
  // whole CSS pixel inside it is taken, which lies in it whichever way an
  // engine rounds; a smaller one is aimed at its centre.
  async pointerTo(x, y) {
    const b = await this.canvasBox();
    const at = (from, size, pixels, i) => {
      const scale = size / pixels;
      return scale >= 1 ? Math.ceil(from + i * scale) : from + (i + 0.5) * scale;
    };
    await this.driver.mouseMove(at(b.x, b.width, b.w, x), at(b.y, b.height, b.h, y));
  }
  // A PNG of the canvas alone at its drawing size, pixel for pixel, written
  // to `file`: the page scales the canvas to the window, and is asked to
  // show it at 1:1 while the picture is taken.
  async canvasPicture(file) {
    const shown = await this.evaluate(async () => {
      const c = document.getElementById('canvas');
      const s = c.parentElement.style;
      const was = [s.getPropertyValue('--canvas-width'), s.getPropertyValue('--canvas-height')];
      s.setProperty('--canvas-width', `${c.width}px`);
      s.setProperty('--canvas-height', `${c.height}px`);
      // Until the new size is on screen, a picture shows the old one.
      await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
      return was;
    });
    try {
      const png = await this.driver.screenshot(await this.canvasBox());
      writeFileSync(file, png);
      return png;
    } finally {
      await this.evaluate(([w, h]) => {
        const s = document.getElementById('canvas').parentElement.style;
        s.setProperty('--canvas-width', w);
        s.setProperty('--canvas-height', h);
      }, shown);
    }
  }
  async close() {
    await this.driver.close();
  }
}
