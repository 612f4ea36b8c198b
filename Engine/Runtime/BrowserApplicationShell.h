#pragma once
// The browser application's shell, shared by its two halves: the shell itself
// (BrowserApplicationWeb.cpp: context, frames, input, focus, orientation) and the automation
// interface the page's tests and tools read the game through (BrowserApplicationAutomationWeb.cpp).
// Only the browser build includes this.
#include <emscripten/html5.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/Log.h"
#include "Engine/Platform/FramePacer.h"
#include "Engine/Platform/PointerFingers.h"
#include "Engine/Runtime/BrowserApplication.h"
#include "Engine/Runtime/FramePainter.h"
#include "Engine/Runtime/World.h"

namespace Engine {

// The log lines since the page last read the state, from the very first one (the storage
// and the preference store report while the world is being made); older ones go once the
// page has not asked for a long while, so a page nobody reads cannot fill its memory.
class PendingLog {
 public:
  static constexpr std::size_t MaximumLines = 500;

  PendingLog() {
    Log::AddListener([this](const LogEntry& entry) {
      if (lines.size() >= MaximumLines) lines.pop_front();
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

// The last frames' durations in a fixed ring: measuring allocates nothing. Frames are timed
// only once someone has asked for the figures (a test, the automation interface): timing
// reads the clock a second time in every frame, which a player's page need not pay for.
class FrameTimes {
 public:
  static constexpr int Capacity = 600;

  bool Watched() const { return watched; }
  void Watch() { watched = true; }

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
  bool watched = false;
};

class BrowserApplicationShell {
 public:
  BrowserApplicationShell(BrowserOptions options, const ApplicationInfo& info);
  ~BrowserApplicationShell();

  bool Start(const GameInstaller& install);
  void Frame();

  // From the page's listeners.
  void Pointer(int kind, double pointerId, float x, float y);
  void SetPageFocus(bool visible, bool focused);
  void LayoutChanged() { layoutChanged = true; }
  void ContextLost();
  void ContextRestored();
  void BackFromQuitScreen();

  // For the automation interface.
  World& GetWorld() { return world; }
  std::vector<LogEntry> TakeLog() { return pendingLog.Take(); }
  FrameTimes& Frames() { return frameTimes; }
  // Canvas pixels per CSS pixel, and the size the scene is drawn at.
  double PixelRatio() const { return pixelRatio; }
  int SceneWidth() const { return sceneWidth; }
  int SceneHeight() const { return sceneHeight; }
  bool TurnPromptShown() const { return turnPromptShown; }

 private:
  bool CreateContext();
  bool CreatePainter(std::string& reason);
  bool DueForTick(double elapsed);
  void UpdateCanvasSize();
  void UpdateSafeArea(Device& device, float ratio);
  void UpdateOrientation();
  void UpdateFocus();
  void Paint();
  void KeepScreenOnAsAsked();
  void ShowQuitScreen();
  void UpdateSound();

  BrowserOptions options;
  PendingLog pendingLog;  // before the world, whose making may log
  World world;
  PointerFingers fingers{world.GetTouch()};
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
  std::unique_ptr<FramePainter> painter;
  bool contextLost = false;
  int canvasWidth = 0;
  int canvasHeight = 0;
  int sceneWidth = 0;
  int sceneHeight = 0;
  double pixelRatio = 0.0;
  bool layoutChanged = true;
  double lastFrame = 0.0;
  double lastTick = 0.0;
  FramePacer pacer{true};  // the browser's callbacks come at the display's rate
  bool pageHasFocus = true;
  bool hasFocus = true;
  bool turnPromptShown = false;
  bool quitScreenShown = false;
  bool screenKeptOn = false;
  FrameTimes frameTimes;
};

// The page's one game, or null before it starts.
BrowserApplicationShell* RunningBrowserApplication();

}  // namespace Engine
