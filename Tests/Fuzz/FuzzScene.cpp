// Scenes, read into objects as a load does; whatever reads must survive being written back and
// read again.
#include <memory>
#include <vector>

#include "Engine/Resources/Resources.h"
#include "Engine/Scene/SceneObject.h"
#include "Tests/Fuzz/FuzzSupport.h"
#include "Tests/Fuzz/FuzzTargets.h"

int FuzzTargets::Scene(const std::uint8_t* data, std::size_t size) {
  FuzzSupport::RegisterTypes();
  FuzzSupport::Quiet quiet;
  // Written under the folder that the resources below are rooted in, so the scene can be found by
  // its bare name.
  FuzzSupport::WriteInput("Scenes/Fuzz.json", data, size);
  Engine::Resources resources(FuzzSupport::Folder());
  std::string name;
  std::vector<std::unique_ptr<Engine::SceneObject>> roots;
  if (resources.ReadScene("Fuzz", name, roots)) {
    // Borrowed pointers: the objects stay owned by roots, which must outlive the check.
    std::vector<const Engine::SceneObject*> read;
    for (const auto& root : roots) read.push_back(root.get());
    FuzzSupport::CheckHierarchyRoundTrip(resources, read);
  }
  // Runs for rejected scenes too, since those are the ones that log what they quote from the file.
  FuzzSupport::CheckMessagesAreBounded(quiet);
  return 0;
}

#ifdef HARROWMARK_FUZZ_MAIN
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return FuzzTargets::Scene(data, size);
}
#endif
