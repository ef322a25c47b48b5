// Atoll's service worker: keeps every file of the release the page came
// from, so that the next visit starts from that copy and plays offline.
//
// A release is what release.json beside the page lists (written when the
// release zip is packed): its name ("<version>-<hash of its files>") and its
// files with their sizes and SHA-256 digests. Each release is kept in a cache
// of its own, named for this page's folder and the release, and filled whole
// before it is used: a page is served from one release's cache or from the
// network, never from two releases at once.
//
// A visit plays the kept release at once, without asking the network first:
// a slow network, a host that is down or answers with something else (a
// captive portal's login page) costs the player nothing. Meanwhile the worker
// asks for release.json: a new release is kept in the background and plays
// from the next visit (the open pages are told, and may offer a reload); a
// 404 or 410 means the site has no release any more, and the kept one is
// given up. Anything else (no answer, a 5xx, a page that is not a release
// list) changes nothing. With nothing kept, a visit plays from the network.
// A site without release.json (a development build) is never kept.
//
// Kept responses are new Responses made from the bytes under the URL that was
// asked: a host that redirects (index.html answered with a 301 to its folder,
// as "clean URLs" do) must not leave a redirected response in the cache, as
// browsers refuse one for a page navigation.
//
// A release that is no longer the one to play is first "given up" (its list
// leaves its cache, so no new visit chooses it); its files go only once no
// open page plays from them, so that a tab still playing the older release
// never gets files of the newer one.
'use strict';

var SCOPE = self.registration.scope;
var PREFIX = 'atoll ' + SCOPE + ' ';
var LIST = 'release.json';
var MAX_FILES = 1000;
var ASK_TIMEOUT_MS = 5000;
// How long a visit's choice counts before its page shows among the open ones.
var STARTING_MS = 60000;

// The release each page (client) plays, as a promise of a cache's release
// name, or of '' for the network.
var playing = new Map();
// Releases being kept, by name: one filling at a time each.
var keeping = new Map();

// release.json's contents if they are a release: a name and a list of files
// inside this folder with their sizes and SHA-256 digests. Anything else is
// no release list. A name is inside the folder when the URL it makes is: the
// URL parser is the one that fetches, so no spelling it cleans up (a tab in
// ".\t./") can lead out.
function validRelease(list) {
  if (!list || typeof list.release !== 'string' || !/^[A-Za-z0-9._-]{1,100}$/.test(list.release)) return null;
  if (!Array.isArray(list.files) || list.files.length === 0 || list.files.length > MAX_FILES) return null;
  var files = [];
  for (var i = 0; i < list.files.length; i++) {
    var f = list.files[i];
    var name = f && typeof f.name === 'string' ? f.name : '';
    if (!name || name.length > 200) return null;
    var url;
    try {
      url = new URL(name, SCOPE);
    } catch (e) {
      return null;
    }
    if (!url.href.startsWith(SCOPE) || url.href === SCOPE || url.search || url.hash) return null;
    if (!Number.isSafeInteger(f.bytes) || f.bytes < 0) return null;
    if (typeof f.sha256 !== 'string' || !/^[0-9a-f]{64}$/.test(f.sha256)) return null;
    files.push({ name: name, url: url.href, bytes: f.bytes, sha256: f.sha256 });
  }
  return { release: list.release, files: files };
}

function withTimeout(promise, ms) {
  return new Promise(function (resolve, reject) {
    var timer = setTimeout(function () { reject(new Error('timeout')); }, ms);
    promise.then(function (v) { clearTimeout(timer); resolve(v); },
      function (e) { clearTimeout(timer); reject(e); });
  });
}

// What the network says the release is: { release, files }; null only where
// the server says release.json is not there (404, 410); undefined for no
// answer, a time-out, a server error or anything that is not a release list.
function askNetwork() {
  return withTimeout(fetch(SCOPE + LIST, { cache: 'no-store', credentials: 'same-origin' }), ASK_TIMEOUT_MS)
    .then(function (response) {
      if (response.status === 404 || response.status === 410) return null;
      if (!response.ok) return undefined;
      return withTimeout(response.json(), ASK_TIMEOUT_MS).then(function (list) {
        return validRelease(list) || undefined;
      });
    }).catch(function () {
      return undefined;
    });
}

// A kept response: the bytes, under the URL asked (never the redirected
// response as it came).
function keptResponse(response, bytes) {
  // Only the type: the server's length and encoding were those of what it
  // sent, not of these bytes.
  var type = response.headers.get('Content-Type');
  return new Response(bytes, { status: 200, statusText: 'OK', headers: type ? { 'Content-Type': type } : {} });
}

function hex(buffer) {
  return Array.prototype.map.call(new Uint8Array(buffer), function (b) {
    return (b < 16 ? '0' : '') + b.toString(16);
  }).join('');
}

// A release is kept whole while its list is in its cache: the list goes in
// last, and leaves first when the release is given up. caches.match with a
// cacheName never creates a cache, as caches.open would.
function isKept(name) {
  return caches.match(SCOPE + LIST, { cacheName: PREFIX + name }).then(function (hit) { return !!hit; });
}

function keptReleases() {
  return caches.keys().then(function (keys) {
    return keys.filter(function (k) { return k.indexOf(PREFIX) === 0; })
      .map(function (k) { return k.slice(PREFIX.length); });
  });
}

// The release kept whole in this folder, if any (the newest kept, should an
// older one not have been given up yet).
function keptRelease() {
  return keptReleases().then(function (names) {
    return Promise.all(names.map(isKept)).then(function (whole) {
      var found = '';
      names.forEach(function (n, i) { if (whole[i]) found = n; });
      return found;
    });
  });
}

// Fetches one file fresh from the server (revalidated, never an older copy
// the browser holds) and checks it is the file the list names: its size and
// its SHA-256.
function fetchChecked(file) {
  return fetch(file.url, { cache: 'no-cache', credentials: 'same-origin' }).then(function (response) {
    if (!response.ok) throw new Error(file.name + ': ' + response.status);
    return response.arrayBuffer().then(function (bytes) {
      if (bytes.byteLength !== file.bytes) throw new Error(file.name + ': ' + bytes.byteLength + ' bytes');
      return crypto.subtle.digest('SHA-256', bytes).then(function (digest) {
        if (hex(digest) !== file.sha256) throw new Error(file.name + ': another file');
        return keptResponse(response, bytes);
      });
    });
  });
}

// Fills the release's cache from the network, every file checked, then reads
// release.json again: only if it still names this release (an upload did not
// go on meanwhile) does the list go in, and the release is kept. Then the
// older releases of this folder are given up. A file that does not come
// whole or is another release's (a broken or half-done upload) leaves the
// release not kept, and the older one in place.
function keep(list) {
  if (keeping.has(list.release)) return keeping.get(list.release);
  var name = PREFIX + list.release;
  var job = caches.open(name).then(function (cache) {
    return Promise.all(list.files.map(function (file) {
      return fetchChecked(file).then(function (response) {
        return cache.put(file.url, response);
      });
    })).then(function () {
      return fetch(SCOPE + LIST, { cache: 'no-cache', credentials: 'same-origin' });
    }).then(function (response) {
      if (!response.ok) throw new Error(LIST + ': ' + response.status);
      return response.text().then(function (text) {
        var again = validRelease(JSON.parse(text));
        if (!again || again.release !== list.release) throw new Error(LIST + ': another release');
        return cache.put(SCOPE + LIST, keptResponse(response, text));
      });
    });
  }).then(function () {
    return giveUp(list.release);
  }).then(function () {
    tellPages(list.release);
    return true;
  }, function () {
    return caches.delete(name).then(function () { return false; });
  });
  keeping.set(list.release, job);
  return job.then(function (done) {
    keeping.delete(list.release);
    return done;
  });
}

// Gives up every kept release of this folder but `except`: no new visit
// chooses them; their files go once no page plays from them.
function giveUp(except) {
  return keptReleases().then(function (names) {
    return Promise.all(names.filter(function (n) { return n !== except; }).map(function (n) {
      return caches.open(PREFIX + n).then(function (cache) { return cache.delete(SCOPE + LIST); });
    }));
  }).then(sweep);
}

// The pages of this folder, controlled yet or not (a first visit's page is
// not): pages in other folders, a copy of the game below this one
// included, have workers of their own.
function ownPages() {
  return self.clients.matchAll({ type: 'window', includeUncontrolled: true }).then(function (pages) {
    return pages.filter(function (page) {
      var url = new URL(page.url);
      return url.origin + url.pathname.slice(0, url.pathname.lastIndexOf('/') + 1) === SCOPE;
    });
  });
}

// Deletes the caches of this folder that are neither kept whole nor being
// kept nor played by a page. Pages this worker does not control play from
// the network; a page it controls but does not know (the worker was started
// afresh since) may play any of them: they then wait for a later visit. A
// visit that has just begun is not among the open pages yet: its choice
// counts until its page has asked for a file, or for a while.
function sweep() {
  return self.clients.matchAll({ type: 'window' }).then(function (pages) {
    var unknown = pages.some(function (page) { return !playing.has(page.id); });
    if (unknown) return;
    var open = new Set(pages.map(function (page) { return page.id; }));
    var now = Date.now();
    playing.forEach(function (release, id) {
      if (!open.has(id) && (release.seen || now - release.since > STARTING_MS)) playing.delete(id);
    });
    return Promise.all(Array.from(playing.values())).then(function (played) {
      return keptReleases().then(function (names) {
        return Promise.all(names.map(function (n) {
          if (keeping.has(n) || played.indexOf(n) >= 0) return false;
          return isKept(n).then(function (whole) { return whole || caches.delete(PREFIX + n); });
        }));
      });
    });
  });
}

function tellPages(release) {
  return ownPages().then(function (pages) {
    pages.forEach(function (page) {
      page.postMessage({ type: 'atoll-offline', release: release });
    });
  });
}

// After a visit has started: what the network says the release is now. A
// new release is kept for the next visit; a site that has none any more
// gives up the kept one.
function update() {
  return askNetwork().then(function (list) {
    if (list === undefined) return sweep();
    if (list === null) return giveUp('');
    return isKept(list.release).then(function (kept) {
      return kept ? sweep() : keep(list);
    });
  });
}

// Which release a visit plays: the kept one, at once; the network where
// none is kept. The network is asked in the background.
function choose(event) {
  var release = keptRelease();
  event.waitUntil(release.then(update));
  return release;
}

function fromRelease(release, request) {
  if (!release) return fetch(request);
  var url = new URL(request.url);
  url.search = '';
  url.hash = '';
  if (url.href === SCOPE) url.href = SCOPE + 'index.html';
  return caches.match(url.href, { cacheName: PREFIX + release }).then(function (hit) {
    return hit || fetch(request);
  });
}

self.addEventListener('install', function (event) {
  self.skipWaiting();
  event.waitUntil(askNetwork().then(function (list) {
    if (!list) return false;
    return isKept(list.release).then(function (kept) { return kept || keep(list); });
  }));
});

self.addEventListener('fetch', function (event) {
  var request = event.request;
  if (request.method !== 'GET' || request.url.indexOf(SCOPE) !== 0) return;
  // A visit chooses its release once, at its page; the page's files follow
  // that choice (a worker started afresh in between chooses again).
  var page = request.mode === 'navigate' ? event.resultingClientId : event.clientId;
  var release = page ? playing.get(page) : undefined;
  if (!release) {
    release = choose(event);
    release.since = Date.now();
    if (page) playing.set(page, release);
  } else if (request.mode !== 'navigate') {
    release.seen = true;
  }
  event.respondWith(release.then(function (r) {
    return fromRelease(r, request);
  }));
});

// A page asks which release is kept for offline play, and which it plays.
self.addEventListener('message', function (event) {
  if (!event.data || event.data.type !== 'atoll-offline?' || !event.source) return;
  var source = event.source;
  var played = playing.get(source.id) || Promise.resolve(undefined);
  event.waitUntil(Promise.all([keptRelease(), played]).then(function (found) {
    if (found[0]) source.postMessage({ type: 'atoll-offline', release: found[0], playing: found[1] });
  }));
});
