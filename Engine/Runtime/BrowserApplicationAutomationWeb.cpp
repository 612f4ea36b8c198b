// The automation interface of the browser application: what the page's tests and tools read
// the running game through. Each function returns JSON text that stays valid until the next
// call of the same function.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Engine/Reflect/JsonFields.h"
#include "Engine/Runtime/BrowserApplicationShell.h"
#include "Engine/Runtime/StateDump.h"
#include "Engine/UI/InterfacePress.h"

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

std::string stateText;
std::string touchesText;
std::string pressPointText;
std::string frameStatsText;
std::string screenText;
bool watchingTouches = false;

const std::string& State(BrowserApplicationShell& app, const char* pathsJson) {
  std::vector<std::string> paths;
  if (pathsJson && *pathsJson) {
    Json parsed = Json::parse(pathsJson, nullptr, false);
    if (parsed.is_array())
      for (const Json& path : parsed)
        if (path.is_string()) paths.push_back(path.get<std::string>());
  }
  std::vector<LogEntry> lines = app.TakeLog();
  stateText = DumpWorld(app.GetWorld(), paths, lines).dump(-1, ' ', false, Json::error_handler_t::replace);
  return stateText;
}

// An automation user of the counted tracking switch, so touches can be watched while the
// game itself listens to none (in the menus).
void WatchTouches(BrowserApplicationShell& app, bool watch) {
  if (watch == watchingTouches) return;
  watchingTouches = watch;
  if (watch) app.GetWorld().GetTouch().EnableTracking();
  else app.GetWorld().GetTouch().DisableTracking();
}

const std::string& PressPoint(BrowserApplicationShell& app, const char* path) {
  Vec2 point;
  std::string reason;
  Json j = FindPressPoint(app.GetWorld().GetScene(), path ? path : "", point, reason)
               ? Json{{"x", FloatToJson(point.x)}, {"y", FloatToJson(point.y)}}
               : Json{{"reason", reason}};
  pressPointText = j.dump();
  return pressPointText;
}

const std::string& Touches(BrowserApplicationShell& app) {
  Json list = Json::array();
  World& world = app.GetWorld();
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

const std::string& FrameStats(BrowserApplicationShell& app, bool clear) {
  FrameTimes& times = app.Frames();
  times.Watch();
  frameStatsText = Json{{"frames", times.Count()}, {"meanMs", times.Mean()}, {"maxMs", times.Max()}}.dump();
  if (clear) times.Clear();
  return frameStatsText;
}

const std::string& Screen(BrowserApplicationShell& app) {
  const Device& device = app.GetWorld().GetDevice();
  Rect safe = device.SafeArea();
  screenText = Json{{"size", {device.ScreenWidth(), device.ScreenHeight()}},
                    {"pixelsPerPoint", FloatToJson(device.PixelsPerPoint())},
                    {"safeArea", {FloatToJson(safe.x), FloatToJson(safe.y), FloatToJson(safe.width), FloatToJson(safe.height)}},
                    {"sceneSize", {app.SceneWidth(), app.SceneHeight()}},
                    {"turnPrompt", app.TurnPromptShown()}}
                   .dump();
  return screenText;
}

}  // namespace

}  // namespace Engine

extern "C" {

// The same JSON as a headless dump line. `pathsJson`: a JSON array of scene paths, or empty
// for every object.
EMSCRIPTEN_KEEPALIVE const char* engine_state(const char* pathsJson) {
  auto* app = Engine::RunningBrowserApplication();
  return app ? Engine::State(*app, pathsJson).c_str() : "null";
}

// The fingers the touch input holds this frame, with the canvas size:
// {"frame": N, "screen": [w, h], "touches": [{"fingerId", "phase", "position", "delta"}]}.
EMSCRIPTEN_KEEPALIVE const char* engine_touches() {
  auto* app = Engine::RunningBrowserApplication();
  return app ? Engine::Touches(*app).c_str() : "null";
}

// Where a finger goes down to press the control at `path`, in canvas pixels from the
// bottom-left: {"x": X, "y": Y}, or {"reason": WHY} when a finger there would not press it.
EMSCRIPTEN_KEEPALIVE const char* engine_press_point(const char* path) {
  auto* app = Engine::RunningBrowserApplication();
  return app ? Engine::PressPoint(*app, path).c_str() : "null";
}

// The work of the recent frames on the main thread (simulation and drawing commands), in
// milliseconds: {"frames": N, "meanMs": M, "maxMs": X}, counted from the first time they are
// asked for. `clear`: count afresh after this read.
EMSCRIPTEN_KEEPALIVE const char* engine_frame_stats(int clear) {
  auto* app = Engine::RunningBrowserApplication();
  return app ? Engine::FrameStats(*app, clear != 0).c_str() : "null";
}

// The screen as the engine sees it: {"size": [w, h], "pixelsPerPoint": R,
// "safeArea": [x, y, w, h] (pixels from the bottom-left), "sceneSize": [w, h] (what the 3D
// scene is drawn at), "turnPrompt": BOOL}.
EMSCRIPTEN_KEEPALIVE const char* engine_screen() {
  auto* app = Engine::RunningBrowserApplication();
  return app ? Engine::Screen(*app).c_str() : "null";
}

EMSCRIPTEN_KEEPALIVE void engine_watch_touches(int watch) {
  if (auto* app = Engine::RunningBrowserApplication()) Engine::WatchTouches(*app, watch != 0);
}

}  // extern "C"
