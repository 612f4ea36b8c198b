#pragma once
#include <string>
#include <utility>
#include <vector>

#include "Engine/Physics/Collider.h"
#include "Engine/Physics/HeightFieldRayCast.h"
#include "Engine/Terrain/HeightField.h"
#include "Engine/Terrain/HeightFieldSource.h"
#include "Engine/Scene/ComponentList.h"

namespace Engine {

// A terrain surface (see HeightField) placed by its object's pose. Its data comes from the
// first that applies: the JSON file at `heightFieldPath` (a resource path, "Terrain/Hills"
// for <root>/Terrain/Hills.json), the `heights` listed in the scene, or layered noise from
// `noiseSeed` and the other noise settings. A description that cannot be used logs an error
// naming the reason and leaves the terrain empty: it is then never hit. The renderer draws the
// same field through HeightFieldSource.
class TerrainCollider : public Collider, public HeightFieldSource {
 public:
  ENGINE_COMPONENT(TerrainCollider)

  const HeightField& TerrainData() const override { return field; }
  // Uses a field built in code in place of the description. It is not a described setting:
  // a copy of the object builds its terrain from the settings again.
  void SetHeightField(HeightField value);
  // The height field file, a resource path; tools set it when they build a scene.
  const std::string& HeightFieldPath() const { return heightFieldPath; }
  void SetHeightFieldPath(std::string path) { heightFieldPath = std::move(path); }
  // Builds the field again from the described settings (after they were edited).
  void RebuildFromSettings();

  void DescribeFields(FieldVisitor& v) override;
  bool BuildWorldShape(Vec3 position, Quat rotation, Vec3 scale, WorldShape& shape) const override;

 protected:
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  ListMembership<HeightFieldSource> drawn;
  void Build();

  std::string heightFieldPath;
  int cellsX = 64;
  int cellsZ = 64;
  float cellSize = 2.0f;
  Vec3 origin;
  std::vector<float> heights;
  int noiseSeed = 1;
  int noiseOctaves = 4;
  float noiseFrequency = 0.01f;
  float noiseAmplitude = 0.0f;
  float noisePersistence = 0.5f;
  float noiseLacunarity = 2.0f;
  float baseHeight = 0.0f;

  HeightField field;
  // Built from `field` whenever it changes.
  HeightFieldRayCast cast;
  bool built = false;
};

}  // namespace Engine
