/*
 * Keeps the state that the game and the platform exchange, checking some of it on the way in: an
 * unusable sleep time-out, screen size or pixel density is logged and the old value stays. The
 * safe area is stored as given.
 */
#include "Engine/Platform/Device.h"

#include <cmath>
#include <string>

#include "Engine/Core/Log.h"

namespace Engine {

void Device::Vibrate() {
  // Counted before the hook runs, so a hook reading the count finds this call included.
  ++vibrationCount;
  if (vibrateHook) vibrateHook();
}

int Device::VibrationCount() const { return vibrationCount; }

void Device::SetSleepTimeout(int value) {
  // Among negative values only the two named settings pass: -1 and -2 are kept, -3 is refused.
  if (value < 0 && value != static_cast<int>(Engine::SleepTimeout::NeverSleep) &&
      value != static_cast<int>(Engine::SleepTimeout::SystemSetting)) {
    Log::Warning("Device: sleep time-out " + std::to_string(value) + " is neither seconds nor a known setting; unchanged");
    return;
  }
  sleepTimeout = value;
}

void Device::SetSleepTimeout(Engine::SleepTimeout value) { SetSleepTimeout(static_cast<int>(value)); }

int Device::SleepTimeout() const { return sleepTimeout; }

void Device::SetScreenSize(int width, int height) {
  if (width < 1 || height < 1) {
    Log::Warning("Device: screen size " + std::to_string(width) + " x " + std::to_string(height) +
                 " is not usable; unchanged");
    return;
  }
  screenWidth = width;
  screenHeight = height;
  // An area given through SetSafeArea outlives later resizes, until ResetSafeArea.
  if (!safeAreaSet) safeArea = Rect{0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)};
}

int Device::ScreenWidth() const { return screenWidth; }

int Device::ScreenHeight() const { return screenHeight; }

void Device::SetSafeArea(Rect area) {
  safeArea = area;
  safeAreaSet = true;
}

Rect Device::SafeArea() const { return safeArea; }

void Device::ResetSafeArea() {
  safeAreaSet = false;
  safeArea = Rect{0.0f, 0.0f, static_cast<float>(screenWidth), static_cast<float>(screenHeight)};
}


void Device::SetPixelsPerPoint(float value) {
  // The negated comparison catches NaN as well as zero and below; the second test catches
  // infinity.
  if (!(value > 0.0f) || !std::isfinite(value)) {
    Log::Warning("Pixels per point must be above 0; " + std::to_string(value) + " is refused");
    return;
  }
  pixelsPerPoint = value;
}

void Device::Quit() { quitRequested = true; }

bool Device::QuitRequested() const { return quitRequested; }

void Device::CancelQuit() { quitRequested = false; }

}  // namespace Engine
