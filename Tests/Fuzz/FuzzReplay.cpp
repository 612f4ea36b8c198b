// Session recordings (replay files).
#include "Engine/Runtime/SessionRecording.h"
#include "Tests/Fuzz/FuzzSupport.h"
#include "Tests/Fuzz/FuzzTargets.h"

int FuzzTargets::Replay(const std::uint8_t* data, std::size_t size) {
  FuzzSupport::Quiet quiet;
  // The reader takes a path, so the bytes go through a file that each input overwrites.
  const auto file = FuzzSupport::WriteInput("fuzz.replay", data, size);
  Engine::SessionRecord record;
  std::string error;
  // Rejection is fine; only its message is checked.
  if (!Engine::ReadSessionRecord(file, record, error)) FuzzSupport::CheckMessageIsBounded(error);
  return 0;
}

#ifdef HARROWMARK_FUZZ_MAIN
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return FuzzTargets::Replay(data, size);
}
#endif
