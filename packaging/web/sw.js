// Atoll's service worker: keeps every file of the release the page came
// from, so that the next visit starts from that copy and plays offline.
//
// A release is what release.json beside the page lists (written when the
// release zip is packed): its name ("<version>-<hash of its files>") and its
// files. Each release is kept in a cache of its own, named for this page's
// folder and the release, and filled whole before it is used: a page is
// served from one release's cache or from the network, never from two
// releases at once. Once a release is kept whole, the caches of older ones
// in this folder go.
//
// On each visit the worker asks the network for release.json first: the same
// release is served from its cache; a new one is played from the network
// while it is kept for the next visit; no answer (offline) plays the kept
// release. A site without release.json (a development build) is never kept.
'use strict';

var SCOPE = self.registration.scope;
var PREFIX = 'atoll ' + SCOPE + ' ';
var LIST = 'release.json';
var MAX_FILES = 1000;
var ASK_TIMEOUT_MS = 5000;

// The release each page (client) plays, as a promise of a cache's release
// name, or of '' for the network.
var playing = new Map();
// Releases being kept, by name: one filling at a time each.
var keeping = new Map();

// release.json's contents if they are a release: a name and a list of plain
// file names inside this folder with their sizes. Anything else is no
// release.
function validRelease(list) {
  if (!list || typeof list.release !== 'string' || !/^[A-Za-z0-9._-]{1,100}$/.test(list.release)) return null;
  if (!Array.isArray(list.files) || list.files.length === 0 || list.files.length > MAX_FILES) return null;
  var files = [];
  for (var i = 0; i < list.files.length; i++) {
    var f = list.files[i];
    var name = f && typeof f.name === 'string' ? f.name : '';
    var parts = name.split('/');
    if (!name || name.length > 200 || /[\\?#:%]/.test(name) ||
        parts.some(function (p) { return p === '' || p === '.' || p === '..'; })) return null;
    if (!Number.isSafeInteger(f.bytes) || f.bytes < 0) return null;
    files.push({ name: name, bytes: f.bytes });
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

// What the network says the release is: { release, files }, null for a site
// that has none, or undefined when the network does not answer.
function askNetwork() {
  return withTimeout(fetch(SCOPE + LIST, { cache: 'no-store', credentials: 'same-origin' }), ASK_TIMEOUT_MS)
    .then(function (response) {
      if (!response.ok) return null;
      return response.json().then(validRelease, function () { return null; });
    }, function () {
      return undefined;
    });
}

// A release is kept whole once its list is in its cache: the list goes in
// last.
function isKept(name) {
  return caches.open(PREFIX + name).then(function (cache) {
    return cache.match(SCOPE + LIST);
  }).then(function (hit) { return !!hit; });
}

function keptReleases() {
  return caches.keys().then(function (keys) {
    return keys.filter(function (k) { return k.indexOf(PREFIX) === 0; })
      .map(function (k) { return k.slice(PREFIX.length); });
  });
}

// The release kept whole in this folder, if any (the newest kept, should an
// older one not have gone yet).
function keptRelease() {
  return keptReleases().then(function (names) {
    return Promise.all(names.map(isKept)).then(function (whole) {
      var found = '';
      names.forEach(function (n, i) { if (whole[i]) found = n; });
      return found;
    });
  });
}

// Fills the release's cache from the network, every file fresh from the
// server (revalidated, never an older copy the browser holds) and of the
// size the list gives, then its list; then the older releases of this folder
// go. A file that does not come whole (a broken upload) leaves the release
// not kept, and the older one in place.
function keep(list) {
  if (keeping.has(list.release)) return keeping.get(list.release);
  var name = PREFIX + list.release;
  var job = caches.open(name).then(function (cache) {
    return Promise.all(list.files.map(function (file) {
      var url = new URL(file.name, SCOPE).href;
      return fetch(url, { cache: 'no-cache', credentials: 'same-origin' }).then(function (response) {
        if (!response.ok) throw new Error(file.name + ': ' + response.status);
        return response.clone().arrayBuffer().then(function (bytes) {
          if (bytes.byteLength !== file.bytes) throw new Error(file.name + ': ' + bytes.byteLength + ' bytes');
          return cache.put(url, response);
        });
      });
    })).then(function () {
      return fetch(SCOPE + LIST, { cache: 'no-cache', credentials: 'same-origin' });
    }).then(function (response) {
      if (!response.ok) throw new Error(LIST + ': ' + response.status);
      return cache.put(SCOPE + LIST, response);
    });
  }).then(function () {
    return keptReleases().then(function (names) {
      return Promise.all(names.filter(function (n) { return n !== list.release; })
        .map(function (n) { return caches.delete(PREFIX + n); }));
    });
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

function tellPages(release) {
  return self.clients.matchAll({ includeUncontrolled: true }).then(function (pages) {
    pages.forEach(function (page) {
      page.postMessage({ type: 'atoll-offline', release: release });
    });
  });
}

// Which release a visit plays: the kept one when the network names it or
// does not answer; the network while a new release is being kept (which
// starts here) or where the site has none.
function choose(event) {
  return askNetwork().then(function (list) {
    if (list === undefined) return keptRelease();
    if (list === null) return '';
    return isKept(list.release).then(function (kept) {
      if (kept) return list.release;
      event.waitUntil(keep(list));
      return '';
    });
  });
}

function fromRelease(release, request) {
  if (!release) return fetch(request);
  var url = new URL(request.url);
  url.search = '';
  url.hash = '';
  if (url.href === SCOPE) url.href = SCOPE + 'index.html';
  return caches.open(PREFIX + release).then(function (cache) {
    return cache.match(url.href);
  }).then(function (hit) {
    return hit || fetch(request);
  });
}

self.addEventListener('install', function (event) {
  self.skipWaiting();
  event.waitUntil(askNetwork().then(function (list) {
    return list ? keep(list) : false;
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
    if (page) playing.set(page, release);
  }
  event.respondWith(release.then(function (r) {
    return fromRelease(r, request);
  }));
});

// A page asks which release is kept for offline play.
self.addEventListener('message', function (event) {
  if (!event.data || event.data.type !== 'atoll-offline?' || !event.source) return;
  keptRelease().then(function (release) {
    if (release) event.source.postMessage({ type: 'atoll-offline', release: release });
  });
});
