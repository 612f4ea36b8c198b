#include <GLES3/gl3.h>
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "Engine/Audio/AudioBackend.h"
#include "Engine/Audio/OggVorbis.h"
#include "Engine/Core/Log.h"
#include "Engine/Platform/LocalStoragePreferenceStorage.h"
#include "Engine/Runtime/GameHost.h"
#include "Engine/Runtime/BrowserApplicationShell.h"

// The page's side (Engine/Runtime/BrowserApplicationPage.js, linked as a JavaScript library).
extern "C" {
void engine_page_install_listeners(const char* selector);
int engine_page_visible();
int engine_page_focused();
void engine_page_safe_area_insets(float* insets);
void engine_page_set_sound_running(int running);
void engine_page_vibrate(int milliseconds);
void engine_page_keep_screen_on(int keepOn);
void engine_page_notify(const char* what, const char* detail);
}

namespace Engine {

namespace {

enum PointerKind : int { PointerDown = 0, PointerMove = 1, PointerUp = 2, PointerCancel = 3 };

WorldOptions MakeWorldOptions(const BrowserOptions& options, const ApplicationInfo& info) {
  auto storage = std::make_unique<LocalStoragePreferenceStorage>(options.preferencesKey);
  return WorldOptionsFor(info, {.assets = options.assetsRoot, .preferenceStorage = std::move(storage)});
}

// A page runs one game; the exported functions reach it here.
BrowserApplicationShell* application = nullptr;

void RunFrame(void*) {
  if (application) application->Frame();
}

}  // namespace

BrowserApplicationShell* RunningBrowserApplication() { return application; }

BrowserApplicationShell::BrowserApplicationShell(BrowserOptions options_, const ApplicationInfo& info)
    : options(std::move(options_)), world(MakeWorldOptions(options, info)) {}

BrowserApplicationShell::~BrowserApplicationShell() = default;

bool BrowserApplicationShell::Start(const GameInstaller& install) {
  if (!CreateContext()) {
    engine_page_notify("no-webgl2", "This browser did not give the page a WebGL 2 context.");
    return false;
  }
  std::string reason;
  if (!CreatePainter(reason)) {
    engine_page_notify("failed", ("The graphics cannot draw the game: " + reason + ".").c_str());
    return false;
  }
  UpdateCanvasSize();
  world.GetDevice().vibrateHook = [this] { engine_page_vibrate(options.vibrationMilliseconds); };
  // The page's clips come compressed (Ogg Vorbis under their usual names).
  AudioClip::SetCompressedDecoder(&DecodeOggVorbis);
  // OpenAL over Web Audio, one context for the page's life; the browser keeps it silent
  // until the first gesture, and a page without audio stays on the silent backend.
  world.GetAudio().SetBackend(CreateDeviceAudioBackend());
  if (install) install(world);
  if (!world.LoadScene(options.scene)) {
    engine_page_notify("failed", ("The scene \"" + options.scene + "\" could not be loaded.").c_str());
    return false;
  }
  engine_page_install_listeners(options.canvas.c_str());
  pageHasFocus = engine_page_visible() != 0 && engine_page_focused() != 0;
  UpdateOrientation();
  UpdateFocus();
  UpdateSound();
  lastFrame = lastTick = emscripten_get_now() / 1000.0;
  engine_page_notify("started", "");
  return true;
}

void BrowserApplicationShell::Frame() {
  double now = emscripten_get_now() / 1000.0;
  double elapsed = now - lastFrame;
  lastFrame = now;
  if (quitScreenShown) return;
  if (!DueForTick(elapsed)) return;
  // Reading the canvas's size forces a layout, so it is read only after the page saw a change.
  if (layoutChanged) UpdateCanvasSize();
  float realDelta = static_cast<float>(now - lastTick);
  lastTick = now;
  if (options.driver && !options.driver(world)) options.driver = nullptr;
  world.Tick(realDelta);
  Paint();
  if (frameTimes.Watched()) frameTimes.Add(emscripten_get_now() - now * 1000.0);
  KeepScreenOnAsAsked();
  if (world.GetDevice().QuitRequested()) ShowQuitScreen();
}

void BrowserApplicationShell::Pointer(int kind, double pointerId, float x, float y) {
  auto id = static_cast<std::int64_t>(pointerId);
  switch (kind) {
    case PointerDown: fingers.Down(id, {x, y}); break;
    case PointerMove: fingers.Move(id, {x, y}); break;
    case PointerUp: fingers.Up(id, {x, y}); break;
    case PointerCancel: fingers.Cancel(id); break;
    default: break;
  }
}

void BrowserApplicationShell::SetPageFocus(bool visible, bool focused) {
  pageHasFocus = visible && focused;
  UpdateFocus();
}

// The application has focus while the page is visible, its window focused and the screen
// wide enough to play on: a phone held upright is a game put aside.
void BrowserApplicationShell::UpdateFocus() {
  bool nowFocused = pageHasFocus && !turnPromptShown;
  if (nowFocused == hasFocus) return;
  hasFocus = nowFocused;
  if (!hasFocus) {
    fingers.Forget();
    world.GetTouch().CancelAll();
  }
  world.SetFocus(hasFocus);
  UpdateSound();
  if (hasFocus) {
    // The browser sent no frames while hidden; the gap is not a frame to simulate.
    lastFrame = lastTick = emscripten_get_now() / 1000.0;
    KeepScreenOnAsAsked();
  }
}

// A landscape game on a screen taller than wide: the page covers it with its "turn your
// phone" prompt and the game pauses; turned back, the pause panel waits for the player.
void BrowserApplicationShell::UpdateOrientation() {
  bool tall = canvasHeight > canvasWidth;
  if (tall == turnPromptShown) return;
  turnPromptShown = tall;
  engine_page_notify(tall ? "turn" : "turned", "");
  UpdateFocus();
}

void BrowserApplicationShell::ContextLost() {
  contextLost = true;
  // Everything it held on the GPU is gone; letting go of it now is harmless (WebGL ignores
  // calls on a lost context) and frees the names for the new context.
  painter.reset();
  Log::Warning("The WebGL context was lost; the game goes on and drawing resumes when it is restored");
  engine_page_notify("context-lost", "");
}

void BrowserApplicationShell::ContextRestored() {
  // A fresh context handle gives fresh object tables; everything on the GPU is built anew.
  if (context > 0) emscripten_webgl_destroy_context(context);
  context = 0;
  std::string reason;
  if (!CreateContext() || !CreatePainter(reason)) {
    Log::Error("The WebGL context could not be made again after it was lost" + (reason.empty() ? "" : ": " + reason));
    engine_page_notify("no-webgl2", "The page lost its WebGL 2 context and could not get it back.");
    return;
  }
  contextLost = false;
  canvasWidth = canvasHeight = 0;
  UpdateCanvasSize();
  Log::Info("The WebGL context was restored");
  engine_page_notify("context-restored", "");
}

void BrowserApplicationShell::BackFromQuitScreen() {
  if (!quitScreenShown) return;
  quitScreenShown = false;
  world.GetDevice().CancelQuit();
  lastFrame = lastTick = emscripten_get_now() / 1000.0;
  UpdateSound();
}

bool BrowserApplicationShell::CreateContext() {
  EmscriptenWebGLContextAttributes attributes;
  emscripten_webgl_init_context_attributes(&attributes);
  attributes.majorVersion = 2;
  attributes.minorVersion = 0;
  attributes.alpha = EM_FALSE;
  attributes.depth = EM_TRUE;
  attributes.stencil = EM_FALSE;
  // Denser than the scene is drawn at, the scene brings its own multisampling and the
  // canvas holds only the stretched scene and the interface: no samples to pay for at 3x.
  double ratio = emscripten_get_device_pixel_ratio();
  bool sceneScaled = options.maximumScenePixelRatio > 0.0f && ratio > options.maximumScenePixelRatio;
  attributes.antialias = sceneScaled ? EM_FALSE : EM_TRUE;
  attributes.premultipliedAlpha = EM_TRUE;
  attributes.preserveDrawingBuffer = EM_FALSE;
  attributes.enableExtensionsByDefault = EM_TRUE;
  context = emscripten_webgl_create_context(options.canvas.c_str(), &attributes);
  if (context <= 0) return false;
  return emscripten_webgl_make_context_current(context) == EMSCRIPTEN_RESULT_SUCCESS;
}

// Every buffer, texture and shader the game is drawn with, made in the current context.
bool BrowserApplicationShell::CreatePainter(std::string& reason) {
  painter = std::make_unique<FramePainter>();
  if (painter->Initialise(reason)) return true;
  painter.reset();
  return false;
}

bool BrowserApplicationShell::DueForTick(double elapsed) {
  return pacer.DueForFrame(elapsed, world.GetTime().targetFrameRate);
}

void BrowserApplicationShell::UpdateCanvasSize() {
  double cssWidth = 0.0, cssHeight = 0.0;
  emscripten_get_element_css_size(options.canvas.c_str(), &cssWidth, &cssHeight);
  double ratio = emscripten_get_device_pixel_ratio();
  if (options.maximumPixelRatio > 0.0f) ratio = std::min<double>(ratio, options.maximumPixelRatio);
  if (!(ratio > 0.0)) ratio = 1.0;
  int width = std::max(1, static_cast<int>(std::lround(cssWidth * ratio)));
  int height = std::max(1, static_cast<int>(std::lround(cssHeight * ratio)));
  bool resized = width != canvasWidth || height != canvasHeight || ratio != pixelRatio;
  if (!resized && !layoutChanged) return;
  layoutChanged = false;
  Device& device = world.GetDevice();
  if (resized) {
    canvasWidth = width;
    canvasHeight = height;
    pixelRatio = ratio;
    double sceneRatio = options.maximumScenePixelRatio > 0.0f ? std::min<double>(ratio, options.maximumScenePixelRatio) : ratio;
    sceneWidth = std::max(1, std::min(width, static_cast<int>(std::lround(cssWidth * sceneRatio))));
    sceneHeight = std::max(1, std::min(height, static_cast<int>(std::lround(cssHeight * sceneRatio))));
    emscripten_set_canvas_element_size(options.canvas.c_str(), width, height);
    device.SetScreenSize(width, height);
    device.SetPixelsPerPoint(static_cast<float>(ratio));
  }
  UpdateSafeArea(device, static_cast<float>(ratio));
  UpdateOrientation();
}

void BrowserApplicationShell::UpdateSafeArea(Device& device, float ratio) {
  float insets[4] = {0, 0, 0, 0};  // left, top, right, bottom in CSS pixels
  engine_page_safe_area_insets(insets);
  if (insets[0] <= 0 && insets[1] <= 0 && insets[2] <= 0 && insets[3] <= 0) {
    device.ResetSafeArea();
    return;
  }
  float left = insets[0] * ratio, top = insets[1] * ratio, right = insets[2] * ratio, bottom = insets[3] * ratio;
  device.SetSafeArea(Rect{left, bottom, std::max(1.0f, canvasWidth - left - right),
                          std::max(1.0f, canvasHeight - top - bottom)});
}

// The browser shows what was drawn once the frame callback returns.
void BrowserApplicationShell::Paint() {
  if (contextLost || !painter) return;
  // The page's one context was made current when it was made (CreateContext) and nothing makes
  // another current, so the frame does not ask again.
  // The canvas's own framebuffer stays bound between frames (the painter puts back what it
  // binds) and the painter sets its viewports itself.
  painter->Paint(world, canvasWidth, canvasHeight, sceneWidth, sceneHeight);
}

void BrowserApplicationShell::KeepScreenOnAsAsked() {
  bool keepOn = world.GetDevice().SleepTimeout() == static_cast<int>(SleepTimeout::NeverSleep);
  if (keepOn != screenKeptOn || keepOn) engine_page_keep_screen_on(keepOn && hasFocus ? 1 : 0);
  screenKeptOn = keepOn;
}

void BrowserApplicationShell::ShowQuitScreen() {
  quitScreenShown = true;
  fingers.Forget();
  world.GetTouch().CancelAll();
  UpdateSound();
  engine_page_notify("quit", "");
}

void BrowserApplicationShell::UpdateSound() { engine_page_set_sound_running(hasFocus && !quitScreenShown ? 1 : 0); }

bool StartInBrowser(BrowserOptions options, const ApplicationInfo& info, const GameInstaller& install) {
  if (application) {
    Log::Error("The game is already running in this page");
    return false;
  }
  if (options.scene.empty()) options.scene = info.firstScene;
  if (options.preferencesKey.empty()) options.preferencesKey = info.preferencesFolder + "/preferences";
  // The game lives as long as the page; it is never torn down.
  application = new BrowserApplicationShell(std::move(options), info);
  if (!application->Start(install)) return false;
  // 0 frames per second: the browser's own frame callback (requestAnimationFrame).
  emscripten_set_main_loop_arg(RunFrame, nullptr, 0, 0);
  return true;
}

}  // namespace Engine

// What the page's listeners call.
extern "C" {

EMSCRIPTEN_KEEPALIVE void engine_pointer(int kind, double pointerId, float x, float y) {
  if (auto* app = Engine::RunningBrowserApplication()) app->Pointer(kind, pointerId, x, y);
}

EMSCRIPTEN_KEEPALIVE void engine_page_focus(int visible, int focused) {
  if (auto* app = Engine::RunningBrowserApplication()) app->SetPageFocus(visible != 0, focused != 0);
}

EMSCRIPTEN_KEEPALIVE void engine_layout_changed() {
  if (auto* app = Engine::RunningBrowserApplication()) app->LayoutChanged();
}

EMSCRIPTEN_KEEPALIVE void engine_context_lost() {
  if (auto* app = Engine::RunningBrowserApplication()) app->ContextLost();
}

EMSCRIPTEN_KEEPALIVE void engine_context_restored() {
  if (auto* app = Engine::RunningBrowserApplication()) app->ContextRestored();
}

EMSCRIPTEN_KEEPALIVE void engine_back_from_quit() {
  if (auto* app = Engine::RunningBrowserApplication()) app->BackFromQuitScreen();
}

}  // extern "C"
