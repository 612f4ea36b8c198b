/*
 * Supplies a terrain's height field, from code or from the settings, and the ray-cast structure
 * made from it. The two are replaced together, so a cast walks the same heights the renderer
 * reads. Build does not announce the change itself: SetHeightField and RebuildFromSettings call
 * ShapeChanged after it, while OnEnabled builds before the base class enables the collider.
 */
#include "Engine/Physics/TerrainCollider.h"

#include <utility>

#include "Engine/Core/Log.h"
#include "Engine/Resources/Resources.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneRegistries.h"

namespace Engine {

void TerrainCollider::SetHeightField(HeightField value) {
  field = std::move(value);
  cast.Build(field);
  // Keeps OnEnabled from building the settings' terrain over this field.
  built = true;
  ShapeChanged();
}

void TerrainCollider::RebuildFromSettings() {
  Build();
  ShapeChanged();
}

void TerrainCollider::DescribeFields(FieldVisitor& v) {
  Collider::DescribeFields(v);
  Field(v, "heightFieldPath", heightFieldPath);
  Field(v, "cellsX", cellsX, Range(1, HeightField::MaximumCellsPerSide));
  Field(v, "cellsZ", cellsZ, Range(1, HeightField::MaximumCellsPerSide));
  Field(v, "cellSize", cellSize, Min(0.001));
  Field(v, "origin", origin);
  Field(v, "heights", heights);
  Field(v, "noiseSeed", noiseSeed);
  Field(v, "noiseOctaves", noiseOctaves, Range(1, 16));
  Field(v, "noiseFrequency", noiseFrequency);
  Field(v, "noiseAmplitude", noiseAmplitude);
  Field(v, "noisePersistence", noisePersistence);
  Field(v, "noiseLacunarity", noiseLacunarity);
  Field(v, "baseHeight", baseHeight);
}

void TerrainCollider::OnEnabled() {
  // Disabling and enabling again keeps the field, so edited settings take effect only through
  // RebuildFromSettings.
  if (!built) Build();
  Collider::OnEnabled();
  drawn.Join(ListOf(*this, &SceneRegistries::terrains), *this, *this);
}

void TerrainCollider::OnDisabled() {
  drawn.Leave();
  Collider::OnDisabled();
}

void TerrainCollider::Build() {
  // Set before anything can fail, so an unusable description is not tried and logged again at each
  // enabling.
  built = true;
  // Emptied first, so that the early returns below leave no old terrain to hit: BuildWorldShape
  // refuses an empty field.
  field = HeightField();
  cast.Build(field);
  std::string error;
  std::optional<HeightField> made;
  if (!heightFieldPath.empty()) {
    Scene* scene = SceneOrNull();
    Resources* resources = scene ? scene->Services().resources : nullptr;
    if (!resources) {
      Log::Error("TerrainCollider: a height field file needs a world for its resource root.", this);
      return;
    }
    std::filesystem::path file = resources->FileFor(heightFieldPath, ".json");
    if (file.empty()) {
      Log::Error("TerrainCollider: " + heightFieldPath + ": resource paths stay inside the resource root", this);
      return;
    }
    made = HeightField::LoadFile(file.string(), error);
  } else if (!heights.empty()) {
    made = HeightField::FromHeights(cellsX, cellsZ, cellSize, heights, origin, error);
  } else {
    HeightFieldNoise noise;
    // A negative seed wraps round: -1 becomes 4294967295.
    noise.seed = static_cast<std::uint32_t>(noiseSeed);
    noise.octaves = noiseOctaves;
    noise.frequency = noiseFrequency;
    noise.amplitude = noiseAmplitude;
    noise.persistence = noisePersistence;
    noise.lacunarity = noiseLacunarity;
    noise.baseHeight = baseHeight;
    made = HeightField::FromNoise(cellsX, cellsZ, cellSize, noise, origin, error);
  }
  if (!made) {
    Log::Error("TerrainCollider: " + error, this);
    return;
  }
  field = std::move(*made);
  cast.Build(field);
}

bool TerrainCollider::BuildWorldShape(Vec3 position, Quat rotation, Vec3 scale, WorldShape& shape) const {
  if (field.Empty() || !LocalFrame::FromPose(position, rotation, scale, shape.frame)) return false;
  shape.kind = WorldShape::Kind::Terrain;
  // Points into this collider, so the address survives a rebuild of the field but not the collider
  // itself.
  shape.terrain = &cast;
  shape.SetBoundsOfLocalBox(position, rotation, scale, field.BoundsMin(), field.BoundsMax());
  return true;
}

}  // namespace Engine
