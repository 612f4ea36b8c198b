#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class PreferenceStorage;
class World;

// What the headless runner, the desktop window and the browser page share, written once: the
// world of a run set up from the application's names, the game installed and its first scene
// loaded, and the options every front-end reads the same way. Each front-end keeps only what is
// its own: where frames, input and pictures come from.

// The program's own names and defaults, handed to the engine, which holds none of a game's.
struct ApplicationInfo {
  std::string programName = "game";  // starts messages and the usage line
  std::string version = "0.0.0";
  std::string preferencesFolder = "game";  // under the user's configuration folder
  std::filesystem::path defaultAssets = "Assets";  // the resource root without --assets
  std::string firstScene;  // loaded without --scene
  std::string extraUsage;  // the program's own option lines, listed after the engine's
};

// Installs the game into a world (component types, start-up hook) before the scene loads.
using GameInstaller = std::function<void(World&)>;

// A run's own settings for its world, besides the application's names.
struct HostSettings {
  std::filesystem::path assets;       // empty: the application's defaultAssets
  std::filesystem::path preferences;  // empty: the platform's preferences path
  // Stores preferences in place of a file (tests, replays, the browser's storage).
  std::unique_ptr<PreferenceStorage> preferenceStorage;
  int screenWidth = 1920;
  int screenHeight = 1080;
  std::optional<std::uint64_t> seed;  // none: the generator's own seed
};

struct WorldOptions;
// The world of one run of the application, seeded as asked.
std::unique_ptr<World> MakeWorld(const ApplicationInfo& application, HostSettings settings);
// The same world's options, for a front-end that holds its world by value (the seed is not
// among them).
WorldOptions WorldOptionsFor(const ApplicationInfo& application, HostSettings settings);

// Installs the game and loads `scene` (empty: the application's first scene). False, with
// "the scene "NAME" could not be loaded" in `error`, when the scene is missing or broken.
bool StartGame(World& world, const ApplicationInfo& application, const GameInstaller& install,
               std::string_view scene, std::string& error);

// The values of the options the front-ends share, read with the same rules and messages. Each
// returns false with the reason in `error`.
namespace Options {
// args[i]'s value: args[i + 1], with i moved onto it.
bool TakeValue(const std::vector<std::string>& args, std::size_t& i, std::string& value, std::string& error);
// The same, for an option whose value is a path.
bool TakePath(const std::vector<std::string>& args, std::size_t& i, std::filesystem::path& value, std::string& error);
bool Seed(const std::string& value, std::optional<std::uint64_t>& out, std::string& error);
bool Frames(const std::string& value, std::optional<long long>& out, std::string& error);
// A frame time in (0, 1] seconds that stays above 0 as the world's 32-bit float.
bool FrameSeconds(const std::string& value, double& out, std::string& error);
// "WIDTHxHEIGHT", each side from `smallest` to 16384 pixels; `option` names it in the message.
bool ScreenSize(std::string_view option, const std::string& value, int smallest, int& width, int& height,
                std::string& error);
}  // namespace Options

}  // namespace Engine
