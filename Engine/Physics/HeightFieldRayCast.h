#pragma once
#include <vector>

#include "Engine/Math/Vec3.h"
#include "Engine/Physics/Geometry.h"

namespace Engine {

class HeightField;

// Ray casts against one height field, in the field's local space. It keeps the height range
// of blocks of cells, so that a ray skips whole blocks it passes above or below, and reads the
// heights where the field keeps them: the field must outlive it and stay unchanged, and a
// changed field needs Build again (the terrain collider does both). Casts allocate nothing.
class HeightFieldRayCast {
 public:
  // Cells per side of the blocks, and of the tiles within them, whose height ranges let a ray
  // skip them whole: a long ray skims most blocks it crosses, but few of their tiles.
  static constexpr int BlockCells = 16;
  static constexpr int TileCells = 4;

  HeightFieldRayCast() = default;
  explicit HeightFieldRayCast(const HeightField& field) { Build(field); }
  // Pointing into the field, a copy would outlive the field it was built for.
  HeightFieldRayCast(const HeightFieldRayCast&) = delete;
  HeightFieldRayCast& operator=(const HeightFieldRayCast&) = delete;

  void Build(const HeightField& field);
  bool Empty() const { return cellsX == 0; }

  // The first front-facing crossing of the ray: one-sided, facing up, nothing beyond the
  // grid's border. `direction` need not be of unit length; distances are in units of it.
  bool RayCast(Vec3 rayOrigin, Vec3 direction, float maxDistance, Geometry::SurfaceHit& hit) const;
  // The same with the direction's inverse worked out by the caller, who has it already: each
  // component 1 / direction, or a huge finite value where direction is zero.
  bool RayCast(Vec3 rayOrigin, Vec3 direction, Vec3 inverse, float maxDistance, Geometry::SurfaceHit& hit) const;

 private:
  struct HeightRange {
    float min;
    float max;
  };

  bool VerticalRayCast(Vec3 o, float dy, float maxDistance, Geometry::SurfaceHit& hit) const;
  bool RayCastBlock(int blockX, int blockZ, Vec3 o, Vec3 d, float invDx, float invDz, float tIn, float tOut,
                    float maxDistance, Geometry::SurfaceHit& hit) const;
  bool RayCastTile(int tileX, int tileZ, Vec3 o, Vec3 d, float invDx, float invDz, float tIn, float tOut,
                   float maxDistance, Geometry::SurfaceHit& hit) const;
  bool RayCastCell(int x, int z, Vec3 o, Vec3 d, float maxDistance, Geometry::SurfaceHit& hit) const;
  float At(int x, int z) const { return heights[z * stride + x]; }

  const float* heights = nullptr;
  int cellsX = 0;
  int cellsZ = 0;
  int stride = 0;
  float cellSize = 1.0f;
  float inverseCellSize = 1.0f;
  Vec3 origin;
  float minHeight = 0.0f;
  float maxHeight = 0.0f;
  int blocksX = 0;
  int blocksZ = 0;
  std::vector<HeightRange> blockRanges;
  int tilesX = 0;
  int tilesZ = 0;
  std::vector<HeightRange> tileRanges;
};

}  // namespace Engine
