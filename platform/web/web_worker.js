// The page's service worker: keeps every file of one build on the first visit and serves them, network or not.
//
// scripts/lib/web-worker writes the build's version (a hash of all its files'
// contents) and their list in place of the two marks below. Each build keeps
// its files in a cache of its own, filled in full before the worker can take
// over. A worker of a new build waits until a page asks it to take over,
// which a page does once it has all of its own files (or until no page of
// the old build is open); then it deletes the old build's cache. So a page
// is served by one build's files only, and the next visit gets all of the
// new build's.
'use strict';

const kCache = 'noughts-@VERSION@';
const kFiles = @FILES@;

self.addEventListener('install', event => {
  event.waitUntil(caches.open(kCache).then(cache =>
    cache.addAll(kFiles.map(file => new Request(file, {cache: 'reload'})))));
});

self.addEventListener('message', event => {
  if (event.data === 'take-over') self.skipWaiting();
});

self.addEventListener('activate', event => {
  event.waitUntil(caches.keys()
    .then(names => Promise.all(names.filter(name => name.startsWith('noughts-') && name !== kCache)
                                    .map(name => caches.delete(name))))
    .then(() => self.clients.claim()));
});

// The build's own files from its cache; anything else from the network.
self.addEventListener('fetch', event => {
  if (event.request.method !== 'GET') return;
  event.respondWith(caches.open(kCache)
    .then(cache => cache.match(event.request, {ignoreSearch: true}))
    .then(kept => kept || fetch(event.request)));
});
