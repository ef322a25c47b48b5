// The browser page around the game, in headless Chromium: the canvas fitted
// to any window, play by touch on an emulated phone, the page installed and
// played offline by its service worker, and a broken upload named to the
// player. The site is served from 127.0.0.1, where service workers run.
//
// Usage: ATOLL_WEB_SITE=DIR node --test tests/web/page.mjs
//   ATOLL_WEB_SITE        the site: the unpacked release zip (its
//                         release.json is what the service worker keeps)
//   ATOLL_NODE_MODULES    puppeteer-core's node_modules (default: what
//                         tests/web/install.sh prints)
//   ATOLL_E2E_ARTIFACTS   where the pictures it compares go (default
//                         build-web/e2e)
//   ATOLL_E2E_TIME_SCALE  stretches every deadline
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { appendFileSync, cpSync, existsSync, mkdirSync, readFileSync, rmSync, statSync, truncateSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import {
  GamePage, SiteServer, countLines, endStatus, errLine, keysUntil, launchBrowser, sleep, toMenu, waitFor,
} from './harness.mjs';
import { decodePng, differingShare, pixelAt } from './png.mjs';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const site = process.env.ATOLL_WEB_SITE;
const artifacts = path.resolve(process.env.ATOLL_E2E_ARTIFACTS || path.join(repo, 'build-web/e2e'), 'page');
const RELEASE_LIST = path.join(repo, 'packaging/web-release.sh');

// A phone held sideways: 915 x 412 CSS pixels at 2.625 device pixels each.
const PHONE = { width: 915, height: 412, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true, isLandscape: true };
const PHONE_AGENT =
  'Mozilla/5.0 (Linux; Android 14; Pixel 7) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/156.0.0.0 Mobile Safari/537.36';

let browser;
before(async () => {
  assert.ok(site && existsSync(path.join(site, 'index.html')), 'no site: set ATOLL_WEB_SITE to the unpacked release zip');
  assert.ok(existsSync(path.join(site, 'release.json')), `no release.json in ${site}: use the release zip's site`);
  mkdirSync(artifacts, { recursive: true });
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
});

// The boxes of the page's parts as the window shows them, and whether the
// page scrolls.
function boxes(page) {
  return page.evaluate(() => {
    const box = (sel) => {
      const e = document.querySelector(sel);
      if (!e || getComputedStyle(e).display === 'none') return null;
      const r = e.getBoundingClientRect();
      return r.width > 0 && r.height > 0 ? { x: r.left, y: r.top, w: r.width, h: r.height } : null;
    };
    const root = document.scrollingElement;
    return {
      view: { w: innerWidth, h: innerHeight },
      scrolls: root.scrollWidth > innerWidth || root.scrollHeight > innerHeight,
      canvas: box('#canvas'),
      pane: box('#console-pane'),
      consoleButton: box('#console-button'),
      menuPad: box('#menu-pad'),
      playPad: box('#play-pad'),
    };
  });
}

// Waits for the page to lay itself out for a new window size (on the resize
// event, when it comes).
async function laidOutFor(g, width, height) {
  const done = await waitFor(async () => (await g.state()).layout === `${width}x${height}`, 10);
  assert.ok(done, `never laid out for ${width}x${height}: ${JSON.stringify(await g.state())}`);
}

const inside = (b, view) => b.x >= 0 && b.y >= 0 && b.x + b.w <= view.w + 0.5 && b.y + b.h <= view.h + 0.5;
const overlap = (a, b) => a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
const isFourThree = (b) => Math.abs(b.w / b.h - 4 / 3) < 0.005;

// The canvas as the window shows it (scaled), and a reader of its colours at
// a game point.
async function shownCanvas(g, file) {
  const b = await g.canvasBox();
  await g.page.screenshot({ path: file, clip: { x: b.x, y: b.y, width: b.width, height: b.height }, captureBeyondViewport: false });
  const img = decodePng(readFileSync(file));
  return {
    img,
    at: (x, y) => pixelAt(img, Math.floor(((x + 0.5) * img.width) / 800), Math.floor(((y + 0.5) * img.height) / 600)),
  };
}
const near = (rgb, want, tolerance = 40) => rgb.every((v, i) => Math.abs(v - want[i]) <= tolerance);

// The share of pixels whose colour moved more than 3% between two
// pictures of one size (the sand under the hero differs only a little from
// place to place).
const changedShare = (a, b) => differingShare(a, b, 0.03);

describe('the page on every screen', () => {
  let server;
  before(async () => {
    server = await SiteServer.start({ 'Atoll site': site });
  });
  after(() => server?.stop());

  // The canvas at its drawing size once two pictures in a row agree (the
  // menu's first frames may come late).
  async function steadyPicture(g, file) {
    let last = null;
    for (let tries = 0; tries < 20; ++tries) {
      const img = decodePng(await g.canvasPicture(file));
      if (last && differingShare(last, img, 0) === 0) break;
      last = img;
      await sleep(250); // between pictures, not a verdict
    }
    return last;
  }

  test('the canvas shows whole at 4:3 in any window, the console beside it or folded', async () => {
    const g = await GamePage.open(browser, server.url('Atoll site'), { beforeLoad: (p) => p.setViewport({ width: 1920, height: 1080 }) });
    await toMenu(g);
    const atFirst = await steadyPicture(g, path.join(artifacts, 'menu-1920-first.png'));
    // [width, height, console beside?]: the smallest and largest windows,
    // a laptop, a phone-sized window (its console costs the canvas nothing
    // beside it), and ones where the console would cost the canvas its
    // room (folded) or leaves it over 800 pixels wide (beside).
    const windows = [
      [1920, 1080, true], [640, 360, false], [3840, 2160, true], [1366, 768, true],
      [915, 412, true], [1024, 768, false], [1280, 1024, true],
    ];
    for (const [width, height, beside] of windows) {
      await g.page.setViewport({ width, height });
      await laidOutFor(g, width, height);
      const b = await boxes(g.page);
      const where = `${width}x${height}: ${JSON.stringify(b)}`;
      assert.ok(!b.scrolls, `the page scrolls at ${where}`);
      assert.ok(b.canvas && inside(b.canvas, b.view), `the canvas is cut at ${where}`);
      assert.ok(isFourThree(b.canvas), `the canvas is not 4:3 at ${where}`);
      // The largest size: a side of the canvas meets the room it has.
      assert.ok(b.canvas.w >= Math.min(width - 40, ((height - 100) * 4) / 3) * (beside ? 0.6 : 0.95), `the canvas is small at ${where}`);
      if (width >= 1920) assert.ok(b.canvas.w > 800 && b.canvas.h > 600, `no larger than 800x600 at ${where}`);
      if (height <= 412) assert.ok(b.canvas.w < 800, `not smaller than 800x600 at ${where}`);
      if (beside) {
        assert.ok(b.pane && inside(b.pane, b.view) && !overlap(b.pane, b.canvas), `the console is not beside the canvas at ${where}`);
        assert.equal(b.consoleButton, null, `a Console button while the console is beside the canvas at ${where}`);
      } else {
        assert.equal(b.pane, null, `the folded console shows at ${where}`);
        assert.ok(b.consoleButton && inside(b.consoleButton, b.view) && !overlap(b.consoleButton, b.canvas), `no Console button at ${where}`);
      }
    }
    // Folded, the button opens the console over the canvas and closes it.
    await g.page.setViewport({ width: 640, height: 360 });
    await laidOutFor(g, 640, 360);
    const button = await g.page.$('aria/Console[role="button"]');
    assert.ok(button, 'no button named "Console"');
    await button.click();
    let b = await boxes(g.page);
    assert.ok(b.pane && overlap(b.pane, b.canvas) && inside(b.pane, b.view), `the opened console: ${JSON.stringify(b)}`);
    assert.equal(await button.evaluate((e) => e.getAttribute('aria-expanded')), 'true');
    assert.ok((await g.page.$eval('#console', (e) => e.textContent)).includes('INFO: Loading Shaders... OK'));
    await button.click();
    b = await boxes(g.page);
    assert.equal(b.pane, null, 'the console stays open');
    await g.page.setViewport({ width: 1920, height: 1080 });
    // Every size drew the same game: the menu is as it was at first.
    const atLast = await steadyPicture(g, path.join(artifacts, 'menu-1920.png'));
    const changed = differingShare(atFirst, atLast, 0.03);
    assert.ok(changed < 0.001, `the menu changed with the window's size: ${(changed * 100).toFixed(2)}% of its pixels`);
    assert.ok(!(await g.ended()), await g.stream('err'));
    await g.close();
    assert.deepEqual(g.problems, []);
  });

  test('the pointer maps to the game\'s 800x600 at every size', async () => {
    const g = await GamePage.open(browser, server.url('Atoll site'), { beforeLoad: (p) => p.setViewport({ width: 1920, height: 1080 }) });
    await toMenu(g);
    for (let i = 0; i < 6; ++i) await g.page.keyboard.press('Enter'); // new game, five abilities
    await errLine(g, 'INFO: init ai.. ');
    // [window, game point]: larger and smaller than the drawing size, and
    // points off both diagonals.
    const cases = [
      [[1920, 1080], [500, 200]], [[1920, 1080], [799, 599]], [[640, 360], [13, 587]],
      [[640, 360], [781, 9]], [[3840, 2160], [0, 0]], [[915, 412], [400, 300]],
    ];
    let n = 0;
    for (const [[width, height], [x, y]] of cases) {
      await g.page.setViewport({ width, height });
      await laidOutFor(g, width, height);
      await g.pointerTo(x, y);
      await g.page.keyboard.press('r');
      ++n;
      assert.ok(await waitFor(async () => countLines(await g.stream('out'), 'coordinates: ') >= n), await g.stream('out'));
      const lines = (await g.stream('out')).split('\n').filter((l) => l.startsWith('coordinates: '));
      const [gx, gy] = lines[n - 1].slice('coordinates: '.length).split(', ').map(Number);
      // Where a CSS pixel holds more than one game pixel, the mouse (at
      // whole CSS pixels) reaches the game's pixels within one CSS pixel.
      const { w } = await g.canvasBox().then((b) => ({ w: b.width }));
      const slack = w >= 800 ? 0 : Math.ceil(800 / w);
      assert.ok(Math.abs(gx - x) <= slack && Math.abs(gy - y) <= slack,
        `the pointer at (${x}, ${y}) in ${width}x${height} gave ${lines[n - 1]}`);
    }
    await g.page.keyboard.press('q');
    assert.equal(await endStatus(g), '0');
    await g.close();
    assert.deepEqual(g.problems, []);
  });
});

test('the page plays inside a hosting site\'s sandboxed frame', async () => {
  const server = await SiteServer.start({ 'Atoll site': site });
  try {
    // A hosting site's page around the game, as game sites frame it.
    writeFileSync(path.join(server.root, 'host.html'),
      '<!doctype html><title>host</title><iframe sandbox="allow-scripts allow-same-origin" ' +
      'src="Atoll%20site/index.html" width="960" height="600"></iframe>');
    const page = await browser.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    await page.goto(`${server.origin}/host.html`, { waitUntil: 'load' });
    const frame = page.frames().find((f) => f.url().endsWith('/index.html'));
    assert.ok(frame, 'no game frame');
    const menu = await waitFor(() => frame.evaluate(() => document.getElementById('console').textContent.includes('INFO: Loading Shaders... OK')), 120);
    const state = await frame.evaluate(() => ({ ...document.body.dataset }));
    assert.ok(menu && state.state === 'running', JSON.stringify(state));
    const box = await frame.$eval('#canvas', (c) => {
      const r = c.getBoundingClientRect();
      return { x: r.left, y: r.top, w: r.width, h: r.height, vw: innerWidth, vh: innerHeight };
    });
    assert.ok(box.x >= 0 && box.y >= 0 && box.x + box.w <= box.vw && box.y + box.h <= box.vh && isFourThree(box), JSON.stringify(box));
    await page.close();
    assert.deepEqual(errors, []);
  } finally {
    server.stop();
  }
});

describe('play by touch on a phone', () => {
  let server;
  before(async () => {
    server = await SiteServer.start({ 'Atoll site': site });
  });
  after(() => server?.stop());

  // A finger held at a client point, through the browser's own touch input.
  async function fingerDown(g, x, y) {
    g.cdp = g.cdp || (await g.page.createCDPSession());
    await g.cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y, id: 1 }] });
  }
  async function fingerMove(g, x, y) {
    await g.cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x, y, id: 1 }] });
  }
  async function fingerUp(g) {
    await g.cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  }
  // The client point of a game point.
  async function clientPoint(g, x, y) {
    const b = await g.canvasBox();
    return [b.x + ((x + 0.5) * b.width) / b.w, b.y + ((y + 0.5) * b.height) / b.h];
  }
  async function button(g, name) {
    const handle = await g.page.$(`aria/${name}[role="button"]`);
    assert.ok(handle, `no button named "${name}"`);
    return handle;
  }
  async function tap(g, name) {
    await (await button(g, name)).tap();
  }
  // What the game's GLUT holds: its pointer and buttons.
  const gameInput = (g) => g.page.evaluate(() => ({ x: Math.floor(Browser.mouseX), y: Math.floor(Browser.mouseY), buttons: GLUT.buttons }));
  // The game's pointer is at (x, y) with `buttons` held; a finger lands
  // within a game pixel or two where the canvas is shown smaller than its
  // drawing size.
  async function expectInput(g, x, y, buttons, why) {
    const got = await gameInput(g);
    assert.ok(Math.abs(got.x - x) <= 2 && Math.abs(got.y - y) <= 2 && got.buttons === buttons,
      `${why}: the game has the pointer at (${got.x}, ${got.y}) with buttons ${got.buttons}, not (${x}, ${y}) with ${buttons}`);
    return got;
  }

  // The start-up and ability choice by keys, on a desktop window: what the
  // buttons must give.
  async function chosenByKeys() {
    const g = await GamePage.open(browser, server.url('Atoll site'));
    await toMenu(g);
    await g.page.keyboard.press('Enter');
    await g.page.keyboard.press('Enter');
    await errLine(g, 'choose attack 0');
    for (let i = 1; i < 5; ++i) {
      await g.page.keyboard.press('ArrowUp');
      await errLine(g, `indexa = ${i}`);
      await g.page.keyboard.press('Enter');
      await errLine(g, `choose attack ${i}`);
    }
    await errLine(g, 'INFO: init ai.. ');
    const lines = await g.console();
    await g.close();
    return lines;
  }

  test('a phone held sideways plays by touch alone', async () => {
    const byKeys = await chosenByKeys();
    const g = await GamePage.open(browser, server.url('Atoll site'), {
      beforeLoad: (p) => p.emulate({ viewport: PHONE, userAgent: PHONE_AGENT }),
    });
    await toMenu(g);
    const layout = await boxes(g.page);
    assert.ok(!layout.scrolls && inside(layout.canvas, layout.view) && isFourThree(layout.canvas), JSON.stringify(layout));
    for (const pad of [layout.menuPad, layout.playPad]) {
      assert.ok(pad && inside(pad, layout.view) && !overlap(pad, layout.canvas), `the touch controls: ${JSON.stringify(layout)}`);
    }
    const names = ['Up', 'Down', 'OK', 'Back', 'Slot 1', 'Slot 2', 'Slot 3', 'Slot 4', 'Slot 5', 'Beam', 'Quit', 'Console'];
    for (const name of names) {
      const box = await (await button(g, name)).boundingBox();
      assert.ok(box && box.width >= 44 && box.height >= 36 && !overlap({ x: box.x, y: box.y, w: box.width, h: box.height }, layout.canvas),
        `"${name}" at ${JSON.stringify(box)}`);
    }
    assert.notEqual((await g.state()).sound, 'allowed');

    // New game and five abilities: OK, OK, then Up and OK four times.
    await tap(g, 'OK');
    assert.equal((await g.state()).sound, 'allowed', 'the first touch did not start the sound');
    await tap(g, 'OK');
    await errLine(g, 'choose attack 0');
    for (let i = 1; i < 5; ++i) {
      await tap(g, 'Up');
      await errLine(g, `indexa = ${i}`);
      await tap(g, 'OK');
      await errLine(g, `choose attack ${i}`);
    }
    await errLine(g, 'INFO: init ai.. ');
    assert.deepEqual(await g.console(), byKeys, 'the buttons gave other console lines than the keys');
    const pointerAtStart = await gameInput(g);

    // A finger held above the hero: the pointer goes there with the right
    // button held, and the view scrolls as the hero walks.
    const still = [];
    for (let i = 0; i < 2; ++i) {
      still.push((await shownCanvas(g, path.join(artifacts, `phone-still-${i}.png`))).img);
      if (i === 0) await sleep(1500); // the same time as the walk below
    }
    const idle = changedShare(still[0], still[1]);
    const [fx, fy] = await clientPoint(g, 400, 150);
    await fingerDown(g, fx, fy);
    await sleep(200);
    await expectInput(g, 400, 150, 4, 'a finger held on the canvas');
    await sleep(1300);
    const walked = (await shownCanvas(g, path.join(artifacts, 'phone-walked.png'))).img;
    const moved = changedShare(still[1], walked);
    // The finger moves; the pointer follows it.
    const [mx, my] = await clientPoint(g, 300, 140);
    await fingerMove(g, mx, my);
    await sleep(200);
    const aim = await expectInput(g, 300, 140, 4, 'the finger moved');
    await fingerUp(g);
    await sleep(200);
    assert.deepEqual(await gameInput(g), { ...aim, buttons: 0 }, 'lifting the finger moved the pointer or kept the button');
    assert.ok(moved > 0.1 && moved > 5 * idle, `the view did not scroll: ${(moved * 100).toFixed(1)}% of the pixels changed, ${(idle * 100).toFixed(1)}% standing still`);
    assert.notDeepEqual({ ...pointerAtStart, buttons: 0 }, { ...aim, buttons: 0 });

    // The five slots fire at the pointer: the energy bar (200 pixels tall
    // when full, at the right edge) shows black 150 pixels above the bottom.
    const fullBar = (await shownCanvas(g, path.join(artifacts, 'phone-full.png'))).at(760, 450);
    assert.ok(!near(fullBar, [0, 0, 0]), `the energy bar is empty before the slots: ${fullBar}`);
    for (let i = 1; i <= 5; ++i) await tap(g, `Slot ${i}`);
    const drained = await waitFor(async () => near((await shownCanvas(g, path.join(artifacts, 'phone-energy.png'))).at(760, 450), [0, 0, 0]));
    assert.ok(drained, 'the energy bar never showed what the slots cost');
    assert.deepEqual(await gameInput(g), { ...aim, buttons: 0 }, 'the buttons moved the game\'s pointer');

    // Beam: the left button while the finger stays on it, at the pointer.
    const beam = await (await button(g, 'Beam')).boundingBox();
    await fingerDown(g, beam.x + beam.width / 2, beam.y + beam.height / 2);
    await sleep(300);
    // (The beam itself shows only while the pointer moves with the button
    // held, or for five ticks after the press: the game's buttons say more.)
    assert.deepEqual(await gameInput(g), { ...aim, buttons: 1 }, 'Beam does not hold the left button at the pointer');
    await fingerUp(g);
    await sleep(200);
    assert.deepEqual(await gameInput(g), { ...aim, buttons: 0 }, 'Beam is not released');

    await tap(g, 'Quit');
    assert.equal(await endStatus(g), '0', await g.stream('err'));
    await g.close();
    assert.deepEqual(g.problems, []);
  });

  // Each button, tapped on its own, must press its own key once: the key
  // event the page hands the game's GLUT (its name and the legacy code GLUT
  // reads), and what the game then does with it where the game shows it: a
  // console line, the start of the game, the energy its slot's ability
  // costs, the end of the program.
  test('each touch button presses its own key', async (t) => {
    const g = await GamePage.open(browser, server.url('Atoll site'), {
      beforeLoad: async (p) => {
        await p.emulate({ viewport: PHONE, userAgent: PHONE_AGENT });
        // The key events the page makes (the test's own keys are trusted),
        // and the energy the HUD shows before the game takes each key and
        // a few frames after, read in the page: the energy comes back 5 a
        // second, and a picture taken from outside may come seconds later.
        await p.evaluateOnNewDocument(() => {
          window.__pageKeys = [];
          // The energy bar's blue pixels in the column x = 760 of the
          // canvas, one a unit of energy (the bar is 200 pixels tall when
          // full and slides down out of the window as it empties); 0 for a
          // frame the game has not drawn (its buffer is cleared once shown).
          const column = document.createElement('canvas');
          column.width = 1;
          column.height = 220;
          const energy = () => {
            const canvas = document.getElementById('canvas');
            if (!canvas || canvas.width !== 800) return 0;
            const c = column.getContext('2d', { willReadFrequently: true });
            c.clearRect(0, 0, 1, 220);
            c.drawImage(canvas, 760, 380, 1, 220, 0, 0, 1, 220);
            const px = c.getImageData(0, 0, 1, 220).data;
            let n = 0;
            for (let o = 0; o < px.length; o += 4) if (px[o] < 40 && px[o + 1] < 40 && Math.abs(px[o + 2] - 128) < 40) ++n;
            return n;
          };
          // The energy of the last frame the game drew: read after each
          // animation frame callback, the game's drawing among them, while
          // the frame is still in the canvas.
          let shown = null;
          const frame = window.requestAnimationFrame.bind(window);
          window.requestAnimationFrame = (callback) => frame((t) => {
            try {
              callback(t);
            } finally {
              const n = energy();
              if (n > 0) shown = n;
            }
          });
          for (const type of ['keydown', 'keypress', 'keyup']) {
            window.addEventListener(type, (e) => {
              if (e.isTrusted) return;
              window.__pageKeys.push(`${e.type} ${e.key} ${e.keyCode}`);
              if (type !== 'keydown') return;
              const before = shown;
              window.__spent = null;
              setTimeout(() => {
                shown = null;
                const after = () => {
                  if (shown === null) frame(after);
                  else window.__spent = { before, after: shown };
                };
                after();
              }, 150);
            }, true);
          }
        });
      },
    });
    async function pressesKey(name, key, code) {
      await g.evaluate(() => { window.__pageKeys = []; });
      await tap(g, name);
      await waitFor(() => g.evaluate(() => window.__pageKeys.length >= 2), 5);
      await sleep(100); // a second press would come at once, not a verdict
      assert.deepEqual(await g.evaluate(() => window.__pageKeys), [`keydown ${key} ${code}`, `keyup ${key} ${code}`],
        `"${name}" did not press ${key} (code ${code}) once`);
    }
    // Presses `keys` until `line` shows once more than it does now.
    async function untilAnother(keys, line) {
      await keysUntil(g, keys, line, countLines(await g.stream('err'), line) + 1);
    }
    try {
      await toMenu(g);
      await g.page.keyboard.press('Enter'); // new game: the ability menu
      await t.test('Up presses ArrowUp', async () => {
        await pressesKey('Up', 'ArrowUp', 38);
        await errLine(g, 'indexa = 1');
      });
      await t.test('Down presses ArrowDown', async () => {
        await pressesKey('Down', 'ArrowDown', 40);
        await errLine(g, 'indexa = 0');
      });
      await t.test('OK presses Enter', async () => {
        await pressesKey('OK', 'Enter', 13);
        await errLine(g, 'choose attack 0');
      });
      // The abilities, by keys: the five slots each hold one whose cost
      // tells it from its neighbours'.
      const slots = [
        // [button, key, code, attack, what, energy it costs]
        ['Slot 1', 'a', 65, 4, 'smite', 50],
        ['Slot 2', 's', 83, 2, 'a crate', 25],
        ['Slot 3', 'd', 68, 0, 'a fireball', 10],
        ['Slot 4', 'f', 70, 4, 'smite', 50],
        ['Slot 5', 'g', 71, 2, 'a crate', 25],
      ];
      await t.test('Back presses ArrowLeft', async () => {
        await pressesKey('Back', 'ArrowLeft', 37);
        // The choice taken back, five more start the game: without it, the
        // game would start at the fourth and take the last keys itself.
        let cursor = 0;
        for (const [, , , attack] of slots) {
          while (cursor !== attack) {
            cursor = (cursor + 4) % 5;
            await untilAnother(['ArrowDown'], `indexa = ${cursor}`);
          }
          await untilAnother(['Enter'], `choose attack ${attack}`);
        }
        await errLine(g, 'INFO: init ai.. ');
      });

      // The pointer on the ground ahead, where a crate and smite land.
      const [fx, fy] = await clientPoint(g, 400, 150);
      await fingerDown(g, fx, fy);
      await sleep(200);
      await fingerUp(g);
      for (const [name, key, code, , what, cost] of slots) {
        await t.test(`${name} presses ${key}`, async () => {
          await pressesKey(name, key, code);
          const shown = await waitFor(() => g.evaluate(() => window.__spent), 5);
          assert.ok(shown, `no frame drawn after ${name}: ${JSON.stringify(await g.state())}`);
          const spent = shown.before - shown.after;
          // A tick of the energy between the two readings takes 5 off.
          assert.ok([cost, cost - 5].some((c) => Math.abs(spent - c) <= 1),
            `${name} spent ${spent} of the energy (${shown.before} to ${shown.after}), not the ${cost} that ${what} costs`);
        });
      }
      await t.test('Quit presses q', async () => {
        await pressesKey('Quit', 'q', 81);
        assert.equal(await endStatus(g), '0', await g.stream('err'));
      });
    } finally {
      await g.close();
    }
    assert.deepEqual(g.problems, []);
  });

  test('a phone held upright shows the whole canvas across its width', async () => {
    const g = await GamePage.open(browser, server.url('Atoll site'), {
      beforeLoad: (p) => p.emulate({ viewport: { ...PHONE, width: 412, height: 915, isLandscape: false }, userAgent: PHONE_AGENT }),
    });
    await toMenu(g);
    const b = await boxes(g.page);
    assert.ok(!b.scrolls && inside(b.canvas, b.view) && isFourThree(b.canvas) && b.canvas.w >= 0.9 * b.view.w, JSON.stringify(b));
    for (const pad of [b.menuPad, b.playPad]) assert.ok(pad && inside(pad, b.view) && !overlap(pad, b.canvas), JSON.stringify(b));
    assert.ok(await g.page.$eval('#turn-note', (e) => e.offsetHeight > 0 && /turn/i.test(e.textContent)), 'no word on turning the phone');
    await g.close();
    assert.deepEqual(g.problems, []);
  });
});

// The site again in `name`, changed by `change(folder)`.
function variant(server, name, change) {
  const folder = server.folder(name);
  cpSync(site, folder, { recursive: true });
  change(folder);
  return server.url(name);
}

// Opens `url` and waits until its service worker keeps the release whole;
// the release's name.
async function visitAndKeep(url, want) {
  const g = await GamePage.open(browser, url);
  await toMenu(g);
  const kept = await waitFor(async () => (await g.state()).offline, 60);
  assert.ok(kept, 'the release was never kept for offline play');
  if (want) assert.equal(kept, want);
  await g.close();
  assert.deepEqual(g.problems, []);
  return kept;
}

const releaseOf = (folder) => JSON.parse(readFileSync(path.join(folder, 'release.json'), 'utf8')).release;

describe('installable and offline', () => {
  test('the manifest names the game and its icons load at the sizes it states', async () => {
    const server = await SiteServer.start({ 'Atoll site': site });
    try {
      const g = await GamePage.open(browser, server.url('Atoll site'));
      const found = await g.page.evaluate(async () => {
        const link = document.querySelector('link[rel="manifest"]');
        const url = new URL(link.getAttribute('href'), location.href);
        const manifest = await (await fetch(url)).json();
        const icons = [];
        for (const icon of manifest.icons) {
          const img = new Image();
          img.src = new URL(icon.src, url).href;
          await img.decode();
          icons.push({ sizes: icon.sizes, type: icon.type, loaded: `${img.naturalWidth}x${img.naturalHeight}` });
        }
        const bg = getComputedStyle(document.body).backgroundColor;
        return { manifest, icons, bg, start: new URL(manifest.start_url, url).href, page: location.href };
      });
      const m = found.manifest;
      assert.equal(m.name, 'Atoll');
      assert.ok(['fullscreen', 'standalone'].includes(m.display), m.display);
      assert.equal(m.orientation, 'landscape');
      assert.ok(!/^([a-z]+:|\/)/i.test(m.start_url), `start_url is not relative: ${m.start_url}`);
      assert.equal(found.start, found.page, 'start_url is not the page');
      const hex = (c) => `#${c.match(/\d+/g).slice(0, 3).map((v) => Number(v).toString(16).padStart(2, '0')).join('')}`;
      assert.equal(m.background_color, hex(found.bg));
      assert.equal(m.theme_color, hex(found.bg));
      assert.deepEqual(found.icons.map((i) => i.sizes).sort(), ['192x192', '512x512']);
      for (const icon of found.icons) {
        assert.equal(icon.loaded, icon.sizes, `an icon said to be ${icon.sizes}`);
        assert.equal(icon.type, 'image/png');
      }
      await g.close();
      assert.deepEqual(g.problems, []);
    } finally {
      server.stop();
    }
  });

  test('after one visit the page plays with the network cut', async () => {
    const server = await SiteServer.start({ 'Atoll site': site });
    try {
      const url = server.url('Atoll site');
      await visitAndKeep(url, releaseOf(site));
      // Cut the network both ways: the page is offline, and the server is
      // gone.
      server.proc.kill();
      await new Promise((r) => (server.proc.exitCode !== null ? r() : server.proc.on('exit', r)));
      const g = await GamePage.open(browser, url, { beforeLoad: (p) => p.setOfflineMode(true) });
      await toMenu(g);
      for (let i = 0; i < 6; ++i) await g.page.keyboard.press('Enter');
      await errLine(g, 'INFO: init ai.. ');
      await g.page.keyboard.press('q');
      assert.equal(await endStatus(g), '0');
      await g.close();
      assert.deepEqual(g.problems, []);
    } finally {
      server.stop();
    }
  });

  test('a second release served in place of the first is kept on the next visit, and plays from the one after', async () => {
    const server = await SiteServer.start({});
    try {
      const url = variant(server, 'Atoll', () => {});
      const folder = server.folder('Atoll');
      const first = await visitAndKeep(url, releaseOf(site));
      // The second release: its program says so at start-up.
      appendFileSync(path.join(folder, 'atoll.js'), '\nModule["print"]("this is the second release");\n');
      execFileSync(RELEASE_LIST, [folder, '9.9.9']);
      const second = releaseOf(folder);
      assert.notEqual(second, first);

      // The next visit plays the kept first release at once, and keeps the
      // second in the background.
      const g = await GamePage.open(browser, url);
      await toMenu(g);
      assert.ok(!(await g.stream('out')).includes('this is the second release\n'), 'the next visit waited for the second release');
      assert.equal(await waitFor(async () => (await g.state()).offline === second && second), second, 'the second release was not kept');
      await g.close();
      assert.deepEqual(g.problems, []);

      // The visit after plays it; the first release goes.
      const next = await GamePage.open(browser, url);
      await toMenu(next);
      assert.ok((await next.stream('out')).includes('this is the second release\n'), 'the visit after played the first release');
      const gone = await waitFor(async () => !(await next.page.evaluate(() => caches.keys())).some((k) => k.includes(first)), 20);
      assert.ok(gone, 'the first release is still kept');
      await next.close();
      assert.deepEqual(next.problems, []);

      // Offline now, the second release plays, whole.
      server.proc.kill();
      const off = await GamePage.open(browser, url, { beforeLoad: (p) => p.setOfflineMode(true) });
      await toMenu(off);
      assert.ok((await off.stream('out')).includes('this is the second release\n'));
      await off.close();
      assert.deepEqual(off.problems, []);
    } finally {
      server.stop();
    }
  });
});

describe('a broken upload is named to the player', () => {
  let server;
  before(async () => {
    server = await SiteServer.start({});
  });
  after(() => server?.stop());

  const size = (f) => statSync(path.join(site, f)).size;
  // [what, change to the site, the words the page must say]
  const cases = [
    ['atoll.data cut in half', (dir) => truncateSync(path.join(dir, 'atoll.data'), Math.floor(size('atoll.data') / 2)),
      ['atoll.data', 'incomplete', `${Math.floor(size('atoll.data') / 2)} of ${size('atoll.data')} bytes`]],
    ['atoll.wasm cut short', (dir) => truncateSync(path.join(dir, 'atoll.wasm'), 1000),
      ['atoll.wasm', 'incomplete', `1000 of ${size('atoll.wasm')} bytes`]],
    ['no atoll.wasm', (dir) => rmSync(path.join(dir, 'atoll.wasm')), ['atoll.wasm', 'HTTP status 404', 'not on the server']],
    ['no atoll.data', (dir) => rmSync(path.join(dir, 'atoll.data')), ['atoll.data', 'HTTP status 404', 'not on the server']],
    ['no atoll.js', (dir) => rmSync(path.join(dir, 'atoll.js')), ['atoll.js', 'HTTP status 404', 'not on the server']],
    ['no atoll.data.js', (dir) => rmSync(path.join(dir, 'atoll.data.js')), ['atoll.data.js', 'HTTP status 404']],
    ['atoll.js cut in half', (dir) => truncateSync(path.join(dir, 'atoll.js'), Math.floor(size('atoll.js') / 2)),
      ['atoll.js', 'incomplete', `${Math.floor(size('atoll.js') / 2)} of ${size('atoll.js')} bytes`, 'upload every file']],
    ['atoll.data.js cut short', (dir) => truncateSync(path.join(dir, 'atoll.data.js'), 1000),
      ['atoll.data.js', 'incomplete', `1000 of ${size('atoll.data.js')} bytes`, 'upload every file']],
  ];
  for (const [what, change, words] of cases) {
    test(what, async () => {
      const g = await GamePage.open(browser, variant(server, what, change));
      assert.ok(await waitFor(() => g.ended(), 60), `the page never said so: ${JSON.stringify(await g.state())}`);
      const state = await g.state();
      const message = await g.page.$eval('#status', (e) => e.textContent);
      assert.equal(state.state, 'broken', `${JSON.stringify(state)}: ${message}`);
      for (const w of words) assert.ok(message.includes(w), `"${w}" is not in: ${message}`);
      for (const runtime of ['Aborted(', 'both async and sync fetching', 'RuntimeError']) {
        assert.ok(!message.includes(runtime), `the runtime's words in: ${message}`);
      }
      // The game never started on the rest.
      assert.equal(await g.stream('err'), '', 'the game started');
      // Nor did the runtime run it without a word.
      assert.notEqual(await g.evaluate(() => window.Module?.calledRun), true, 'the runtime ran the program');
      await g.close();
    });
  }
});
