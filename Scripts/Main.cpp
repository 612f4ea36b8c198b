#include <iostream>
#include <string>
#include <vector>

#include "Engine/Core/Log.h"
#include "Engine/Platform/Device.h"
#include "Engine/Runtime/HeadlessRunner.h"
#include "Engine/Runtime/World.h"
#include "Scripts/Core/GameBootstrap.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  for (const auto& a : args) {
    if (a == "--help" || a == "-h") {
      std::cout << Engine::HeadlessUsage();
      return 0;
    }
    if (a == "--version") {
      std::cout << "harrowmark " << Engine::Device::ApplicationVersion() << "\n";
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
  std::string error;
  if (!Engine::ParseHeadlessOptions(args, options, error)) {
    std::cerr << "harrowmark: " << error << "\n" << Engine::HeadlessUsage();
    return Engine::ExitBadInput;
  }
  int code = Engine::RunHeadless(options, Harrowmark::InstallGame, std::cerr);
  if (!headless && code == Engine::ExitOk) std::cerr << "harrowmark: headless run finished.\n";
  return code;
}
