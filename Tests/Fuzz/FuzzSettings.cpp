// Settings assets: the three the game reads, each from the same bytes. Parsed once as the
// loader parses a file; references to other assets resolve against an empty folder.
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "Engine/Reflect/JsonFields.h"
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
  Engine::Json json;
  std::string error;
  if (!Engine::ParseJson("Fuzz.json", std::string_view(reinterpret_cast<const char*>(data), size), json, error)) return 0;
  Engine::Resources resources(FuzzSupport::Folder());
  Harrowmark::GameBalanceSettings balance;
  Harrowmark::WeaponSettings weapon;
  Harrowmark::GameAudioSettings audio;
  for (Engine::SettingsAsset* asset : {static_cast<Engine::SettingsAsset*>(&balance),
                                       static_cast<Engine::SettingsAsset*>(&weapon),
                                       static_cast<Engine::SettingsAsset*>(&audio)}) {
    std::vector<std::string> errors, warnings;
    Engine::LoadSettingsFromJson(*asset, json, "Fuzz.json", &resources, errors, warnings);
  }
  return 0;
}

#ifdef HARROWMARK_FUZZ_MAIN
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return FuzzTargets::Settings(data, size);
}
#endif
