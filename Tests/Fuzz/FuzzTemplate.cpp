// Templates (prefabs) with every game and engine component known; whatever loads must survive
// being written back and read again.
#include "Engine/Resources/Resources.h"
#include "Tests/Fuzz/FuzzSupport.h"
#include "Tests/Fuzz/FuzzTargets.h"

int FuzzTargets::Template(const std::uint8_t* data, std::size_t size) {
  FuzzSupport::RegisterTypes();
  FuzzSupport::Quiet quiet;
  FuzzSupport::WriteInput("Prefabs/Fuzz.json", data, size);
  Engine::Resources resources(FuzzSupport::Folder());
  if (const Engine::SceneObject* original = resources.LoadTemplate("Prefabs/Fuzz"))
    FuzzSupport::CheckHierarchyRoundTrip(resources, {original});
  FuzzSupport::CheckMessagesAreBounded(quiet);
  return 0;
}

#ifdef HARROWMARK_FUZZ_MAIN
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return FuzzTargets::Template(data, size);
}
#endif
