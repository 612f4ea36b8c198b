// WAV clips from memory.
#include "Engine/Audio/AudioClip.h"
#include "Tests/Fuzz/FuzzSupport.h"
#include "Tests/Fuzz/FuzzTargets.h"

int FuzzTargets::Wav(const std::uint8_t* data, std::size_t size) {
  FuzzSupport::Quiet quiet;
  Engine::AudioClip clip;
  std::string error;
  // The clip is parsed straight from memory, with no scratch file. A rejected one passes as long
  // as its message is short and free of control bytes.
  if (!clip.LoadFromBytes(data, size, error)) FuzzSupport::CheckMessageIsBounded(error);
  return 0;
}

#ifdef HARROWMARK_FUZZ_MAIN
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return FuzzTargets::Wav(data, size);
}
#endif
