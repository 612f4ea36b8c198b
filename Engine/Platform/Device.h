#pragma once
#include <string>
#include <functional>
#include <string_view>

#include "Engine/Math/Rect.h"

namespace Engine {

// Special sleep time-outs; any other value is a number of seconds.
enum class SleepTimeout : int { NeverSleep = -1, SystemSetting = -2 };

// The device and the application around the game: vibration, screen sleep, screen size and
// safe area, version, quitting. The platform backend fills in what the device reports and
// carries out what the game asks; this class only keeps the state, so headless runs and
// tests read it directly.
class Device {
 public:
  static constexpr int DefaultScreenWidth = 1080;
  static constexpr int DefaultScreenHeight = 1920;

  void Vibrate();
  int VibrationCount() const;

  // NeverSleep, SystemSetting or seconds (0 and up); anything else is refused with a warning.
  void SetSleepTimeout(int value);
  void SetSleepTimeout(Engine::SleepTimeout value);
  int SleepTimeout() const;

  // Sizes below one pixel are refused with a warning: the game divides by them.
  void SetScreenSize(int width, int height);
  int ScreenWidth() const;
  int ScreenHeight() const;

  // The whole screen until the platform reports a safe area, following the screen size.
  void SetSafeArea(Rect area);
  Rect SafeArea() const;
  // Back to the whole screen, following the screen size again.
  void ResetSafeArea();

  // Screen pixels per point, the platform's unit of physical size (a CSS pixel in the
  // browser, a pixel at the desktop's content scale of 1): 3 on a phone with three pixels to
  // the CSS pixel. The interface scales by it, so a control keeps its size in millimetres.
  // Values that are not positive are refused with a warning.
  void SetPixelsPerPoint(float value);
  float PixelsPerPoint() const { return pixelsPerPoint; }

  // The program's version string, e.g. "0.1.0", as the program hands it to its world.
  std::string_view ApplicationVersion() const { return applicationVersion; }
  void SetApplicationVersion(std::string version) { applicationVersion = std::move(version); }

  // The platform ends the run when it sees the request after the frame.
  void Quit();
  bool QuitRequested() const;
  // A page cannot close itself: the browser withdraws the request once the player goes back.
  void CancelQuit();

  // A platform backend may hook vibration (browser, phone); without one it is only counted.
  std::function<void()> vibrateHook;

 private:
  int vibrationCount = 0;
  int sleepTimeout = static_cast<int>(Engine::SleepTimeout::SystemSetting);
  int screenWidth = DefaultScreenWidth;
  int screenHeight = DefaultScreenHeight;
  Rect safeArea{0.0f, 0.0f, static_cast<float>(DefaultScreenWidth), static_cast<float>(DefaultScreenHeight)};
  bool safeAreaSet = false;
  float pixelsPerPoint = 1.0f;
  bool quitRequested = false;
  std::string applicationVersion = "0.0.0";
};

}  // namespace Engine
