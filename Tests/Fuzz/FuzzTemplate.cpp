// Templates (prefabs) with every game and engine component known.
#include "Engine/Resources/Resources.h"
#include "Scripts/GameTypes.h"
#include "Tests/Fuzz/FuzzSupport.h"
#include "Tests/Fuzz/FuzzTargets.h"

int FuzzTargets::Template(const std::uint8_t* data, std::size_t size) {
  static const bool registered = (Harrowmark::RegisterGameTypes(), true);
  (void)registered;
  FuzzSupport::Quiet quiet;
  FuzzSupport::WriteInput("Prefabs/Fuzz.json", data, size);
  Engine::Resources resources(FuzzSupport::Folder());
  resources.LoadTemplate("Prefabs/Fuzz");
  return 0;
}

#ifdef HARROWMARK_FUZZ_MAIN
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return FuzzTargets::Template(data, size);
}
#endif
