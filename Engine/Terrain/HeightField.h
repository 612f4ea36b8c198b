#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "Engine/Math/Vec3.h"

namespace Engine {

// Layered gradient noise: octave k has amplitude amplitude * persistence^k and frequency
// frequency * lacunarity^k (cycles per metre). The same seed always gives the same hills.
struct HeightFieldNoise {
  std::uint32_t seed = 1;
  int octaves = 4;
  float frequency = 0.01f;
  float amplitude = 20.0f;
  float persistence = 0.5f;
  float lacunarity = 2.0f;
  float baseHeight = 0.0f;
};

// A terrain surface: a grid of cellsX x cellsZ square cells whose corners carry heights,
// each cell split into two triangles along the diagonal from (x + 1, z) to (x, z + 1).
// The corner sample (0, 0) sits at `origin` + (0, height, 0); the grid extends along +x and
// +z. The surface is one-sided, facing up: rays from below pass through it, and beyond the
// grid's border there is no surface at all. An empty field (the default) is never hit.
// The data alone: the renderer draws it and the physics casts rays against it.
class HeightField {
 public:
  static constexpr int MaximumCellsPerSide = 4096;
  // Metres across the larger side: beyond this a float position is coarser than a cell.
  static constexpr double MaximumExtent = 1.0e6;
  // A height-field file: the real ones are a few hundred kilobytes.
  static constexpr std::uintmax_t MaximumFileBytes = std::uintmax_t{32} << 20;

  HeightField() = default;

  // Heights row by row: sample (x, z) at index z * (cellsX + 1) + x. Empty with a reason in
  // `error` when the sizes do not fit together or a value is not finite.
  static std::optional<HeightField> FromHeights(int cellsX, int cellsZ, float cellSize, std::vector<float> heights,
                                                Vec3 origin, std::string& error);
  static std::optional<HeightField> FromNoise(int cellsX, int cellsZ, float cellSize, const HeightFieldNoise& noise,
                                              Vec3 origin, std::string& error);
  // {"cellsX", "cellsZ", "cellSize", "origin": [x, y, z] (optional), and either "heights": [...]
  // or "noise": {"seed", "octaves", "frequency", "amplitude", "persistence", "lacunarity",
  // "baseHeight"} (each optional)}. Errors name the offending key.
  static std::optional<HeightField> FromJson(const nlohmann::json& description, std::string& error);
  // Errors read "<path>: <reason>".
  static std::optional<HeightField> LoadFile(const std::string& path, std::string& error);

  bool Empty() const { return cellsX == 0; }
  int CellsX() const { return cellsX; }
  int CellsZ() const { return cellsZ; }
  float CellSize() const { return cellSize; }
  Vec3 Origin() const { return origin; }
  float Width() const { return static_cast<float>(cellsX) * cellSize; }
  float Length() const { return static_cast<float>(cellsZ) * cellSize; }
  float MinHeight() const { return minHeight; }
  float MaxHeight() const { return maxHeight; }
  // Sample height at a grid corner (relative to origin.y); indices are clamped to the grid.
  float Sample(int x, int z) const;
  const std::vector<float>& Heights() const { return heights; }
  // The local box holding the whole surface.
  Vec3 BoundsMin() const { return origin + Vec3{0.0f, minHeight, 0.0f}; }
  Vec3 BoundsMax() const { return origin + Vec3{Width(), maxHeight, Length()}; }

  // Surface height (absolute y) under a local point, false off the grid.
  bool HeightAt(float x, float z, float& height) const;

 private:
  float At(int x, int z) const { return heights[static_cast<std::size_t>(z) * static_cast<std::size_t>(cellsX + 1) + x]; }

  int cellsX = 0;
  int cellsZ = 0;
  float cellSize = 1.0f;
  Vec3 origin;
  float minHeight = 0.0f;
  float maxHeight = 0.0f;
  std::vector<float> heights;
};

}  // namespace Engine
