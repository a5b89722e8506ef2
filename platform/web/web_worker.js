// The page's service worker: keeps every file of one build, each checked against its hash, and serves them, network or not.
//
// scripts/lib/web-seal writes the build's version (a hash of all its files'
// contents) and the list of its files with their hashes in place of the two
// marks below. Each build keeps its files in a cache of its own, filled in
// full before the worker can take over: each file is fetched past the HTTP
// cache with its Subresource Integrity hash, so a file that is missing, cut
// short or another build's (a host part way through an upload) fails the
// install. The worker is then thrown away, the old build's worker goes on
// serving, and the browser tries again on a later visit. A worker of a new
// build that did install waits until a page asks it to take over, which a
// page does once it has all of its own files (or until no page of the old
// build is open); then it deletes the old build's cache. So a page is served
// by one build's files only, and the next visit gets all of the new build's.
'use strict';

const kCache = 'noughts-@VERSION@';
const kFiles = @FILES@;  // [path, integrity], "./" first

self.addEventListener('install', event => {
  event.waitUntil(caches.open(kCache).then(cache =>
    Promise.all(kFiles.map(([file, integrity]) =>
      fetch(new Request(file, {cache: 'reload', integrity})).then(response => {
        if (!response.ok) throw new Error(`${file}: ${response.status}`);
        return cache.put(file, response);
      }))))
    .catch(error => caches.delete(kCache).then(() => { throw error; })));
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
