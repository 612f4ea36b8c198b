// Settings assets: the three the game reads, each from the same bytes, parsed once as the
// loader parses a file (references to other assets resolve against an empty folder). Whatever
// loads is written back as the authoring tool writes it, and that must read back without a
// warning and write the same again.
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "Engine/Reflect/JsonFields.h"
#include "Engine/Resources/Resources.h"
#include "Scripts/Data/GameAudioSettings.h"
#include "Scripts/Data/GameBalanceSettings.h"
#include "Scripts/Data/WeaponSettings.h"
#include "Tests/Fuzz/FuzzSupport.h"
#include "Tests/Fuzz/FuzzTargets.h"

namespace {

Engine::Json Written(Engine::SettingsAsset& asset, Engine::Resources& resources) {
  Engine::Json json = Engine::Json::object();
  Engine::PathRefCodec codec(&resources);
  Engine::JsonFieldWriter writer(json, &codec);
  asset.DescribeFields(writer);
  return json;
}

template <class T>
void LoadAndRoundTrip(const Engine::Json& json, Engine::Resources& resources) {
  T first;
  std::vector<std::string> errors, warnings;
  if (!Engine::LoadSettingsFromJson(first, json, "Fuzz.json", &resources, errors, warnings)) return;
  const Engine::Json written = Written(first, resources);
  T second;
  errors.clear();
  warnings.clear();
  const bool readBack = Engine::LoadSettingsFromJson(second, written, "Fuzz.json", &resources, errors, warnings);
  if (!readBack || !warnings.empty() || Written(second, resources) != written) std::abort();
}

}  // namespace

int FuzzTargets::Settings(const std::uint8_t* data, std::size_t size) {
  FuzzSupport::RegisterTypes();
  FuzzSupport::Quiet quiet;
  Engine::Json json;
  std::string error;
  if (!Engine::ParseJson("Fuzz.json", std::string_view(reinterpret_cast<const char*>(data), size), json, error)) {
    FuzzSupport::CheckMessageIsBounded(error);
    return 0;
  }
  Engine::Resources resources(FuzzSupport::Folder());
  LoadAndRoundTrip<Harrowmark::GameBalanceSettings>(json, resources);
  LoadAndRoundTrip<Harrowmark::WeaponSettings>(json, resources);
  LoadAndRoundTrip<Harrowmark::GameAudioSettings>(json, resources);
  return 0;
}

#ifdef HARROWMARK_FUZZ_MAIN
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return FuzzTargets::Settings(data, size);
}
#endif
