// The page around the game: checks for WebGL 2, shows the download, starts the engine, asks
// for fullscreen and landscape on the first touch, covers a screen held upright with the
// "turn your phone" prompt (the engine pauses the game meanwhile), and shows the screens a page needs that a
// desktop program does not (the "you can close this tab" screen, a clear message when the
// game cannot run). The engine does the rest (Engine/Runtime/BrowserApplicationWeb.cpp, its page side
// Engine/Runtime/BrowserApplicationPage.js).
(function () {
  'use strict';

  var canvas = document.getElementById('canvas');
  var loading = document.getElementById('loading');
  var loadingFill = document.getElementById('loading-fill');
  var loadingText = document.getElementById('loading-text');
  var quitScreen = document.getElementById('quit');
  var turnPrompt = document.getElementById('turn');

  var resolveReady, rejectReady;
  var ready = new Promise(function (resolve, reject) {
    resolveReady = resolve;
    rejectReady = reject;
  });
  ready.catch(function () {});

  function showMessage(title, text) {
    loading.classList.add('hidden');
    quitScreen.classList.add('hidden');
    document.getElementById('message-title').textContent = title;
    document.getElementById('message-text').textContent = text;
    document.getElementById('message').classList.remove('hidden');
    rejectReady(new Error(title + ': ' + text));
  }

  function hasWebGL2() {
    try {
      var gl = document.createElement('canvas').getContext('webgl2');
      if (!gl) return false;
      // Give the probe's context back at once; browsers allow only a few at a time.
      var lose = gl.getExtension('WEBGL_lose_context');
      if (lose) lose.loseContext();
      return true;
    } catch (e) {
      return false;
    }
  }

  var noWebGL2Title = 'WebGL 2 is needed';
  var noWebGL2Text = 'Harrowmark draws with WebGL 2, which this browser does not offer here. ' +
    'A current Chrome, Edge, Firefox or Safari (iOS 15 or later) has it; check that hardware ' +
    'acceleration is switched on in the browser\'s settings.';

  if (!hasWebGL2()) {
    showMessage(noWebGL2Title, noWebGL2Text);
    window.harrowmark = { ready: ready };
    return;
  }

  // Emscripten's file packager reports "Downloading data... (loaded/total)".
  function setStatus(text) {
    var match = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(text || '');
    if (match) {
      var loaded = Number(match[1]), total = Number(match[2]);
      var fraction = total > 0 ? Math.min(1, loaded / total) : 0;
      loadingFill.style.width = (fraction * 100).toFixed(1) + '%';
      loadingText.textContent = 'Loading ' + (loaded / 1048576).toFixed(1) + ' of ' +
        (total / 1048576).toFixed(1) + ' MB';
    } else if (text) {
      loadingText.textContent = 'Starting\u2026';
    }
  }

  function onEngine(what, detail) {
    if (what === 'started') {
      loading.classList.add('hidden');
      resolveReady();
    } else if (what === 'turn') {
      turnPrompt.classList.remove('hidden');
    } else if (what === 'turned') {
      turnPrompt.classList.add('hidden');
    } else if (what === 'quit') {
      quitScreen.classList.remove('hidden');
    } else if (what === 'no-webgl2') {
      showMessage(noWebGL2Title, detail + ' ' + noWebGL2Text);
    } else if (what === 'failed') {
      showMessage('The game could not start', detail + ' The browser\'s console says more.');
    }
  }

  document.getElementById('back-to-menu').addEventListener('click', function () {
    quitScreen.classList.add('hidden');
    Module._engine_back_from_quit();
  });

  // Fullscreen and an orientation lock need a user gesture; a touch's end is one. Browsers
  // that refuse (iOS Safari outside a home-screen app) are left as they are.
  var askedForFullscreen = false;
  function askForFullscreen() {
    if (askedForFullscreen) return;
    askedForFullscreen = true;
    var root = document.documentElement;
    var request = root.requestFullscreen || root.webkitRequestFullscreen;
    var lockLandscape = function () {
      if (screen.orientation && screen.orientation.lock) screen.orientation.lock('landscape').catch(function () {});
    };
    if (!request || document.fullscreenElement || document.webkitFullscreenElement) {
      lockLandscape();
      return;
    }
    try {
      var result = request.call(root, { navigationUI: 'hide' });
      if (result && result.then) result.then(lockLandscape, function () {});
    } catch (e) {
      // Refused: the game runs in the page as it is.
    }
  }
  document.addEventListener('touchend', askForFullscreen, { capture: true, passive: true });

  // iOS pinch and double-tap zoom, which touch-action alone does not stop everywhere.
  document.addEventListener('gesturestart', function (e) { e.preventDefault(); }, { passive: false });
  document.addEventListener('dblclick', function (e) { e.preventDefault(); }, { passive: false });

  // The game's state, the same JSON as a headless dump line: every object, or those at the
  // given scene paths.
  function state(paths) {
    var text = JSON.stringify(paths || []);
    var size = Module.lengthBytesUTF8(text) + 1;
    var pointer = Module._malloc(size);
    Module.stringToUTF8(text, pointer, size);
    try {
      return JSON.parse(Module.UTF8ToString(Module._engine_state(pointer)));
    } finally {
      Module._free(pointer);
    }
  }

  // What the engine's touch input holds this frame; watchTouches(true) keeps touch tracking
  // on while the game itself listens to none (in the menus).
  // Where a finger goes down to press the interface control at a scene path, in canvas
  // pixels from the bottom-left ({x, y}), or why it cannot be pressed ({reason}).
  function pressPoint(path) {
    var size = Module.lengthBytesUTF8(path) + 1;
    var pointer = Module._malloc(size);
    Module.stringToUTF8(path, pointer, size);
    try {
      return JSON.parse(Module.UTF8ToString(Module._engine_press_point(pointer)));
    } finally {
      Module._free(pointer);
    }
  }

  function touches() { return JSON.parse(Module.UTF8ToString(Module._engine_touches())); }
  function watchTouches(on) { Module._engine_watch_touches(on ? 1 : 0); }

  // The main thread's work per frame over the recent frames: {frames, meanMs, maxMs}.
  function frameStats(clear) { return JSON.parse(Module.UTF8ToString(Module._engine_frame_stats(clear ? 1 : 0))); }

  // The screen as the engine sees it: {size, pixelsPerPoint, safeArea, turnPrompt}.
  function screenState() { return JSON.parse(Module.UTF8ToString(Module._engine_screen())); }

  window.harrowmark = {
    ready: ready, state: state, pressPoint: pressPoint, touches: touches, watchTouches: watchTouches, frameStats: frameStats,
    screen: screenState,
  };

  // The two large files are asked for at once, side by side, instead of after game.js has
  // loaded and started (game.js itself comes from the page's preload link meanwhile).
  var downloadFailed = function () {
    showMessage('The game could not be downloaded', 'Check the connection and reload the page.');
  };
  var loadedBytes = { data: 0 };
  function showProgress() {
    var loaded = loadedBytes.data;
    loadingText.textContent = 'Loading ' + (loaded / 1048576).toFixed(1) + ' MB';
  }
  // The whole body of a response, counted as it arrives.
  function readCounting(response, key) {
    if (!response.ok) throw new Error(response.url + ': ' + response.status);
    if (!response.body || !response.body.getReader) return response.arrayBuffer();
    var reader = response.body.getReader();
    var parts = [];
    function next() {
      return reader.read().then(function (chunk) {
        if (chunk.done) return new Blob(parts).arrayBuffer();
        parts.push(chunk.value);
        loadedBytes[key] += chunk.value.length;
        showProgress();
        return next();
      });
    }
    return next();
  }
  var data = fetch('game.data', { credentials: 'same-origin' }).then(function (r) { return readCounting(r, 'data'); });
  // The code comes in two builds: with WebAssembly SIMD, which every current browser runs, and
  // without it for one that refuses it (told by the smallest module using a SIMD instruction),
  // so such a browser still plays instead of failing to compile the code.
  var simdProbe = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0, 10, 10, 1, 8, 0,
    65, 0, 253, 15, 253, 98, 11]);
  var hasSimd = false;
  try {
    hasSimd = WebAssembly.validate(simdProbe);
  } catch (e) {
    hasSimd = false;
  }
  var codeFile = hasSimd ? 'game.wasm' : 'game-nosimd.wasm';
  // The code compiles while it downloads (served as application/wasm); a server that says
  // otherwise gets the slower way.
  var wasm = fetch(codeFile, { credentials: 'same-origin' }).then(function (response) {
    if (!response.ok) throw new Error(response.url + ': ' + response.status);
    if (!WebAssembly.compileStreaming) return response.arrayBuffer().then(WebAssembly.compile);
    return WebAssembly.compileStreaming(response.clone()).catch(function () {
      return response.arrayBuffer().then(WebAssembly.compile);
    });
  });
  data.catch(downloadFailed);
  wasm.catch(downloadFailed);

  window.Module = {
    canvas: canvas,
    setStatus: setStatus,
    onEngine: onEngine,
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
    onAbort: function (what) {
      showMessage('The game stopped', 'Something went wrong inside the game (' + what + '). Reloading the page starts it again.');
    },
    instantiateWasm: function (imports, receive) {
      wasm.then(function (module) {
        return WebAssembly.instantiate(module, imports).then(function (instance) { receive(instance, module); });
      }).catch(function (error) {
          showMessage('The game could not start', 'Its code did not load (' + error + ').');
        });
      return {};
    },
  };

  // The data package is handed over as it is when game.js asks for it, so game.js runs only
  // once the package is here.
  data.then(function (bytes) {
    loadingFill.style.width = '100%';
    Module.getPreloadedPackage = function () { return bytes; };
    var script = document.createElement('script');
    script.src = 'game.js';
    script.async = true;
    script.onerror = downloadFailed;
    document.body.appendChild(script);
  }, function () {});

  // Kept for offline play and quick return visits once the game runs; asked for only then,
  // so its copying does not compete with the first download.
  ready.then(function () {
    if ('serviceWorker' in navigator && window.isSecureContext) {
      // The worker keeps the build this browser runs, and only that one.
      var worker = hasSimd ? 'service-worker.js' : 'service-worker.js?code=' + codeFile;
      navigator.serviceWorker.register(worker).catch(function (e) { console.warn('No offline copy: ' + e); });
    }
  }, function () {});
})();
