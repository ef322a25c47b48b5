// What the browser end-to-end test and the web benchmark share: a site
// copied into a folder whose name holds a space and served by Python's
// http.server on 127.0.0.1, headless Chromium (SwiftShader's WebGL) driven by
// puppeteer-core, and a page wrapper that reads the page's console and state
// (the DOM the page and the tests agree on) and records every page error,
// failed request and request to another origin.
import { execFileSync, spawn } from 'node:child_process';
import { cpSync, mkdtempSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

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

export const CHROMIUM_ARGS = [
  '--headless=new',
  '--use-angle=swiftshader',
  '--enable-unsafe-swiftshader',
  '--no-sandbox',
  '--autoplay-policy=no-user-gesture-required',
];

export async function launchBrowser() {
  const puppeteer = loadPuppeteer();
  return puppeteer.launch({
    executablePath: process.env.ATOLL_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: CHROMIUM_ARGS,
    defaultViewport: { width: 1280, height: 1024, deviceScaleFactor: 1 },
    protocolTimeout: 600000,
  });
}

// One open page of the game and what it has shown.
export class GamePage {
  // Opens `url` in a new tab of `browser`. `beforeLoad(page)` runs first
  // (evaluateOnNewDocument hooks).
  static async open(browser, url, { beforeLoad } = {}) {
    const g = new GamePage();
    g.origin = new URL(url).origin;
    g.page = await browser.newPage();
    g.problems = [];
    g.requests = [];
    const page = g.page;
    page.on('pageerror', (e) => g.problems.push(`page error: ${e.message}`));
    page.on('requestfailed', (r) => {
      // A request the page itself drops when it is closed is no failure.
      if (!g.closing) g.problems.push(`request failed: ${r.url()} (${r.failure()?.errorText})`);
    });
    page.on('request', (r) => {
      const u = r.url();
      g.requests.push(u);
      if (!u.startsWith('data:') && !u.startsWith('blob:') && new URL(u).origin !== g.origin)
        g.problems.push(`request outside the page's origin: ${u}`);
    });
    page.on('response', (r) => {
      if (r.status() >= 400) g.problems.push(`request answered ${r.status()}: ${r.url()}`);
    });
    if (beforeLoad) await beforeLoad(page);
    g.openedAt = Date.now();
    await page.goto(url, { waitUntil: 'load' });
    return g;
  }

  // The console lines the page shows: [{stream: 'out'|'err', text}].
  async console() {
    return this.page.$$eval('#console > *', (els) =>
      els.map((e) => ({ stream: e.classList.contains('err') ? 'err' : 'out', text: e.textContent })));
  }
  // Standard output or error as the Linux game's files hold it: each line
  // with its line end.
  async stream(which) {
    return (await this.console()).filter((l) => l.stream === which).map((l) => l.text + '\n').join('');
  }
  async state() {
    return this.page.evaluate(() => ({ ...document.body.dataset }));
  }
  // Whether the program is over: ended, crashed, or never started (no WebGL).
  async ended() {
    const s = (await this.state()).state;
    return s !== undefined && s !== 'loading' && s !== 'running';
  }

  // The canvas's bounding box on the page.
  async canvasBox() {
    return this.page.$eval('#canvas', (c) => {
      const r = c.getBoundingClientRect();
      return { x: r.left, y: r.top, width: r.width, height: r.height, w: c.width, h: c.height };
    });
  }
  // Moves the real mouse pointer to the canvas point (x, y) in canvas
  // pixels (the window coordinates the game sees). The page scales the
  // canvas, and a mouse event lands on a whole CSS pixel: the first one
  // inside the canvas pixel, which holds one where the canvas is shown at
  // least at its drawing size.
  async pointerTo(x, y) {
    const b = await this.canvasBox();
    const at = (start, shown, drawn, v) => Math.ceil(start + (v * shown) / drawn) + 0.25;
    await this.page.mouse.move(at(b.x, b.width, b.w, x), at(b.y, b.height, b.h, y));
  }
  // A PNG of the canvas alone at its drawing size, pixel for pixel: the
  // page scales the canvas to the window, and is asked to show it at 1:1
  // while the picture is taken.
  async canvasPicture(file) {
    const canvas = await this.page.$('#canvas');
    const shown = await canvas.evaluate(async (c) => {
      const s = c.parentElement.style;
      const was = [s.getPropertyValue('--canvas-width'), s.getPropertyValue('--canvas-height')];
      s.setProperty('--canvas-width', `${c.width}px`);
      s.setProperty('--canvas-height', `${c.height}px`);
      // Until the new size is on screen, a picture shows the old one.
      await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
      return was;
    });
    try {
      // Within the window as it is: a picture beyond it would resize the
      // window, and the page would lay itself out again.
      return await canvas.screenshot({ path: file, type: 'png', captureBeyondViewport: false });
    } finally {
      await canvas.evaluate((c, [w, h]) => {
        c.parentElement.style.setProperty('--canvas-width', w);
        c.parentElement.style.setProperty('--canvas-height', h);
      }, shown);
    }
  }
  async close() {
    this.closing = true;
    await this.page.close();
  }
}
