// The automation script, and the runner's command line (arguments split at newlines).
#include <cstdlib>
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
  std::string scriptError = error;
  Engine::HeadlessOptions options;
  error.clear();
  Engine::ParseHeadlessOptions(args, options, error);
  // A message shows what it quotes escaped and briefly: no raw control bytes reach a terminal.
  for (const std::string* message : {&scriptError, &error}) {
    if (message->size() > 4096) std::abort();
    for (char c : *message)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) std::abort();
  }
  return 0;
}

#ifdef HARROWMARK_FUZZ_MAIN
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return FuzzTargets::Script(data, size);
}
#endif
