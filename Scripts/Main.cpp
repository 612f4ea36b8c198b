#include <iostream>
#include <string>
#include <vector>

#include "Engine/Core/Log.h"
#include "Engine/Runtime/HeadlessRunner.h"
#include "Engine/Runtime/World.h"
#include "Scripts/Core/GameBootstrap.h"
#include "Scripts/Core/GameManager.h"
#include "Tools/harrowmark-autoplay/Autoplayer.h"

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

}  // namespace

// An autoplayed run without a frame limit stops after half an hour of play at 60 frames a second.
constexpr long long AutoplayFrameLimit = 30LL * 60 * 60;

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  Engine::ApplicationInfo application = Harrowmark::GameApplication();
  application.extraUsage = "  --autoplay       the game plays itself through touches and presses\n";
  const bool autoplay = std::erase(args, std::string("--autoplay")) > 0;
  for (const auto& a : args) {
    if (a == "--help" || a == "-h") {
      std::cout << Engine::HeadlessUsage(application);
      return 0;
    }
    if (a == "--version") {
      std::cout << application.programName << " " << application.version << "\n";
      return 0;
    }
  }
  bool headless = false;
  for (const auto& a : args) headless = headless || a == "--headless";
  if (!headless) {
    // Until the window backend exists the game runs headless, as it does on machines without
    // a display.
    std::cerr << "harrowmark: no window backend in this build; running headless.\n";
  }
  Engine::HeadlessOptions options;
  options.application = application;
  std::string error;
  if (!Engine::ParseHeadlessOptions(args, options, error)) {
    std::cerr << application.programName << ": " << error << "\n" << Engine::HeadlessUsage(application);
    return Engine::ExitBadInput;
  }
  Harrowmark::Autoplayer autoplayer;
  if (autoplay) {
    options.driver = [&autoplayer](Engine::World& world) { return autoplayer.BeforeFrame(world); };
    if (!options.frames) options.frames = AutoplayFrameLimit;
  }
  auto finished = [&](Engine::World& world) {
    if (!headless) Report(world);
    if (autoplay) std::cout << Harrowmark::Autoplayer::Describe(autoplayer.Summarise(world)) << "\n";
  };
  return Engine::RunHeadless(options, Harrowmark::InstallGame, std::cerr, finished);
}
