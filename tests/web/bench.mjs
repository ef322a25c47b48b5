// The browser half of `scripts/bench web`: opens the site in headless
// Chromium (SwiftShader's WebGL), times the page from opening to the menu,
// starts a game with heavy_play's five abilities and plays heavy_play's
// script (bench/heavy_play.cpp) in real time with real key and mouse events,
// and counts the frames the page draws and the WebGL draw calls of each,
// the bytes uploaded into WebGL's buffers a frame, and the main thread's
// script time and CPU time a frame (Chromium's own Performance metrics: the
// game's WebAssembly, the layer and every WebGL call).
// While the play is measured it also keeps the time of every frame drawn
// (the frame intervals' percentiles), Chromium's long tasks (main-thread
// tasks over 50 ms, `longtask` PerformanceObserver entries) and every media
// element made, cloned or played (the page's sound is meant to need none).
// Prints one line per figure, "WEB|name|value", medians of the runs (the
// longest task: the longest of all runs).
//
// Usage: node tests/web/bench.mjs SITE [--runs N] [--seconds S]
//   SITE      the site folder (build-web/web or the unpacked zip)
//   --runs    runs per figure (default 3)
//   --seconds seconds of heavy play measured per run (default 25), after
//             five seconds of play that are not counted
// ATOLL_WEB_HEAVY_PROGRAM=DIR: DIR holds heavy_play_web.js and .wasm (the
// browser build's bench/heavy_play_web.cpp), which the page starts in place
// of the game: it plays heavy_play's script itself, a step and a frame in
// every animation frame, and the browser only watches.
import { cpSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';

import { GamePage, SiteServer, launchBrowser, sleep, waitFor } from './harness.mjs';

const args = process.argv.slice(2);
let site = null, runs = 3, seconds = 25, profileFile = null;
for (let i = 0; i < args.length; ++i) {
  if (args[i] === '--runs') runs = Number(args[++i]);
  else if (args[i] === '--seconds') seconds = Number(args[++i]);
  else if (args[i] === '--profile') profileFile = args[++i];
  else site = args[i];
}
if (!site) {
  console.error('usage: node tests/web/bench.mjs SITE [--runs N] [--seconds S] [--profile FILE]');
  process.exit(2);
}
const program = process.env.ATOLL_WEB_HEAVY_PROGRAM || '';
let swapped = null;
if (program) {
  swapped = mkdtempSync(path.join(tmpdir(), 'atoll-heavy-'));
  cpSync(site, swapped, { recursive: true });
  cpSync(path.join(program, 'heavy_play_web.js'), path.join(swapped, 'atoll.js'));
  cpSync(path.join(program, 'heavy_play_web.wasm'), path.join(swapped, 'heavy_play_web.wasm'));
  site = swapped;
}
const watchOnly = Boolean(program);

// Injected before the page's own scripts: every WebGL context's draw calls
// are counted, and a frame is an animation-frame callback that drew. The
// time the menu's line reached the page's console is noted too.
function instrument() {
  const stats = (window.__atollBench = {
    draws: 0, frames: 0, queries: 0, uploaded: 0, menuAt: null, menuFrameAt: null,
    measuring: false, frameTimes: [], longTasks: [], media: 0,
  });
  // Tasks of the main thread over 50 ms, from the page's first moment.
  try {
    new PerformanceObserver((list) => {
      for (const e of list.getEntries()) stats.longTasks.push([e.startTime, e.duration]);
    }).observe({ type: 'longtask', buffered: true });
  } catch (e) {
    // No long-task entries in this browser: none are counted.
  }
  // A media element made, cloned or played.
  const isMedia = (e) => e instanceof HTMLMediaElement;
  const createElement = Document.prototype.createElement;
  Document.prototype.createElement = function (...a) {
    const e = createElement.apply(this, a);
    if (isMedia(e)) stats.media += 1;
    return e;
  };
  const cloneNode = Node.prototype.cloneNode;
  Node.prototype.cloneNode = function (...a) {
    if (isMedia(this)) stats.media += 1;
    return cloneNode.apply(this, a);
  };
  const mediaPlay = HTMLMediaElement.prototype.play;
  HTMLMediaElement.prototype.play = function (...a) {
    stats.media += 1;
    return mediaPlay.apply(this, a);
  };
  // Calls that ask WebGL for an answer make the page wait for Chromium's GPU
  // process; counted while a frame is drawn.
  let inFrame = false;
  const QUERIES = ['getParameter', 'getError', 'getShaderParameter', 'getProgramParameter',
    'getShaderInfoLog', 'getProgramInfoLog', 'getUniformLocation', 'getAttribLocation',
    'getActiveUniform', 'getActiveAttrib', 'getTexParameter', 'getBufferParameter',
    'getVertexAttrib', 'isEnabled', 'readPixels', 'checkFramebufferStatus'];
  const getContext = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (type, attrs) {
    const ctx = getContext.call(this, type, attrs);
    if (ctx && /webgl/.test(type) && !ctx.__atollCounted) {
      ctx.__atollCounted = true;
      for (const name of ['drawArrays', 'drawElements']) {
        const draw = ctx[name];
        ctx[name] = function (...a) {
          stats.draws += 1;
          return draw.apply(this, a);
        };
      }
      // The bytes each frame hands WebGL's buffers (what crosses to the GPU
      // process).
      for (const name of ['bufferData', 'bufferSubData']) {
        const upload = ctx[name];
        ctx[name] = function (...a) {
          const data = a[name === 'bufferData' ? 1 : 2];
          if (ArrayBuffer.isView(data)) stats.uploaded += data.byteLength;
          return upload.apply(this, a);
        };
      }
      for (const name of QUERIES) {
        const query = ctx[name];
        ctx[name] = function (...a) {
          if (inFrame) stats.queries += 1;
          return query.apply(this, a);
        };
      }
    }
    return ctx;
  };
  const raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (cb) =>
    raf((t) => {
      const before = stats.draws;
      inFrame = true;
      try {
        cb(t);
      } finally {
        inFrame = false;
      }
      if (stats.draws > before) {
        stats.frames += 1;
        if (stats.measuring) stats.frameTimes.push(t);
        if (stats.menuAt !== null && stats.menuFrameAt === null) stats.menuFrameAt = performance.now();
      }
    });
  new MutationObserver(() => {
    if (stats.menuAt === null) {
      const c = document.getElementById('console');
      if (c && /Loading Shaders\.\.\. (OK|FAILED)|Going without\./.test(c.textContent)) stats.menuAt = performance.now();
    }
  }).observe(document, { childList: true, subtree: true, characterData: true });
}

// The counters and, from Chromium's Performance domain, the seconds the
// page's main thread has spent running script so far (wall-clock time, so
// it grows while the thread waits for a core) and the CPU time that thread
// has taken (all its work, script, style, garbage collection included; what
// the native figure measures too).
const stats = async (g) => {
  const counters = await g.page.evaluate(() => {
    const { frameTimes, longTasks, ...rest } = window.__atollBench;
    return { ...rest, now: performance.now() };
  });
  const { metrics } = await g.performance.send('Performance.getMetrics');
  const metric = (name) => metrics.find((m) => m.name === name).value;
  return { ...counters, script: metric('ScriptDuration'), thread: metric('ThreadTime') };
};

// The profile's self time by function, in ms a frame: the WebAssembly
// functions (named when the program keeps its name section), the browser's
// own functions behind them (WebGL's bindings among them) and the rest.
function summarize(profile, frames) {
  const nodes = new Map(profile.nodes.map((n) => [n.id, n]));
  const self = new Map();
  for (let i = 0; i < profile.samples.length; ++i) {
    const f = nodes.get(profile.samples[i]).callFrame;
    const where = f.url.startsWith('wasm://') ? 'wasm' : f.url ? 'js' : 'browser';
    const name = `${f.functionName || '(anonymous)'} [${where}]`;
    self.set(name, (self.get(name) || 0) + (profile.timeDeltas[i + 1] || 0));
  }
  const perFrame = (us) => us / 1000 / Math.max(1, frames);
  const groups = {};
  for (const [name, us] of self) {
    if (/^\((idle|program)\)/.test(name)) continue;
    const g = name.slice(name.lastIndexOf('[') + 1, -1);
    groups[g] = (groups[g] || 0) + perFrame(us);
  }
  console.error(`bench web: profile, ms a frame: ${Object.entries(groups)
    .map(([g, ms]) => `${g} ${ms.toFixed(2)}`).join(', ')}`);
  const top = [...self].filter(([n]) => !/^\((idle|program)\)/.test(n)).sort((a, b) => b[1] - a[1]);
  for (const [name, us] of top.slice(0, 25))
    console.error(`bench web:   ${perFrame(us).toFixed(3).padStart(7)} ms  ${name}`);
}

// heavy_play's script at step t (30 ms of game time a step), as real input:
// the pointer circling, the right button walking, the left button's beam
// dragged, the refill every 20 steps, four attack keys every step and a crate
// every 100. The game's own energy timer does the rest.
async function scriptStep(g, t, box, held) {
  const a = t / 40;
  const x = Math.trunc(400 + 250 * Math.cos(a)), y = Math.trunc(300 + 200 * Math.sin(a));
  await g.page.mouse.move(box.x + ((x + 0.5) * box.width) / box.w, box.y + ((y + 0.5) * box.height) / box.h);
  const want = { right: t % 200 < 120, left: t % 60 >= 30 && t % 60 < 50 };
  for (const button of ['right', 'left']) {
    if (want[button] && !held[button]) await g.page.mouse.down({ button });
    if (!want[button] && held[button]) await g.page.mouse.up({ button });
    held[button] = want[button];
  }
  if (t % 20 === 0) await g.page.keyboard.press('c');
  for (const k of ['a', 's', 'd', 'g']) await g.page.keyboard.press(k);
  if (t % 100 === 0) await g.page.keyboard.press('f');
}

// heavy_play's abilities: slots a fireball, s rapid shot, d smite, f crate,
// g regeneration (attacks 0, 1, 4, 2, 3), chosen with the menu's keys.
const CHOOSE = ['Enter', 'Enter', 'ArrowUp', 'Enter', 'ArrowDown', 'ArrowDown', 'Enter',
  'ArrowUp', 'ArrowUp', 'ArrowUp', 'Enter', 'ArrowUp', 'Enter'];

async function oneRun(browser, server, profiling) {
  const url = server.url('Atoll site');
  const g = await GamePage.open(browser, url, { beforeLoad: (p) => p.evaluateOnNewDocument(instrument) });
  try {
    g.performance = await g.page.createCDPSession();
    await g.performance.send('Performance.enable');
    await g.page.$eval('#canvas', (c) => c.scrollIntoView());
    if (!(await waitFor(async () => (await stats(g)).menuFrameAt !== null || watchOnly, 120)))
      throw new Error(`no menu: ${await g.stream('err')}`);
    const s0 = await stats(g);
    const result = { menuMs: s0.menuAt, menuFrameMs: s0.menuFrameAt };
    if (!watchOnly) {
      for (const k of CHOOSE) await g.page.keyboard.press(k);
      if (!(await waitFor(async () => (await g.stream('err')).includes('INFO: init model.. '), 60)))
        throw new Error(`no game: ${await g.stream('err')}`);
    }
    const box = await g.canvasBox();
    const held = { right: false, left: false };
    const start = Date.now();
    let t = -1, from = null, cdp = null;
    for (;;) {
      const elapsed = Date.now() - start;
      if (from === null && elapsed >= 5000) {
        if (profiling) {
          cdp = await g.page.createCDPSession();
          await cdp.send('Profiler.enable');
          await cdp.send('Profiler.start');
        }
        from = await stats(g);
        await g.page.evaluate(() => { window.__atollBench.measuring = true; });
      }
      if (elapsed >= 5000 + seconds * 1000 || (await g.ended())) break;
      if (watchOnly) {
        await sleep(200);
        continue;
      }
      const step = Math.floor(elapsed / 30);
      if (step > t) {
        t = step;
        await scriptStep(g, t, box, held);
      } else {
        await sleep(1);
      }
    }
    const to = await stats(g);
    const { frameTimes, longTasks } = await g.page.evaluate(() => {
      const b = window.__atollBench;
      b.measuring = false;
      return { frameTimes: b.frameTimes, longTasks: b.longTasks };
    });
    if (cdp) {
      const { profile } = await cdp.send('Profiler.stop');
      writeFileSync(profileFile, JSON.stringify(profile));
      summarize(profile, to.frames - from.frames);
    }
    if (from === null || (await g.ended())) throw new Error(`the game ended while it was measured: ${await g.stream('err')}`);
    result.fps = ((to.frames - from.frames) * 1000) / (to.now - from.now);
    result.drawsPerFrame = (to.draws - from.draws) / Math.max(1, to.frames - from.frames);
    result.queriesPerFrame = (to.queries - from.queries) / Math.max(1, to.frames - from.frames);
    result.uploadedKiBPerFrame = (to.uploaded - from.uploaded) / 1024 / Math.max(1, to.frames - from.frames);
    result.scriptMsPerFrame = ((to.script - from.script) * 1000) / Math.max(1, to.frames - from.frames);
    result.threadMsPerFrame = ((to.thread - from.thread) * 1000) / Math.max(1, to.frames - from.frames);
    const intervals = frameTimes.slice(1).map((t, i) => t - frameTimes[i]).sort((a, b) => a - b);
    const percentile = (p) => (intervals.length ? intervals[Math.min(intervals.length - 1, Math.floor((p / 100) * intervals.length))] : 0);
    result.frameP50 = percentile(50);
    result.frameP90 = percentile(90);
    result.frameP99 = percentile(99);
    result.frameMax = intervals.length ? intervals[intervals.length - 1] : 0;
    // The long tasks that began while the play was measured (start-up's
    // are left out).
    const measured = longTasks.filter(([start]) => start >= from.now).map(([, d]) => d);
    result.tasksOver50 = measured.length;
    result.tasksOver100 = measured.filter((d) => d > 100).length;
    result.longestTask = measured.length ? Math.max(...measured) : 0;
    result.media = to.media - from.media;
    result.problems = g.problems;
    return result;
  } finally {
    await g.close();
  }
}

const median = (v) => {
  const s = [...v].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

const server = await SiteServer.start({ 'Atoll site': site });
const browser = await launchBrowser();
const results = [];
try {
  for (let i = 0; i < runs; ++i) {
    const r = await oneRun(browser, server, profileFile !== null && i === 0);
    console.error(`bench web: run ${i + 1}: menu ${Number(r.menuMs).toFixed(0)} ms ` +
      `(drawn ${Number(r.menuFrameMs).toFixed(0)} ms), ${r.fps.toFixed(2)} fps, ` +
      `${r.drawsPerFrame.toFixed(0)} draws, ${r.uploadedKiBPerFrame.toFixed(0)} KiB uploaded, ` +
      `${r.queriesPerFrame.toFixed(2)} GL queries and ` +
      `${r.scriptMsPerFrame.toFixed(2)} ms of script (${r.threadMsPerFrame.toFixed(2)} ms of main-thread CPU) a frame; ` +
      `frame intervals p50 ${r.frameP50.toFixed(1)}, p90 ${r.frameP90.toFixed(1)}, p99 ${r.frameP99.toFixed(1)}, ` +
      `longest ${r.frameMax.toFixed(1)} ms; ${r.tasksOver50} tasks over 50 ms, ${r.tasksOver100} over 100 ms ` +
      `(longest ${r.longestTask.toFixed(0)} ms); ${r.media} media elements made, cloned or played`);
    for (const p of r.problems) console.error(`bench web: ${p}`);
    results.push(r);
  }
} finally {
  await browser.close();
  server.stop();
  if (swapped) rmSync(swapped, { recursive: true, force: true });
}
for (const [name, key] of [['menu_ms', 'menuMs'], ['menu_frame_ms', 'menuFrameMs'], ['fps', 'fps'],
  ['draws_per_frame', 'drawsPerFrame'], ['queries_per_frame', 'queriesPerFrame'],
  ['uploaded_kib_per_frame', 'uploadedKiBPerFrame'],
  ['script_ms_per_frame', 'scriptMsPerFrame'], ['thread_ms_per_frame', 'threadMsPerFrame'],
  ['frame_p50_ms', 'frameP50'], ['frame_p90_ms', 'frameP90'], ['frame_p99_ms', 'frameP99'],
  ['tasks_over_50ms', 'tasksOver50'], ['tasks_over_100ms', 'tasksOver100'], ['media_elements', 'media']])
  console.log(`WEB|${name}|${median(results.map((r) => Number(r[key]))).toFixed(2)}`);
console.log(`WEB|longest_task_ms|${Math.max(...results.map((r) => r.longestTask)).toFixed(0)}`);
console.log(`WEB|tasks_over_100ms_all_runs|${results.reduce((n, r) => n + r.tasksOver100, 0)}`);
console.log(`WEB|media_elements_max|${Math.max(...results.map((r) => r.media))}`);
