#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "Engine/Core/Log.h"
#include "Engine/Platform/ExecutableFolder.h"
#include "Engine/Runtime/OffscreenCapture.h"
#include "Engine/Runtime/DesktopRunner.h"
#include "Engine/Runtime/HeadlessRunner.h"
#include "Engine/Runtime/World.h"
#include "Scripts/Core/GameBootstrap.h"
#include "Scripts/Core/GameManager.h"
#include "Scripts/Input/Autoplayer.h"

namespace {

constexpr const char* StateNames[] = {"main menu", "playing", "paused", "game over"};

// What a run without a window shows the person who started it.
void Report(Engine::World& world) {
  const Engine::TimeState& time = world.GetTime();
  std::cout << "Ran " << time.frameCount << " frames (" << time.gameTime << " s of game time) of the scene \""
            << world.GetScene().Name() << "\".\n";
  auto* manager = world.GetScene().FindComponent<Harrowmark::GameManager>();
  if (!manager) {
    std::cout << "The game did not assemble; the log above says why.\n";
    return;
  }
  std::cout << "Game state: " << StateNames[static_cast<int>(manager->State())] << "; kills " << manager->Kills()
            << ", score " << manager->Score() << ".\n";
}

// An autoplayed run without a frame limit stops after half an hour of play at 60 frames a second.
constexpr long long AutoplayFrameLimit = 30LL * 60 * 60;

// The headless run, with screenshots through the offscreen renderer. `report` tells the person
// who started it what happened (a run that fell back from a window).
int RunWithoutWindow(const std::vector<std::string>& args, const Engine::ApplicationInfo& application, bool autoplay,
                     bool report) {
  Engine::HeadlessOptions options;
  options.application = application;
  std::string error;
  if (!Engine::ParseHeadlessOptions(args, options, error)) {
    std::cerr << application.programName << ": " << error << "\n" << Engine::HeadlessUsage(application);
    return Engine::ExitBadInput;
  }
  if (autoplay && (!options.script.empty() || !options.replay.empty())) {
    // The autoplayer never acts while a script or a replay feeds the input.
    std::cerr << application.programName << ": --autoplay plays by itself; it takes no "
              << (options.script.empty() ? "--replay" : "--script") << "\n";
    return Engine::ExitBadInput;
  }
  Engine::OffscreenCapture capture;
  options.capture = &capture;
  options.assembled = [](Engine::World& world) {
    return world.GetScene().FindComponent<Harrowmark::GameManager>() != nullptr;
  };
  // An autoplayed run accepts the terms and changes settings: never in the player's own file.
  options.preferencesInMemory = autoplay;
  Harrowmark::Autoplayer autoplayer;
  if (autoplay) {
    options.driver = [&autoplayer](Engine::World& world) { return autoplayer.BeforeFrame(world); };
    if (!options.frames) options.frames = AutoplayFrameLimit;
  }
  auto finished = [&](Engine::World& world) {
    if (report) Report(world);
    if (autoplay) std::cout << Harrowmark::Autoplayer::Describe(autoplayer.Summarise(world)) << "\n";
  };
  return Engine::RunHeadless(options, Harrowmark::InstallGame, std::cerr, finished);
}

// A window's options that also mean something without one.
std::vector<std::string> HeadlessArguments(const Engine::DesktopOptions& desktop) {
  std::vector<std::string> args;
  if (!desktop.assets.empty()) args.insert(args.end(), {"--assets", desktop.assets.string()});
  if (!desktop.preferences.empty()) args.insert(args.end(), {"--prefs", desktop.preferences.string()});
  if (desktop.seed) args.insert(args.end(), {"--seed", std::to_string(*desktop.seed)});
  if (desktop.frames) args.insert(args.end(), {"--frames", std::to_string(*desktop.frames)});
  if (!desktop.screenshot.empty()) args.insert(args.end(), {"--screenshot", desktop.screenshot.string()});
  return args;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  Engine::ApplicationInfo application = Harrowmark::GameApplication();
  application.defaultAssets = Engine::LocateAssets(application.preferencesFolder, application.defaultAssets);
  application.extraUsage = "  --autoplay       the game plays itself through touches and presses\n";
  const bool autoplay = std::erase(args, std::string("--autoplay")) > 0;
  for (const auto& a : args) {
    if (a == "--help" || a == "-h") {
      std::cout << Engine::DesktopUsage(application) << Engine::HeadlessUsage(application);
      return 0;
    }
    if (a == "--version") {
      std::cout << application.programName << " " << application.version << "\n";
      return 0;
    }
  }
  bool headless = false;
  for (const auto& a : args) headless = headless || a == "--headless";
  if (headless) return RunWithoutWindow(args, application, autoplay, false);

  Engine::DesktopOptions desktop;
  desktop.application = application;
  std::string error;
  if (!Engine::ParseDesktopOptions(args, desktop, error)) {
    std::cerr << application.programName << ": " << error << "\n" << Engine::DesktopUsage(application);
    return Engine::ExitBadInput;
  }
  std::string reason;
  if (Engine::DisplayAvailable(reason)) {
    bool windowOpened = false;
    Harrowmark::Autoplayer autoplayer;
    if (autoplay) desktop.driver = [&autoplayer](Engine::World& world) { return autoplayer.BeforeFrame(world); };
    desktop.preferencesInMemory = autoplay;
    int code = Engine::RunDesktop(desktop, Harrowmark::InstallGame, std::cerr, windowOpened);
    if (windowOpened) return code;
    reason = "the window could not open";
  }
  // The program as it was started ("build/bin/harrowmark"), so the commands can be pasted as
  // they are: the bare name is not on the PATH of a build tree.
  std::string program = argc > 0 && argv[0][0] != '\0' ? argv[0] : application.programName;
  if (program.find_first_of(" '\"") != std::string::npos) program = "'" + program + "'";
  std::cerr << application.programName << ": no window here (" << reason << "); the game runs headless.\n"
            << "To see it, take a picture of it: the first screen with\n"
            << "  " << program << " --headless --frames 600 --screenshot shot.png\n"
            << "or a battle that the game plays by itself with\n"
            << "  " << program << " --headless --autoplay --frames 1800 --screenshot battle.png\n";
  return RunWithoutWindow(HeadlessArguments(desktop), application, autoplay, true);
}
