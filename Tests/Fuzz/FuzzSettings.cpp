// Settings assets: the three the game reads, each from the same bytes.
#include "Engine/Resources/Resources.h"
#include "Scripts/Data/GameAudioSettings.h"
#include "Scripts/Data/GameBalanceSettings.h"
#include "Scripts/Data/WeaponSettings.h"
#include "Scripts/GameTypes.h"
#include "Tests/Fuzz/FuzzSupport.h"
#include "Tests/Fuzz/FuzzTargets.h"

int FuzzTargets::Settings(const std::uint8_t* data, std::size_t size) {
  static const bool registered = (Harrowmark::RegisterGameTypes(), true);
  (void)registered;
  FuzzSupport::Quiet quiet;
  for (const char* name : {"Balance", "Weapon", "Audio"}) FuzzSupport::WriteInput(std::string("Settings/") + name + ".json", data, size);
  Engine::Resources resources(FuzzSupport::Folder());
  resources.Load<Harrowmark::GameBalanceSettings>("Settings/Balance");
  resources.Load<Harrowmark::WeaponSettings>("Settings/Weapon");
  resources.Load<Harrowmark::GameAudioSettings>("Settings/Audio");
  return 0;
}

#ifdef HARROWMARK_FUZZ_MAIN
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return FuzzTargets::Settings(data, size);
}
#endif
