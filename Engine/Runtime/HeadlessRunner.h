#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "Engine/Runtime/GameHost.h"

namespace Engine {

class World;
class ScreenCapture;

// The automation interface: tests, tools and the browser tests drive the game through it.
struct HeadlessOptions {
  ApplicationInfo application;
  std::filesystem::path assets;
  std::filesystem::path preferences;
  std::filesystem::path script;
  std::filesystem::path dump;
  std::optional<std::uint64_t> seed;
  int screenWidth = 1920;
  int screenHeight = 1080;
  double frameSeconds = 1.0 / 60.0;
  std::optional<long long> frames;
  std::string scene;  // empty: the application's first scene
  std::filesystem::path screenshot;  // a picture of the last frame, once the run is over
  ScreenCapture* capture = nullptr;  // renders screenshots; without one they are unsupported
  std::filesystem::path record;  // writes the session (seed, time steps, input) here
  std::filesystem::path replay;  // plays a recorded session back instead of a script
  // A player in code (the game's autoplayer): called before every frame to queue its input, in
  // place of a script; the run ends when it returns false or the frame limit is reached.
  std::function<bool(World&)> driver;
  // Whether the game put itself together once the scene loaded (asked after the run); a run
  // whose game never did ends with ExitNotAssembled. Null: not asked.
  std::function<bool(World&)> assembled;
  // Without a preferences file named, the run starts from defaults and writes nothing (a
  // player in code must not accept the terms in the real player's file).
  bool preferencesInMemory = false;
};

// Exit codes of a headless run.
enum HeadlessExit : int {
  ExitOk = 0,
  ExitSceneFailed = 1,
  ExitBadInput = 2,  // a bad option, script line or input file, or an output that could not be written whole
  ExitUnsupported = 3,
  ExitNotAssembled = 4,  // the scene loaded but the game could not assemble its battle
};

// The most pixels a screenshot may hold: its picture, the pixels read back and the encoded
// file each take hundreds of megabytes beyond this.
inline constexpr long long MaximumScreenshotPixels = 8192LL * 8192LL;

// Reads the options after the program name ("--headless" itself is accepted and ignored);
// `out.application` is the caller's and stays as it is.
bool ParseHeadlessOptions(const std::vector<std::string>& args, HeadlessOptions& out, std::string& error);
std::string HeadlessUsage(const ApplicationInfo& application);

// Loads the scene, runs the start-up hook, then frames with the script's input until the
// script ends or the frame limit is reached. Errors go to `errors`.
// `finished` sees the world once the run is over (reports, summaries).
int RunHeadless(const HeadlessOptions& options, const GameInstaller& install, std::ostream& errors,
                const std::function<void(World&)>& finished = {});

}  // namespace Engine
