#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "Engine/Runtime/HeadlessRunner.h"

namespace Engine {

// The program in a window: the player's own run of the game.
struct DesktopOptions {
  ApplicationInfo application;
  std::filesystem::path assets;
  std::filesystem::path preferences;
  std::optional<std::uint64_t> seed;
  int windowWidth = 1280;
  int windowHeight = 720;
  bool fullscreen = false;
  bool vsync = true;
  // For checks of the window itself: a fixed frame time in place of the clock, a number of
  // frames after which the run ends, and a picture of the last frame.
  std::optional<double> frameSeconds;
  std::optional<long long> frames;
  std::filesystem::path screenshot;
  // Runs before each frame (a player that plays by itself); false ends the run.
  std::function<bool(World&)> driver;
  // Without a preferences file named, start from defaults and write nothing (such a player).
  bool preferencesInMemory = false;
};

bool ParseDesktopOptions(const std::vector<std::string>& args, DesktopOptions& out, std::string& error);
std::string DesktopUsage(const ApplicationInfo& application);

// Opens the window (OpenGL ES 3.0, resizable, F11 for fullscreen), loads the first scene and
// runs frames until the window closes or the game quits. Input: the mouse is one finger, Space
// a second one on the fire side, Escape pauses; losing the window's focus is the application
// losing focus, minimising it is the application being paused. `windowOpened` is false when
// no window could be opened (no display, no driver): the reason is in `errors` and nothing ran.
int RunDesktop(const DesktopOptions& options, const GameInstaller& install, std::ostream& errors, bool& windowOpened);

// Whether a window system answers here; `reason` says why not.
bool DisplayAvailable(std::string& reason);

}  // namespace Engine
