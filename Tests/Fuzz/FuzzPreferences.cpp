// The preference file: whatever loads, saved and loaded again, reads back the same.
#include <cstdlib>
#include <memory>

#include "Engine/Platform/MemoryPreferenceStorage.h"
#include "Engine/Platform/PreferenceStore.h"
#include "Tests/Fuzz/FuzzSupport.h"
#include "Tests/Fuzz/FuzzTargets.h"

int FuzzTargets::Preferences(const std::uint8_t* data, std::size_t size) {
  FuzzSupport::Quiet quiet;
  // The input becomes the storage's starting contents, so the store reads it as it would a saved
  // file.
  Engine::PreferenceStore store(std::make_unique<Engine::MemoryPreferenceStorage>(
      std::string(reinterpret_cast<const char*>(data), size)));
  FuzzSupport::CheckMessagesAreBounded(quiet);
  const std::string saved = store.Serialize();
  Engine::PreferenceStore again(std::make_unique<Engine::MemoryPreferenceStorage>(saved));
  // Compared with the first save rather than the input, since loading may drop or normalise
  // damaged entries; from then on the text must stay the same.
  if (again.Serialize() != saved) std::abort();
  return 0;
}

#ifdef HARROWMARK_FUZZ_MAIN
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return FuzzTargets::Preferences(data, size);
}
#endif
