// Keeps a copy of the game so that it starts and plays without a network, and so that a
// return visit costs only revalidations. Every request goes to the network first (the server
// answers 304 for what has not changed, so the browser's own cache gives the body), and the
// copy is the fallback when the network fails. The copy is refreshed whenever the network
// gives a different file (another validator).
'use strict';

var CacheName = 'harrowmark-game';
// The page names the code it runs when it is not the usual build (a browser without
// WebAssembly SIMD runs game-nosimd.wasm); only the known names are taken.
var Code = new URL(self.location.href).searchParams.get('code') === 'game-nosimd.wasm' ? 'game-nosimd.wasm' : 'game.wasm';
var Files = [
  './', 'index.html', 'page.js', 'page.css', 'game.js', Code, 'game.data', 'manifest.webmanifest',
  'icon-180.png', 'icon-192.png', 'icon-512.png', 'icon-maskable-512.png',
];

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(CacheName).then(function (cache) {
    // Revalidated, not downloaded again: the page has just fetched every one of them.
    return cache.addAll(Files.map(function (file) { return new Request(file, { cache: 'no-cache' }); }));
  }).then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(self.clients.claim());
});

function sameFile(a, b) {
  var tagA = a && a.headers.get('ETag'), tagB = b && b.headers.get('ETag');
  return !!tagA && tagA === tagB;
}

self.addEventListener('fetch', function (event) {
  var request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(CacheName).then(function (cache) {
    var key = request.mode === 'navigate' ? './' : request;
    var fresh = request.mode === 'navigate' ? new Request(request.url, { credentials: 'same-origin' }) : request;
    return fetch(fresh, { cache: 'no-cache' }).then(function (response) {
      if (!response.ok || response.type !== 'basic') return response;
      return cache.match(key, { ignoreSearch: true }).then(function (kept) {
        if (!sameFile(kept, response)) cache.put(key, response.clone());
        return response;
      });
    }, function (failure) {
      return cache.match(key, { ignoreSearch: true }).then(function (kept) {
        if (kept) return kept;
        throw failure;
      });
    });
  }));
});
