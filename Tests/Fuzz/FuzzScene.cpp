// Scenes, read into objects as a load does.
#include <memory>
#include <vector>

#include "Engine/Resources/Resources.h"
#include "Engine/Scene/SceneObject.h"
#include "Scripts/GameTypes.h"
#include "Tests/Fuzz/FuzzSupport.h"
#include "Tests/Fuzz/FuzzTargets.h"

int FuzzTargets::Scene(const std::uint8_t* data, std::size_t size) {
  static const bool registered = (Harrowmark::RegisterGameTypes(), true);
  (void)registered;
  FuzzSupport::Quiet quiet;
  FuzzSupport::WriteInput("Scenes/Fuzz.json", data, size);
  Engine::Resources resources(FuzzSupport::Folder());
  std::string name;
  std::vector<std::unique_ptr<Engine::SceneObject>> roots;
  resources.ReadScene("Fuzz", name, roots);
  return 0;
}

#ifdef HARROWMARK_FUZZ_MAIN
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return FuzzTargets::Scene(data, size);
}
#endif
