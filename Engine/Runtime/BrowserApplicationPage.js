// The page side of the browser application, linked as an Emscripten JavaScript library: the
// listeners that hand the browser's events to the engine's exported functions, and the few
// page services the engine calls (safe area, sound, vibration, wake lock, notices to the
// page). Positions are converted here, where the canvas's layout is known: canvas pixels,
// origin at the bottom-left, y up.
mergeInto(LibraryManager.library, {
  engine_page_install_listeners: function (selectorPointer) {
    var canvas = document.querySelector(UTF8ToString(selectorPointer));
    var Down = 0, Move = 1, Up = 2, Cancel = 3;
    var MousePointer = -1;
    function toCanvas(e) {
      var rect = canvas.getBoundingClientRect();
      var sx = rect.width > 0 ? canvas.width / rect.width : 1;
      var sy = rect.height > 0 ? canvas.height / rect.height : 1;
      return [(e.clientX - rect.left) * sx, canvas.height - (e.clientY - rect.top) * sy];
    }
    function touches(kind) {
      return function (e) {
        // No scrolling, zooming, text selection or emulated mouse events under the fingers.
        e.preventDefault();
        for (var i = 0; i < e.changedTouches.length; ++i) {
          var t = e.changedTouches[i];
          var p = toCanvas(t);
          _engine_pointer(kind, t.identifier, p[0], p[1]);
        }
      };
    }
    var options = {passive: false};
    canvas.addEventListener('touchstart', touches(Down), options);
    canvas.addEventListener('touchmove', touches(Move), options);
    canvas.addEventListener('touchend', touches(Up), options);
    canvas.addEventListener('touchcancel', touches(Cancel), options);

    var mouseDown = false;
    canvas.addEventListener('mousedown', function (e) {
      if (e.button !== 0) return;
      e.preventDefault();
      mouseDown = true;
      var p = toCanvas(e);
      _engine_pointer(Down, MousePointer, p[0], p[1]);
    });
    window.addEventListener('mousemove', function (e) {
      if (!mouseDown) return;
      var p = toCanvas(e);
      _engine_pointer(Move, MousePointer, p[0], p[1]);
    });
    window.addEventListener('mouseup', function (e) {
      if (e.button !== 0 || !mouseDown) return;
      mouseDown = false;
      var p = toCanvas(e);
      _engine_pointer(Up, MousePointer, p[0], p[1]);
    });
    canvas.addEventListener('contextmenu', function (e) { e.preventDefault(); });

    function focusChanged() {
      _engine_page_focus(document.visibilityState === 'visible' ? 1 : 0, document.hasFocus() ? 1 : 0);
    }
    document.addEventListener('visibilitychange', focusChanged);
    window.addEventListener('blur', focusChanged);
    window.addEventListener('focus', focusChanged);
    window.addEventListener('pagehide', focusChanged);

    // The safe area can move without the canvas changing size (a phone turned by half a
    // turn puts the notch on the other side), so every event that may move it is a re-read.
    function layoutChanged() { _engine_layout_changed(); }
    window.addEventListener('resize', layoutChanged);
    if (typeof ResizeObserver !== 'undefined') new ResizeObserver(layoutChanged).observe(canvas);
    window.addEventListener('orientationchange', layoutChanged);
    if (screen.orientation && screen.orientation.addEventListener) screen.orientation.addEventListener('change', layoutChanged);
    if (window.visualViewport) {
      window.visualViewport.addEventListener('resize', layoutChanged);
      window.visualViewport.addEventListener('scroll', layoutChanged);
    }

    // Browsers start sound only after a user gesture; a touch's end, a click or a key is one.
    function unlockSound() {
      if (!Module.engineSoundRunning || typeof AL === 'undefined' || !AL.contexts) return;
      for (var id in AL.contexts) {
        var context = AL.contexts[id];
        if (context && context.audioCtx && context.audioCtx.state === 'suspended') context.audioCtx.resume();
      }
    }
    ['touchend', 'mouseup', 'keydown'].forEach(function (name) {
      window.addEventListener(name, unlockSound, {capture: true, passive: true});
    });

    // Without preventDefault the browser never gives the context back.
    canvas.addEventListener('webglcontextlost', function (e) {
      e.preventDefault();
      _engine_context_lost();
    });
    canvas.addEventListener('webglcontextrestored', function () { _engine_context_restored(); });
  },

  engine_page_visible: function () { return document.visibilityState === 'visible' ? 1 : 0; },
  engine_page_focused: function () { return document.hasFocus() ? 1 : 0; },

  // The safe area's insets in CSS pixels (left, top, right, bottom), from the page's
  // env(safe-area-inset-*) probe element; zeros where the page has none.
  engine_page_safe_area_insets: function (insets) {
    var probe = document.getElementById('safe-area-probe');
    var values = [0, 0, 0, 0];
    if (probe) {
      var style = getComputedStyle(probe);
      values = [style.paddingLeft, style.paddingTop, style.paddingRight, style.paddingBottom].map(function (v) {
        return parseFloat(v) || 0;
      });
    }
    for (var i = 0; i < 4; ++i) HEAPF32[(insets >> 2) + i] = values[i];
  },

  // Sound through Emscripten's OpenAL runs on Web Audio contexts; a hidden page stops them.
  engine_page_set_sound_running: function (running) {
    Module.engineSoundRunning = !!running;
    if (typeof AL === 'undefined' || !AL.contexts) return;
    for (var id in AL.contexts) {
      var context = AL.contexts[id];
      if (!context || !context.audioCtx) continue;
      if (running) {
        context.audioCtx.resume();
        // The engine stops the library's scheduling timer (Engine/Audio/AudioBackendOpenAL.cpp):
        // a sound started while the page was hidden is scheduled now.
        if (!context.interval && AL.scheduleContextAudio) AL.scheduleContextAudio(context);
      } else {
        context.audioCtx.suspend();
      }
    }
  },

  engine_page_vibrate: function (milliseconds) {
    if (navigator.vibrate) navigator.vibrate(milliseconds);
  },

  // Keeps the screen on while the game asks for it; the browser drops the lock whenever the
  // page is hidden, so it is asked for again on every return.
  // The engine asks every frame while it wants the screen on; a refusal (a phone saving its
  // battery refuses every time) is not asked again until the page is shown again.
  engine_page_keep_screen_on: function (keepOn) {
    var state = Module.engineWakeLock || (Module.engineWakeLock = {lock: null, asking: false, refused: false});
    if (!keepOn) {
      if (state.lock) state.lock.release();
      state.lock = null;
      return;
    }
    if (state.lock || state.asking || state.refused || !navigator.wakeLock || document.visibilityState !== 'visible') return;
    state.asking = true;
    navigator.wakeLock.request('screen').then(function (lock) {
      state.lock = lock;
      state.asking = false;
      lock.addEventListener('release', function () { state.lock = null; });
    }, function () {
      state.asking = false;
      state.refused = true;
      document.addEventListener('visibilitychange', function shown() {
        if (document.visibilityState !== 'visible') return;
        state.refused = false;
        document.removeEventListener('visibilitychange', shown);
      });
    });
  },

  // Tells the page what happened ("started", "quit", "failed", "turn", ...) through the
  // Module.onEngine handler the page sets.
  engine_page_notify: function (what, detail) {
    var handler = Module.onEngine;
    if (handler) handler(UTF8ToString(what), UTF8ToString(detail));
  },
});
