// The page and its service worker on hosts as players meet them, in headless
// Chromium: a host that redirects index.html to its folder, a host that is
// down or answers every request with its own HTML page, a network that
// answers late, uploads caught half-way or cut short, and two copies of the
// game in two folders of one site.
//
// The site is served by a small server of our own that behaves like common
// static hosts: every answer carries `Cache-Control: public, max-age=0,
// must-revalidate` and an ETag, so the browser asks again each time (Python's
// http.server sends no Cache-Control, and the browser's heuristic freshness
// can then serve a file without asking: a worker test could pass for the
// wrong reason). Its `mode` switches what it answers.
//
// Only Chromium: the tests cut the network (puppeteer's setOfflineMode, a
// Chromium DevTools call) and read the worker's caches; the other engines'
// drivers offer neither, and WebKitGTK's MiniBrowser runs no service worker
// for pages under automation.
//
// Usage: ATOLL_WEB_SITE=DIR node --test tests/web/hosts.mjs
//   ATOLL_WEB_SITE        the site: the unpacked release zip (with release.json)
//   ATOLL_NODE_MODULES    puppeteer-core's node_modules (default: what
//                         tests/web/install.sh prints)
//   ATOLL_E2E_TIME_SCALE  stretches every deadline
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { appendFileSync, cpSync, existsSync, mkdtempSync, readFileSync, rmSync, statSync, truncateSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, beforeEach, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { GamePage, launchBrowser, sleep, waitFor } from './harness.mjs';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const site = process.env.ATOLL_WEB_SITE;
const RELEASE_LIST = path.join(repo, 'packaging/web-release.sh');
const SECOND = 'this is the second release';

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.json': 'application/json',
  '.css': 'text/css; charset=utf-8', '.png': 'image/png', '.wasm': 'application/wasm', '.txt': 'text/plain; charset=utf-8',
};
const LATE_MS = 8000;

// A static host on 127.0.0.1 serving the folder `root`. Modes:
//   normal     files as they are; a folder answers with its index.html
//   redirect   ".../index.html" answered with a 301 to its folder ("clean URLs")
//   down       503 and the host's own page for everything
//   portal     200 and an HTML login page for everything (a captive portal)
//   late       every answer after 8 s
// `requests` lists every path asked, in order; `onRequest(path)` runs first.
class HostServer {
  static async start() {
    const s = new HostServer();
    s.root = mkdtempSync(path.join(tmpdir(), 'atoll hosts '));
    s.mode = 'normal';
    s.requests = [];
    s.onRequest = null;
    s.server = createServer((req, res) => s.answer(req, res));
    await new Promise((r) => s.server.listen(0, '127.0.0.1', r));
    s.origin = `http://127.0.0.1:${s.server.address().port}`;
    return s;
  }
  answer(req, res) {
    const url = new URL(req.url, this.origin);
    const asked = decodeURIComponent(url.pathname);
    this.requests.push(asked);
    this.onRequest?.(asked);
    const mode = this.mode;
    const send = (status, headers, body) => {
      res.writeHead(status, { 'Cache-Control': 'public, max-age=0, must-revalidate', ...headers });
      res.end(req.method === 'HEAD' ? undefined : body);
    };
    const reply = () => {
      if (mode === 'down') return send(503, { 'Content-Type': 'text/html' }, '<!doctype html><h1>503 Service Unavailable</h1>');
      if (mode === 'portal') return send(200, { 'Content-Type': 'text/html' }, '<!doctype html><title>Log in</title><form>Log in to use the Wi-Fi</form>');
      if (mode === 'redirect' && asked.endsWith('/index.html')) {
        return send(301, { Location: url.pathname.slice(0, -'index.html'.length) }, '');
      }
      let file = path.join(this.root, path.normalize(asked));
      if (!file.startsWith(this.root)) return send(403, {}, '');
      if (existsSync(file) && statSync(file).isDirectory()) file = path.join(file, 'index.html');
      if (!existsSync(file) || !statSync(file).isFile()) return send(404, { 'Content-Type': 'text/html' }, '<!doctype html><h1>404 Not Found</h1>');
      const bytes = readFileSync(file);
      const etag = `"${createHash('sha256').update(bytes).digest('hex').slice(0, 16)}"`;
      if (req.headers['if-none-match'] === etag) return send(304, { ETag: etag }, undefined);
      send(200, { ETag: etag, 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream', 'Content-Length': bytes.length }, bytes);
    };
    if (mode === 'late') setTimeout(reply, LATE_MS);
    else reply();
  }
  // The address of a copy's page.
  url(name) {
    return `${this.origin}/${encodeURIComponent(name)}/index.html`;
  }
  folder(name) {
    return path.join(this.root, name);
  }
  // A copy of the site in the folder `name`.
  copy(name) {
    cpSync(site, this.folder(name), { recursive: true });
    return this.url(name);
  }
  asked(name, since = 0) {
    return this.requests.slice(since).filter((p) => p === `/${name}`);
  }
  async stop() {
    this.server.closeAllConnections();
    await new Promise((r) => this.server.close(r));
    rmSync(this.root, { recursive: true, force: true });
  }
}

let browser;
before(async () => {
  assert.ok(site && existsSync(path.join(site, 'index.html')), 'no site: set ATOLL_WEB_SITE to the unpacked release zip');
  assert.ok(existsSync(path.join(site, 'release.json')), `no release.json in ${site}: use the release zip's site`);
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
});

const releaseOf = (folder) => JSON.parse(readFileSync(path.join(folder, 'release.json'), 'utf8')).release;

// Opens `url` (offline with `offline`) and waits for the game's menu; the
// page and the milliseconds from opening it to the menu.
async function openToMenuTimed(url, { offline = false } = {}) {
  const g = await GamePage.open(browser, url, { beforeLoad: (p) => (offline ? p.setOfflineMode(true) : undefined) });
  const menu = await waitFor(async () => (await g.stream('err')).includes('INFO: Loading Shaders... OK') || (await g.ended()), 120);
  const ms = Date.now() - g.openedAt;
  assert.ok(menu && !(await g.ended()), `no menu at ${url}; state ${JSON.stringify(await g.state())}: ${await g.page.$eval('#status', (e) => e.textContent).catch(() => '')}\n${await g.stream('err')}`);
  return { g, ms };
}

// A visit that reaches the menu; whether it played the second release.
async function playsSecond(url, opts) {
  const { g } = await openToMenuTimed(url, opts);
  const second = (await g.stream('out')).includes(`${SECOND}\n`);
  await g.close();
  return second;
}

// Opens `url` and waits until its service worker has kept the release
// `want`; the page stays open.
async function keptBy(url, want) {
  const { g } = await openToMenuTimed(url);
  const kept = await waitFor(async () => (await g.state()).offline === want, 60);
  assert.ok(kept, `the release ${want} was never kept: ${JSON.stringify(await g.state())}`);
  return g;
}

async function visitAndKeep(url, want) {
  const g = await keptBy(url, want);
  await g.close();
  assert.deepEqual(g.problems, []);
}

// The release's caches this page's origin holds for `folder`.
const cachesOf = (g, folder) => g.page.evaluate((f) => caches.keys().then((k) => k.filter((n) => n.includes(`/${encodeURIComponent(f)}/ `))), folder);

// Turns the copy in `folder` into a second release: its program says so at
// start-up, and its page differs from the first's in a few bytes of the
// same size (so that only the bytes, not the sizes, tell the two apart).
function makeSecond(folder, version = '9.9.9') {
  appendFileSync(path.join(folder, 'atoll.js'), `\nModule["print"](${JSON.stringify(SECOND)});\n`);
  const index = path.join(folder, 'index.html');
  const html = readFileSync(index, 'utf8');
  assert.ok(html.includes('<title>Atoll</title>'));
  writeFileSync(index, html.replace('<title>Atoll</title>', '<title>ATOLL</title>'));
  execFileSync(RELEASE_LIST, [folder, version]);
  return releaseOf(folder);
}

describe('a host that redirects index.html to its folder', () => {
  test('the first visit keeps the release; the next, online and offline, reach the menu', async () => {
    const server = await HostServer.start();
    try {
      server.mode = 'redirect';
      const url = server.copy('Atoll');
      await visitAndKeep(url, releaseOf(site));
      const online = await openToMenuTimed(url);
      await online.g.close();
      assert.deepEqual(online.g.problems, []);
      for (const where of [url, `${server.origin}/Atoll/`]) {
        const offline = await openToMenuTimed(where, { offline: true });
        await offline.g.close();
        assert.deepEqual(offline.g.problems, [], where);
      }
    } finally {
      await server.stop();
    }
  });
});

describe('a kept release plays whenever the network gives no release', () => {
  let server;
  let url;
  before(async () => {
    server = await HostServer.start();
    url = server.copy('Atoll');
  });
  // Each test starts with the release kept (the 404 one gives it up).
  beforeEach(() => visitAndKeep(url, releaseOf(site)));
  after(() => server?.stop());

  // [the host's state, its mode]; a time-out is the late network below.
  const cases = [
    ['the host down (503 for everything)', 'down'],
    ['a captive portal (an HTML page with 200 for everything)', 'portal'],
  ];
  for (const [what, mode] of cases) {
    test(what, async () => {
      server.mode = mode;
      try {
        const { g } = await openToMenuTimed(url);
        // The release stays kept: the answer was no release list.
        await sleep(1000);
        assert.equal((await g.state()).offline, releaseOf(site));
        assert.deepEqual(await cachesOf(g, 'Atoll'), [`atoll ${server.origin}/Atoll/ ${releaseOf(site)}`]);
        await g.close();
      } finally {
        server.mode = 'normal';
      }
      // And the next visit still finds it.
      assert.equal(await playsSecond(url, { offline: true }), false);
    });
  }

  // Side by side in one run, alternating, medians of three: the machine is
  // shared, and one opening can take a second longer than the next.
  test('with a network that answers 8 s late, the menu comes as soon as offline', async () => {
    const times = { offline: [], late: [] };
    for (let i = 0; i < 3; ++i) {
      const offline = await openToMenuTimed(url, { offline: true });
      await offline.g.close();
      times.offline.push(offline.ms);
      server.mode = 'late';
      try {
        const late = await openToMenuTimed(url);
        await late.g.close();
        times.late.push(late.ms);
      } finally {
        server.mode = 'normal';
      }
    }
    const median = (v) => [...v].sort((a, b) => a - b)[1];
    const [offline, late] = [median(times.offline), median(times.late)];
    console.log(`# time to the menu with a release kept (median of 3): offline ${offline} ms, network 8 s late ${late} ms (${times.offline} / ${times.late})`);
    assert.ok(late <= offline + 1500, `the menu came after ${late} ms on the late network, ${offline} ms offline`);
  });

  test('release.json gone (404): the visit plays the kept copy, the next ones the server\'s', async () => {
    const list = path.join(server.folder('Atoll'), 'release.json');
    const saved = readFileSync(list);
    rmSync(list);
    try {
      const { g } = await openToMenuTimed(url);
      assert.ok(await waitFor(async () => (await g.evaluate(() => caches.match('release.json'))) === undefined, 20),
        'the kept release was not given up');
      await g.close();
      const since = server.requests.length;
      await openToMenuTimed(url).then(({ g: next }) => next.close());
      assert.ok(server.asked('Atoll/atoll.data', since).length > 0, 'the next visit did not play the server\'s files');
    } finally {
      writeFileSync(list, saved);
    }
  });
});

describe('a release is kept only whole and one', () => {
  let server;
  before(async () => {
    server = await HostServer.start();
  });
  after(() => server?.stop());

  // [what, spoil(folder) after the second release is written, mend(folder)]
  const cases = [
    ['an upload caught half-way: the new list, the old page', (dir) => {
      const index = path.join(dir, 'index.html');
      writeFileSync(index, readFileSync(index, 'utf8').replace('<title>ATOLL</title>', '<title>Atoll</title>'));
    }, (dir) => {
      const index = path.join(dir, 'index.html');
      writeFileSync(index, readFileSync(index, 'utf8').replace('<title>Atoll</title>', '<title>ATOLL</title>'));
    }],
    ['a file cut short', (dir) => {
      const data = path.join(dir, 'atoll.data');
      writeFileSync(`${dir}.data`, readFileSync(data));
      truncateSync(data, Math.floor(statSync(data).size / 2));
    }, (dir) => cpSync(`${dir}.data`, path.join(dir, 'atoll.data'))],
    // The uploader goes on while the worker keeps the release: the list
    // read again at the end names another one (whose files these are).
    ['release.json naming another release by the time its files are in', (dir) => {
      server.onRequest = (asked) => {
        if (asked === `/${path.basename(dir)}/atoll.data`) {
          server.onRequest = null;
          execFileSync(RELEASE_LIST, [dir, '9.9.10']);
        }
      };
    }, () => {}],
  ];
  for (const [what, spoil, mend] of cases) {
    test(what, async () => {
      const name = what.replace(/\W+/g, '-');
      const dir = server.folder(name);
      const url = server.copy(name);
      const first = releaseOf(dir);
      await visitAndKeep(url, first);
      makeSecond(dir);
      spoil(dir);

      // The visit plays the kept release; the worker tries the new one.
      const since = server.requests.length;
      const { g } = await openToMenuTimed(url);
      assert.ok(await waitFor(() => server.asked(`${name}/atoll.data`, since).length > 0 && server.asked(`${name}/release.json`, since).length > 0, 30),
        'the worker never tried the new release');
      const only = [`atoll ${server.origin}/${encodeURIComponent(name)}/ ${first}`];
      const left = await waitFor(async () => JSON.stringify(await cachesOf(g, name)) === JSON.stringify(only), 20);
      assert.ok(left, `a broken release was kept: ${await cachesOf(g, name)}`);
      assert.equal((await g.state()).offline, first, 'a broken release was kept');
      await g.close();
      assert.equal(await playsSecond(url, { offline: true }), false, 'offline, the old release did not play');

      // Mended, the next visit keeps it and the one after plays it.
      mend(dir);
      const mended = releaseOf(dir);
      assert.notEqual(mended, first);
      await visitAndKeep(url, mended);
      assert.equal(await playsSecond(url), true, 'the mended release did not play');
      assert.equal(await playsSecond(url, { offline: true }), true, 'offline, the mended release did not play');
    });
  }
});

describe('the worker speaks only for its own folder', () => {
  test('two copies in two folders: a new release in one leaves the other kept and playable', async () => {
    const server = await HostServer.start();
    try {
      const one = server.copy('One');
      const two = server.copy('Two');
      execFileSync(RELEASE_LIST, [server.folder('Two'), '0.0.2']);
      const firstOne = releaseOf(server.folder('One'));
      const firstTwo = releaseOf(server.folder('Two'));
      await visitAndKeep(one, firstOne);
      await visitAndKeep(two, firstTwo);

      // A page of each folder open, playing its kept release; then a new
      // release in One is kept by another visit of One.
      const oldOne = (await openToMenuTimed(one)).g;
      const openTwo = (await openToMenuTimed(two)).g;
      const secondOne = makeSecond(server.folder('One'));
      const newOne = await keptBy(one, secondOne);
      assert.equal((await newOne.state()).newRelease, secondOne, 'the page playing the old release offers no reload');
      assert.ok(await newOne.page.$('aria/New version ready: reload[role="button"]'), 'no reload button');
      await newOne.close();

      // Two's page heard nothing of One's release.
      assert.equal((await openTwo.state()).offline, firstTwo, 'a page of Two was told of One\'s release');
      assert.equal((await openTwo.state()).newRelease, undefined);
      await openTwo.close();
      // The page still playing One's first release gets its files from it.
      const script = await oldOne.evaluate(() => fetch('atoll.js').then((r) => r.text()));
      assert.ok(!script.includes(SECOND), 'the old release\'s cache was deleted under a page playing it');
      assert.ok((await cachesOf(oldOne, 'One')).some((n) => n.endsWith(firstOne)));
      await oldOne.close();

      // No page of One's first release open: the next visit lets it go.
      const { g } = await openToMenuTimed(one);
      assert.ok((await g.stream('out')).includes(`${SECOND}\n`), 'the visit after did not play the new release');
      const gone = await waitFor(async () => !(await cachesOf(g, 'One')).some((n) => n.endsWith(firstOne)), 20);
      assert.ok(gone, `the old release's cache stays: ${await cachesOf(g, 'One')}`);
      await g.close();

      // Offline, each folder plays its own.
      assert.equal(await playsSecond(two, { offline: true }), false);
      assert.equal(await playsSecond(one, { offline: true }), true);
    } finally {
      await server.stop();
    }
  });

  test('a file name that leads out of the folder (".\\t./") is refused', async () => {
    const server = await HostServer.start();
    try {
      const url = server.copy('Tab');
      // A file beside the folder, and a list that names it with a tab the
      // URL parser drops: ".\t./outside.txt" would be "../outside.txt".
      const outside = Buffer.from('outside the game\'s folder\n');
      writeFileSync(path.join(server.root, 'outside.txt'), outside);
      const listFile = path.join(server.folder('Tab'), 'release.json');
      const list = JSON.parse(readFileSync(listFile, 'utf8'));
      list.files.push({ name: '.\t./outside.txt', bytes: outside.length, sha256: createHash('sha256').update(outside).digest('hex') });
      writeFileSync(listFile, JSON.stringify(list));

      const { g } = await openToMenuTimed(url);
      assert.ok(await waitFor(() => server.asked('Tab/release.json').length > 0, 20), 'the worker never read release.json');
      await sleep(3000);
      assert.deepEqual(server.asked('outside.txt'), [], 'the worker fetched a file outside its folder');
      assert.equal((await g.state()).offline, undefined, 'a list naming a file outside the folder was kept');
      await g.close();
    } finally {
      await server.stop();
    }
  });
});
