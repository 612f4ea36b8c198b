#include "Engine/Runtime/BrowserApplication.h"

#include "Engine/Audio/AudioBackend.h"

#include <GLES3/gl3.h>
#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "Engine/Audio/AudioBackend.h"
#include "Engine/Core/Log.h"
#include "Engine/Platform/LocalStoragePreferenceStorage.h"
#include "Engine/Platform/FramePacer.h"
#include "Engine/Platform/PointerFingers.h"
#include "Engine/Reflect/JsonFields.h"
#include "Engine/Runtime/FramePainter.h"
#include "Engine/Runtime/StateDump.h"
#include "Engine/Runtime/GameHost.h"
#include "Engine/Runtime/World.h"
#include "Engine/UI/InterfacePress.h"

// The page side: listeners that hand the browser's events to the exported functions below.
// Positions are converted here, where the canvas's layout is known: canvas pixels, origin at
// the bottom-left, y up.
EM_JS(void, HarrowmarkInstallPageListeners, (const char* selector), {
  var canvas = document.querySelector(UTF8ToString(selector));
  var Down = 0, Move = 1, Up = 2, Cancel = 3;
  var MousePointer = -1;
  function toCanvas(e) {
    var rect = canvas.getBoundingClientRect();
    var sx = rect.width > 0 ? canvas.width / rect.width : 1;
    var sy = rect.height > 0 ? canvas.height / rect.height : 1;
    return [(e.clientX - rect.left) * sx, canvas.height - (e.clientY - rect.top) * sy];
  }
  function touches(kind) {
    return function(e) {
      // No scrolling, zooming, text selection or emulated mouse events under the fingers.
      e.preventDefault();
      for (var i = 0; i < e.changedTouches.length; ++i) {
        var t = e.changedTouches[i];
        var p = toCanvas(t);
        _harrowmark_pointer(kind, t.identifier, p[0], p[1]);
      }
    };
  }
  var options = {passive: false};
  canvas.addEventListener("touchstart", touches(Down), options);
  canvas.addEventListener("touchmove", touches(Move), options);
  canvas.addEventListener("touchend", touches(Up), options);
  canvas.addEventListener("touchcancel", touches(Cancel), options);

  var mouseDown = false;
  canvas.addEventListener("mousedown", function(e) {
    if (e.button !== 0) return;
    e.preventDefault();
    mouseDown = true;
    var p = toCanvas(e);
    _harrowmark_pointer(Down, MousePointer, p[0], p[1]);
  });
  window.addEventListener("mousemove", function(e) {
    if (!mouseDown) return;
    var p = toCanvas(e);
    _harrowmark_pointer(Move, MousePointer, p[0], p[1]);
  });
  window.addEventListener("mouseup", function(e) {
    if (e.button !== 0 || !mouseDown) return;
    mouseDown = false;
    var p = toCanvas(e);
    _harrowmark_pointer(Up, MousePointer, p[0], p[1]);
  });
  canvas.addEventListener("contextmenu", function(e) { e.preventDefault(); });

  function focusChanged() {
    _harrowmark_page_focus(document.visibilityState === "visible" ? 1 : 0, document.hasFocus() ? 1 : 0);
  }
  document.addEventListener("visibilitychange", focusChanged);
  window.addEventListener("blur", focusChanged);
  window.addEventListener("focus", focusChanged);
  window.addEventListener("pagehide", focusChanged);

  // Browsers start sound only after a user gesture; a touch's end, a click or a key is one.
  function unlockSound() {
    if (!Module.harrowmarkSoundRunning || typeof AL === "undefined" || !AL.contexts) return;
    for (var id in AL.contexts) {
      var context = AL.contexts[id];
      if (context && context.audioCtx && context.audioCtx.state === "suspended") context.audioCtx.resume();
    }
  }
  ["touchend", "mouseup", "keydown"].forEach(function(name) {
    window.addEventListener(name, unlockSound, {capture: true, passive: true});
  });

  // Without preventDefault the browser never gives the context back.
  canvas.addEventListener("webglcontextlost", function(e) {
    e.preventDefault();
    _harrowmark_context_lost();
  });
  canvas.addEventListener("webglcontextrestored", function() { _harrowmark_context_restored(); });

  // Reading the canvas's size forces a layout, so it is read only after something resized it.
  function resized() { Module.harrowmarkResized = true; }
  if (typeof ResizeObserver !== "undefined") new ResizeObserver(resized).observe(canvas);
  window.addEventListener("resize", resized);
});

EM_JS(int, HarrowmarkTakeResized, (), {
  var resized = Module.harrowmarkResized !== false;
  Module.harrowmarkResized = false;
  return resized ? 1 : 0;
});

EM_JS(int, HarrowmarkPageVisible, (), { return document.visibilityState === "visible" ? 1 : 0; });
EM_JS(int, HarrowmarkPageFocused, (), { return document.hasFocus() ? 1 : 0; });

// The safe area's insets in CSS pixels (left, top, right, bottom), from the page's
// env(safe-area-inset-*) probe element; zeros where the page has none.
EM_JS(void, HarrowmarkSafeAreaInsets, (float* insets), {
  var probe = document.getElementById("safe-area-probe");
  var values = [0, 0, 0, 0];
  if (probe) {
    var style = getComputedStyle(probe);
    values = [style.paddingLeft, style.paddingTop, style.paddingRight, style.paddingBottom].map(function(v) {
      return parseFloat(v) || 0;
    });
  }
  for (var i = 0; i < 4; ++i) HEAPF32[(insets >> 2) + i] = values[i];
});

// Sound through Emscripten's OpenAL runs on Web Audio contexts; a hidden page stops them.
EM_JS(void, HarrowmarkSetSoundRunning, (int running), {
  Module.harrowmarkSoundRunning = !!running;
  if (typeof AL === "undefined" || !AL.contexts) return;
  for (var id in AL.contexts) {
    var context = AL.contexts[id];
    if (!context || !context.audioCtx) continue;
    if (running) context.audioCtx.resume();
    else context.audioCtx.suspend();
  }
});

EM_JS(void, HarrowmarkVibrate, (int milliseconds), {
  if (navigator.vibrate) navigator.vibrate(milliseconds);
});

// Keeps the screen on while the game asks for it; the browser drops the lock whenever the
// page is hidden, so it is asked for again on every return.
EM_JS(void, HarrowmarkKeepScreenOn, (int keepOn), {
  var state = Module.harrowmarkWakeLock || (Module.harrowmarkWakeLock = {lock: null, asking: false});
  if (!keepOn) {
    if (state.lock) state.lock.release();
    state.lock = null;
    return;
  }
  if (state.lock || state.asking || !navigator.wakeLock || document.visibilityState !== "visible") return;
  state.asking = true;
  navigator.wakeLock.request("screen").then(function(lock) {
    state.lock = lock;
    state.asking = false;
    lock.addEventListener("release", function() { state.lock = null; });
  }, function() { state.asking = false; });
});

EM_JS(void, HarrowmarkNotifyPage, (const char* what, const char* detail), {
  var handler = Module.onHarrowmark;
  if (handler) handler(UTF8ToString(what), UTF8ToString(detail));
});

namespace Engine {

namespace {

const char* PhaseName(TouchPhase phase) {
  switch (phase) {
    case TouchPhase::Began: return "Began";
    case TouchPhase::Moved: return "Moved";
    case TouchPhase::Stationary: return "Stationary";
    case TouchPhase::Ended: return "Ended";
    case TouchPhase::Cancelled: return "Cancelled";
  }
  return "Began";
}

enum PointerKind : int { PointerDown = 0, PointerMove = 1, PointerUp = 2, PointerCancel = 3 };

// Log lines kept for the next state read; older ones go once the page has not asked for a
// long while, so a page nobody reads cannot fill its memory.
constexpr std::size_t MaximumPendingLogLines = 500;

// The log lines since the page last read the state, from the very first one (the storage
// and the preference store report while the world is being made).
class PendingLog {
 public:
  PendingLog() {
    Log::AddListener([this](const LogEntry& entry) {
      if (lines.size() >= MaximumPendingLogLines) lines.pop_front();
      lines.push_back(entry);
    });
  }

  std::vector<LogEntry> Take() {
    std::vector<LogEntry> taken(lines.begin(), lines.end());
    lines.clear();
    return taken;
  }

 private:
  std::deque<LogEntry> lines;
};

WorldOptions MakeWorldOptions(const BrowserOptions& options, const ApplicationInfo& info) {
  auto storage = std::make_unique<LocalStoragePreferenceStorage>(options.preferencesKey);
  return WorldOptionsFor(info, {.assets = options.assetsRoot, .preferenceStorage = std::move(storage)});
}

// The last frames' durations in a fixed ring: measuring allocates nothing.
class FrameTimes {
 public:
  static constexpr int Capacity = 600;

  void Add(double milliseconds) {
    times[static_cast<std::size_t>(next)] = milliseconds;
    next = (next + 1) % Capacity;
    count = std::min(count + 1, Capacity);
  }
  int Count() const { return count; }
  double Mean() const {
    double sum = 0.0;
    for (int i = 0; i < count; ++i) sum += times[static_cast<std::size_t>(i)];
    return count > 0 ? sum / count : 0.0;
  }
  double Max() const {
    double most = 0.0;
    for (int i = 0; i < count; ++i) most = std::max(most, times[static_cast<std::size_t>(i)]);
    return most;
  }
  void Clear() { count = next = 0; }

 private:
  std::array<double, Capacity> times{};
  int next = 0;
  int count = 0;
};

class BrowserApplication {
 public:
  BrowserApplication(BrowserOptions options_, const ApplicationInfo& info)
      : options(std::move(options_)), world(MakeWorldOptions(options, info)) {
    // OpenAL over Web Audio; a page without audio stays on the silent backend.
    world.GetAudio().SetBackend(CreateDeviceAudioBackend());
  }

  bool Start(const GameInstaller& install) {
    if (!CreateContext()) {
      HarrowmarkNotifyPage("no-webgl2", "This browser did not give the page a WebGL 2 context.");
      return false;
    }
    std::string reason;
    if (!CreatePainter(reason)) {
      HarrowmarkNotifyPage("failed", ("The graphics cannot draw the game: " + reason + ".").c_str());
      return false;
    }
    UpdateCanvasSize();
    world.GetDevice().vibrateHook = [this] { HarrowmarkVibrate(options.vibrationMilliseconds); };
    // OpenAL over Web Audio; the browser keeps it silent until the first gesture.
    world.GetAudio().SetBackend(CreateDeviceAudioBackend());
    if (install) install(world);
    if (!world.LoadScene(options.scene)) {
      HarrowmarkNotifyPage("failed", ("The scene \"" + options.scene + "\" could not be loaded.").c_str());
      return false;
    }
    HarrowmarkInstallPageListeners(options.canvas.c_str());
    hasFocus = true;
    SetPageFocus(HarrowmarkPageVisible() != 0, HarrowmarkPageFocused() != 0);
    UpdateSound();
    lastFrame = lastTick = emscripten_get_now() / 1000.0;
    HarrowmarkNotifyPage("started", "");
    return true;
  }

  void Frame() {
    double now = emscripten_get_now() / 1000.0;
    double elapsed = now - lastFrame;
    lastFrame = now;
    if (quitScreenShown) return;
    if (!DueForTick(elapsed)) return;
    if (HarrowmarkTakeResized()) UpdateCanvasSize();
    float realDelta = static_cast<float>(now - lastTick);
    lastTick = now;
    if (options.driver && !options.driver(world)) options.driver = nullptr;
    world.Tick(realDelta);
    Paint();
    frameTimes.Add(emscripten_get_now() - now * 1000.0);
    KeepScreenOnAsAsked();
    if (world.GetDevice().QuitRequested()) ShowQuitScreen();
  }

  // The work of the recent frames on the main thread (simulation and drawing commands), in
  // milliseconds: {"frames": N, "meanMs": M, "maxMs": X}.
  // `clear`: start counting afresh after this read.
  const std::string& FrameStats(bool clear) {
    frameStatsText = Json{{"frames", frameTimes.Count()}, {"meanMs", frameTimes.Mean()}, {"maxMs", frameTimes.Max()}}.dump();
    if (clear) frameTimes.Clear();
    return frameStatsText;
  }

  void Pointer(int kind, double pointerId, float x, float y) {
    auto id = static_cast<std::int64_t>(pointerId);
    switch (kind) {
      case PointerDown: fingers.Down(id, {x, y}); break;
      case PointerMove: fingers.Move(id, {x, y}); break;
      case PointerUp: fingers.Up(id, {x, y}); break;
      case PointerCancel: fingers.Cancel(id); break;
      default: break;
    }
  }

  // The application has focus while the page is visible and its window focused.
  void SetPageFocus(bool visible, bool focused) {
    bool nowFocused = visible && focused;
    if (nowFocused == hasFocus) return;
    hasFocus = nowFocused;
    if (!hasFocus) fingers.Forget();
    world.SetFocus(hasFocus);
    UpdateSound();
    if (hasFocus) {
      // The browser sent no frames while hidden; the gap is not a frame to simulate.
      lastFrame = lastTick = emscripten_get_now() / 1000.0;
      KeepScreenOnAsAsked();
    }
  }

  void ContextLost() {
    contextLost = true;
    // Everything it held on the GPU is gone; letting go of it now is harmless (WebGL ignores
    // calls on a lost context) and frees the names for the new context.
    painter.reset();
    Log::Warning("The WebGL context was lost; the game goes on and drawing resumes when it is restored");
    HarrowmarkNotifyPage("context-lost", "");
  }

  void ContextRestored() {
    // A fresh context handle gives fresh object tables; everything on the GPU is built anew.
    if (context > 0) emscripten_webgl_destroy_context(context);
    context = 0;
    std::string reason;
    if (!CreateContext() || !CreatePainter(reason)) {
      Log::Error("The WebGL context could not be made again after it was lost" + (reason.empty() ? "" : ": " + reason));
      HarrowmarkNotifyPage("no-webgl2", "The page lost its WebGL 2 context and could not get it back.");
      return;
    }
    contextLost = false;
    canvasWidth = canvasHeight = 0;
    UpdateCanvasSize();
    Log::Info("The WebGL context was restored");
    HarrowmarkNotifyPage("context-restored", "");
  }

  void BackFromQuitScreen() {
    if (!quitScreenShown) return;
    quitScreenShown = false;
    world.GetDevice().CancelQuit();
    lastFrame = lastTick = emscripten_get_now() / 1000.0;
    UpdateSound();
  }

  const std::string& State(const char* pathsJson) {
    std::vector<std::string> paths;
    if (pathsJson && *pathsJson) {
      Json parsed = Json::parse(pathsJson, nullptr, false);
      if (parsed.is_array())
        for (const Json& path : parsed)
          if (path.is_string()) paths.push_back(path.get<std::string>());
    }
    std::vector<LogEntry> lines = pendingLog.Take();
    stateText = DumpWorld(world, paths, lines).dump(-1, ' ', false, Json::error_handler_t::replace);
    return stateText;
  }

  // An automation user of the counted tracking switch, so touches can be watched while the
  // game itself listens to none (in the menus).
  void WatchTouches(bool watch) {
    if (watch == watchingTouches) return;
    watchingTouches = watch;
    if (watch) world.GetTouch().EnableTracking();
    else world.GetTouch().DisableTracking();
  }

  // Where a finger goes down to press the control at `path`, in canvas pixels from the
  // bottom-left: {"x": X, "y": Y}, or {"reason": WHY} when a finger there would not press it.
  const std::string& PressPoint(const char* path) {
    Vec2 point;
    std::string reason;
    Json j = FindPressPoint(world.GetScene(), path ? path : "", point, reason)
                 ? Json{{"x", FloatToJson(point.x)}, {"y", FloatToJson(point.y)}}
                 : Json{{"reason", reason}};
    pressPointText = j.dump();
    return pressPointText;
  }

  const std::string& Touches() {
    Json list = Json::array();
    for (const Touch& t : world.GetTouch().Touches()) {
      list.push_back({{"fingerId", t.fingerId},
                      {"phase", PhaseName(t.phase)},
                      {"position", {FloatToJson(t.position.x), FloatToJson(t.position.y)}},
                      {"delta", {FloatToJson(t.delta.x), FloatToJson(t.delta.y)}}});
    }
    Json j{{"frame", world.GetTime().frameCount},
           {"screen", {world.GetDevice().ScreenWidth(), world.GetDevice().ScreenHeight()}},
           {"touches", std::move(list)}};
    touchesText = j.dump();
    return touchesText;
  }

 private:
  bool CreateContext() {
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    attributes.alpha = EM_FALSE;
    attributes.depth = EM_TRUE;
    attributes.stencil = EM_FALSE;
    attributes.antialias = EM_TRUE;
    attributes.premultipliedAlpha = EM_TRUE;
    attributes.preserveDrawingBuffer = EM_FALSE;
    attributes.enableExtensionsByDefault = EM_TRUE;
    context = emscripten_webgl_create_context(options.canvas.c_str(), &attributes);
    if (context <= 0) return false;
    return emscripten_webgl_make_context_current(context) == EMSCRIPTEN_RESULT_SUCCESS;
  }

  // Every buffer, texture and shader the game is drawn with, made in the current context.
  bool CreatePainter(std::string& reason) {
    painter = std::make_unique<FramePainter>();
    if (painter->Initialise(reason)) return true;
    painter.reset();
    return false;
  }

  bool DueForTick(double elapsed) { return pacer.DueForFrame(elapsed, world.GetTime().targetFrameRate); }

  void UpdateCanvasSize() {
    double cssWidth = 0.0, cssHeight = 0.0;
    emscripten_get_element_css_size(options.canvas.c_str(), &cssWidth, &cssHeight);
    double ratio = std::min<double>(emscripten_get_device_pixel_ratio(), options.maximumPixelRatio);
    if (!(ratio > 0.0)) ratio = 1.0;
    int width = std::max(1, static_cast<int>(std::lround(cssWidth * ratio)));
    int height = std::max(1, static_cast<int>(std::lround(cssHeight * ratio)));
    if (width == canvasWidth && height == canvasHeight && ratio == pixelRatio) return;
    canvasWidth = width;
    canvasHeight = height;
    pixelRatio = ratio;
    emscripten_set_canvas_element_size(options.canvas.c_str(), width, height);
    Device& device = world.GetDevice();
    device.SetScreenSize(width, height);
    UpdateSafeArea(device, static_cast<float>(ratio));
  }

  void UpdateSafeArea(Device& device, float ratio) {
    float insets[4] = {0, 0, 0, 0};  // left, top, right, bottom in CSS pixels
    HarrowmarkSafeAreaInsets(insets);
    if (insets[0] <= 0 && insets[1] <= 0 && insets[2] <= 0 && insets[3] <= 0) {
      device.ResetSafeArea();
      return;
    }
    float left = insets[0] * ratio, top = insets[1] * ratio, right = insets[2] * ratio, bottom = insets[3] * ratio;
    device.SetSafeArea(Rect{left, bottom, std::max(1.0f, canvasWidth - left - right),
                            std::max(1.0f, canvasHeight - top - bottom)});
  }

  // The browser shows what was drawn once the frame callback returns.
  void Paint() {
    if (contextLost || !painter) return;
    emscripten_webgl_make_context_current(context);
    // The canvas's own framebuffer stays bound (nothing binds another) and the painter sets
    // the viewport when the size changes.
    painter->Paint(world, canvasWidth, canvasHeight);
  }

  void KeepScreenOnAsAsked() {
    bool keepOn = world.GetDevice().SleepTimeout() == static_cast<int>(SleepTimeout::NeverSleep);
    if (keepOn != screenKeptOn || keepOn) HarrowmarkKeepScreenOn(keepOn && hasFocus ? 1 : 0);
    screenKeptOn = keepOn;
  }

  void ShowQuitScreen() {
    quitScreenShown = true;
    fingers.Forget();
    world.GetTouch().CancelAll();
    UpdateSound();
    HarrowmarkNotifyPage("quit", "");
  }

  void UpdateSound() { HarrowmarkSetSoundRunning(hasFocus && !quitScreenShown ? 1 : 0); }

  BrowserOptions options;
  PendingLog pendingLog;  // before the world, whose making may log
  World world;
  PointerFingers fingers{world.GetTouch()};
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
  std::unique_ptr<FramePainter> painter;
  bool contextLost = false;
  int canvasWidth = 0;
  int canvasHeight = 0;
  double pixelRatio = 0.0;
  double lastFrame = 0.0;
  double lastTick = 0.0;
  FramePacer pacer{true};  // the browser's callbacks come at the display's rate
  bool hasFocus = true;
  bool quitScreenShown = false;
  bool screenKeptOn = false;
  bool watchingTouches = false;
  std::string stateText;
  std::string touchesText;
  std::string pressPointText;
  std::string frameStatsText;
  FrameTimes frameTimes;
};

// A page runs one game; the exported functions below reach it here.
BrowserApplication* application = nullptr;

void RunFrame(void*) {
  if (application) application->Frame();
}

}  // namespace

bool StartInBrowser(BrowserOptions options, const ApplicationInfo& info, const GameInstaller& install) {
  if (application) {
    Log::Error("The game is already running in this page");
    return false;
  }
  if (options.scene.empty()) options.scene = info.firstScene;
  if (options.preferencesKey.empty()) options.preferencesKey = info.preferencesFolder + "/preferences";
  // The game lives as long as the page; it is never torn down.
  application = new BrowserApplication(std::move(options), info);
  if (!application->Start(install)) return false;
  // 0 frames per second: the browser's own frame callback (requestAnimationFrame).
  emscripten_set_main_loop_arg(RunFrame, nullptr, 0, 0);
  return true;
}

}  // namespace Engine

extern "C" {

EMSCRIPTEN_KEEPALIVE void harrowmark_pointer(int kind, double pointerId, float x, float y) {
  if (Engine::application) Engine::application->Pointer(kind, pointerId, x, y);
}

EMSCRIPTEN_KEEPALIVE void harrowmark_page_focus(int visible, int focused) {
  if (Engine::application) Engine::application->SetPageFocus(visible != 0, focused != 0);
}

EMSCRIPTEN_KEEPALIVE void harrowmark_context_lost() {
  if (Engine::application) Engine::application->ContextLost();
}

EMSCRIPTEN_KEEPALIVE void harrowmark_context_restored() {
  if (Engine::application) Engine::application->ContextRestored();
}

EMSCRIPTEN_KEEPALIVE void harrowmark_back_from_quit() {
  if (Engine::application) Engine::application->BackFromQuitScreen();
}

// The same JSON as a headless dump line. `pathsJson`: a JSON array of scene paths, or empty
// for every object. The text stays valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* harrowmark_state(const char* pathsJson) {
  if (!Engine::application) return "null";
  return Engine::application->State(pathsJson).c_str();
}

// The fingers the touch input holds this frame, with the canvas size:
// {"frame": N, "screen": [w, h], "touches": [{"fingerId", "phase", "position", "delta"}]}.
EMSCRIPTEN_KEEPALIVE const char* harrowmark_touches() {
  if (!Engine::application) return "null";
  return Engine::application->Touches().c_str();
}

EMSCRIPTEN_KEEPALIVE const char* harrowmark_press_point(const char* path) {
  if (!Engine::application) return "null";
  return Engine::application->PressPoint(path).c_str();
}

EMSCRIPTEN_KEEPALIVE const char* harrowmark_frame_stats(int clear) {
  if (!Engine::application) return "null";
  return Engine::application->FrameStats(clear != 0).c_str();
}

EMSCRIPTEN_KEEPALIVE void harrowmark_watch_touches(int watch) {
  if (Engine::application) Engine::application->WatchTouches(watch != 0);
}

}  // extern "C"
