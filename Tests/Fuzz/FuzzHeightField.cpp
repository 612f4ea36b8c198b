// Height-field files, parsed as the loader parses them, then a height query and a ray over
// whatever loaded.
#include <string>
#include <string_view>

#include "Engine/Physics/HeightFieldRayCast.h"
#include "Engine/Terrain/HeightField.h"
#include <nlohmann/json.hpp>

#include "Engine/Reflect/JsonFields.h"
#include "Tests/Fuzz/FuzzSupport.h"
#include "Tests/Fuzz/FuzzTargets.h"

int FuzzTargets::HeightField(const std::uint8_t* data, std::size_t size) {
  FuzzSupport::Quiet quiet;
  Engine::Json description;
  std::string error;
  // Bytes that are not JSON are an ordinary rejection, not a failure.
  if (!Engine::ParseJson("Fuzz.json", std::string_view(reinterpret_cast<const char*>(data), size), description, error))
    return 0;
  auto field = Engine::HeightField::FromJson(description, error);
  // A field can load and still be empty; the queries run only on one with data.
  if (field && !field->Empty()) {
    float height = 0.0f;
    field->HeightAt(0.5f, 0.5f, height);
    Engine::Geometry::SurfaceHit hit;
    // The hit is ignored, as only surviving the query matters. Falling 0.9 per unit from height
    // 100, the ray reaches height 0 after about 111 units, well within its 1000.
    Engine::HeightFieldRayCast(*field).RayCast({0.0f, 100.0f, 0.0f}, {0.3f, -0.9f, 0.3f}, 1000.0f, hit);
  }
  return 0;
}

#ifdef HARROWMARK_FUZZ_MAIN
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return FuzzTargets::HeightField(data, size);
}
#endif
