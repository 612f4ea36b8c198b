// The automation script, and the runner's command line (arguments split at newlines).
#include <string>
#include <vector>

#include "Engine/Runtime/HeadlessRunner.h"
#include "Engine/Runtime/HeadlessScript.h"
#include "Tests/Fuzz/FuzzSupport.h"
#include "Tests/Fuzz/FuzzTargets.h"

int FuzzTargets::Script(const std::uint8_t* data, std::size_t size) {
  FuzzSupport::Quiet quiet;
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<Engine::ScriptCommand> commands;
  std::string error;
  Engine::ParseHeadlessScript(text, "fuzz.txt", commands, error);

  std::vector<std::string> args;
  std::string arg;
  for (char c : text) {
    if (c == '\n') {
      args.push_back(arg);
      arg.clear();
    } else {
      arg += c;
    }
  }
  if (!arg.empty()) args.push_back(arg);
  Engine::HeadlessOptions options;
  Engine::ParseHeadlessOptions(args, options, error);
  return 0;
}

#ifdef HARROWMARK_FUZZ_MAIN
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return FuzzTargets::Script(data, size);
}
#endif
