/*
 * Turns an application's defaults and a run's settings into a ready world, and reads the option
 * values that the front-ends share. MakeWorld builds the world through WorldOptionsFor and seeds
 * it; StartGame then installs the game and loads the scene, in that order. The Options functions
 * parse into locals first, so a refused value leaves the caller's output as it was and only sets
 * the error.
 */
#include "Engine/Runtime/GameHost.h"

#include <cmath>

#include "Engine/Core/CharConv.h"
#include "Engine/Platform/PreferenceStorage.h"
#include "Engine/Reflect/JsonFields.h"
#include "Engine/Runtime/World.h"

namespace Engine {

namespace {
constexpr int LargestScreenSide = 16384;
}  // namespace

// Takes the settings by value because the preference storage has a single owner, which passes on
// into the returned options.
WorldOptions WorldOptionsFor(const ApplicationInfo& application, HostSettings settings) {
  WorldOptions options;
  options.assetsRoot = settings.assets.empty() ? application.defaultAssets : settings.assets;
  options.preferencesFile = settings.preferences;
  options.preferenceStorage = std::move(settings.preferenceStorage);
  options.applicationFolder = application.preferencesFolder;
  options.applicationVersion = application.version;
  options.screenWidth = settings.screenWidth;
  options.screenHeight = settings.screenHeight;
  return options;
}

std::unique_ptr<World> MakeWorld(const ApplicationInfo& application, HostSettings settings) {
  // Copied out before the settings are moved away on the next line.
  const std::optional<std::uint64_t> seed = settings.seed;
  auto world = std::make_unique<World>(WorldOptionsFor(application, std::move(settings)));
  if (seed) world->GetRandom().Seed(*seed);
  return world;
}

bool StartGame(World& world, const ApplicationInfo& application, const GameInstaller& install,
               std::string_view scene, std::string& error) {
  // An empty std::function would throw when called, so a run without an installer skips this.
  if (install) install(world);
  const std::string name(scene.empty() ? std::string_view(application.firstScene) : scene);
  if (world.LoadScene(name)) return true;
  error = "the scene \"" + name + "\" could not be loaded";
  return false;
}

namespace Options {

// Moving i onto the value makes the caller's loop step past it. An option that comes last has no
// value: a final "--seed" gives "--seed needs a value".
bool TakeValue(const std::vector<std::string>& args, std::size_t& i, std::string& value, std::string& error) {
  if (i + 1 >= args.size()) {
    error = args[i] + " needs a value";
    return false;
  }
  value = args[++i];
  return true;
}

bool TakePath(const std::vector<std::string>& args, std::size_t& i, std::filesystem::path& value, std::string& error) {
  std::string text;
  if (!TakeValue(args, i, text, error)) return false;
  value = text;
  return true;
}

bool Seed(const std::string& value, std::optional<std::uint64_t>& out, std::string& error) {
  std::uint64_t seed = 0;
  if (!ParseNumber(value, seed)) return error = "--seed needs a whole number >= 0, not " + QuoteText(value), false;
  out = seed;
  return true;
}

bool Frames(const std::string& value, std::optional<long long>& out, std::string& error) {
  long long frames = 0;
  if (!ParseNumber(value, frames) || frames < 0) return error = "--frames needs a whole number >= 0", false;
  out = frames;
  return true;
}

// For example 1 is accepted and 1.5 is not, and 1e-50 is refused because it is positive as a
// double but 0 as a float.
bool FrameSeconds(const std::string& value, double& out, std::string& error) {
  double dt = 0;
  // The world steps in 32-bit floats: a step that is zero there would never advance.
  if (!ParseNumber(value, dt) || !std::isfinite(dt) || dt <= 0 || dt > 1 || static_cast<float>(dt) <= 0.0f)
    return error = "--dt needs seconds in (0, 1] that a 32-bit float holds above 0, not " + QuoteText(value), false;
  out = dt;
  return true;
}

bool ScreenSize(std::string_view option, const std::string& value, int smallest, int& width, int& height,
                std::string& error) {
  // "1920x1080" splits at index 4 into 1920 and 1080. Text without an 'x' is refused before either
  // side is parsed.
  auto x = value.find('x');
  int w = 0, h = 0;
  if (x == std::string::npos || !ParseNumber(std::string_view(value).substr(0, x), w) ||
      !ParseNumber(std::string_view(value).substr(x + 1), h) || w < smallest || h < smallest ||
      w > LargestScreenSide || h > LargestScreenSide) {
    error = std::string(option) + " needs WIDTHxHEIGHT in pixels (" + std::to_string(smallest) + " to " +
            std::to_string(LargestScreenSide) + "), not " + QuoteText(value);
    return false;
  }
  width = w;
  height = h;
  return true;
}

}  // namespace Options

}  // namespace Engine
