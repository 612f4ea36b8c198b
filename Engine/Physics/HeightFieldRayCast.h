#pragma once
#include <algorithm>
#include <vector>

#include "Engine/Math/Vec3.h"
#include "Engine/Physics/Geometry.h"
#include "Engine/Physics/GridWalk.h"

namespace Engine {

class HeightField;

// Ray casts against one height field, in the field's local space. It keeps the height range
// of blocks of cells, so that a ray skips whole blocks it passes above or below, and reads the
// heights where the field keeps them: the field must outlive it and stay unchanged, and a
// changed field needs Build again (the terrain collider does both). Casts allocate nothing.
class HeightFieldRayCast {
 public:
  // Cells per side of the regions, of the blocks within them and of the tiles within those,
  // whose height ranges let a ray skip them whole: a long ray skims most blocks it crosses,
  // but few of their tiles. Each holds 4 x 4 of the next, which a ray's lane test takes at once.
  static constexpr int RegionCells = 64;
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
  // The same for a direction of (0, dy, 0) and a finite origin, as a caller that has checked
  // both calls it for terrain probes: the one triangle under the ray, no walk.
  bool VerticalRayCast(Vec3 rayOrigin, float dy, float maxDistance, Geometry::SurfaceHit& hit) const {
    if (Empty() || !(maxDistance >= 0.0f)) return false;
    return VerticalRayCastLocal(rayOrigin - origin, dy, maxDistance, hit);
  }

 private:
  struct HeightRange {
    float min;
    float max;
  };

  // One cast's ray in grid space, handed down the levels by reference: `flip` turns a 4 x 4
  // square's lane index into the order the ray enters them (3 where dx < 0, 12 where dz < 0).
  struct Cast {
    Vec3 o;
    Vec3 d;
    Vec3 inverse;
    float invDx;
    float invDz;
    float maxDistance;
    unsigned flip;
  };

  bool VerticalRayCastLocal(Vec3 o, float dy, float maxDistance, Geometry::SurfaceHit& hit) const;
  // The ray clipped to the field's box, t0..t1, down through the levels; Wide for the
  // processor's 16 lanes, which the ...Wide forms are built for.
  template <bool Wide>
  bool CastClipped(const Cast& c, float t0, float t1, Geometry::SurfaceHit& hit) const;
  bool CastClippedPlain(const Cast& c, float t0, float t1, Geometry::SurfaceHit& hit) const;
  bool CastClippedWide(const Cast& c, float t0, float t1, Geometry::SurfaceHit& hit) const;
  bool CastTilePlain(int tileX, int tileZ, const Cast& c, float tIn, float tOut, Geometry::SurfaceHit& hit) const;
  bool CastTileWide(int tileX, int tileZ, const Cast& c, float tIn, float tOut, Geometry::SurfaceHit& hit) const;
  template <bool Wide>
  bool CastRegion(int regionX, int regionZ, const Cast& c, float tIn, float tOut, Geometry::SurfaceHit& hit) const;
  template <bool Wide>
  bool CastBlock(int blockX, int blockZ, const Cast& c, float tIn, float tOut, Geometry::SurfaceHit& hit) const;
  template <bool Wide>
  bool CastTile(int tileX, int tileZ, const Cast& c, float tIn, float tOut, Geometry::SurfaceHit& hit) const;
  bool RayCastCell(int x, int z, Vec3 o, Vec3 d, float maxDistance, Geometry::SurfaceHit& hit) const;
  // Barycentric slack, in cells, so that a ray through a shared edge or the diagonal is
  // caught by at least one of the triangles despite rounding (0.1 mm on a 1 m cell).
  static constexpr float EdgeSlack = 1e-4f;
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
  // Per block its tiles', and per region its blocks', height ranges row by row, for testing
  // all 16 against the ray side by side; those past the field's border are left out of `valid`.
  struct alignas(16) SquareRanges {
    static constexpr int Side = 4;
    float min[Side * Side];
    float max[Side * Side];
    unsigned valid = 0;
  };
  std::vector<SquareRanges> blockTiles;
  int regionsX = 0;
  int regionsZ = 0;
  std::vector<HeightRange> regionRanges;
  std::vector<SquareRanges> regionBlocks;
};

inline bool HeightFieldRayCast::VerticalRayCastLocal(Vec3 o, float dy, float maxDistance, Geometry::SurfaceHit& hit) const {
  // Straight down, as terrain probes are: the one triangle under the ray, no walk. Straight
  // up meets only the back of the surface, which does not stop it.
  if (!(dy < 0.0f)) return false;
  float gx = o.x * inverseCellSize;
  float gz = o.z * inverseCellSize;
  if (!(gx >= -EdgeSlack && gz >= -EdgeSlack && gx <= static_cast<float>(cellsX) + EdgeSlack &&
        gz <= static_cast<float>(cellsZ) + EdgeSlack))
    return false;
  int x = std::clamp(FloorToInt(gx), 0, cellsX - 1);
  int z = std::clamp(FloorToInt(gz), 0, cellsZ - 1);
  float u = gx - static_cast<float>(x);
  float v = gz - static_cast<float>(z);
  float h00 = At(x, z), h10 = At(x + 1, z), h01 = At(x, z + 1), h11 = At(x + 1, z + 1);
  float surface;
  Vec3 normal;
  if (u + v <= 1.0f) {
    float sx = h10 - h00, sz = h01 - h00;
    surface = h00 + sx * u + sz * v;
    normal = {-sx, cellSize, -sz};
  } else {
    float px = h01 - h11, pz = h10 - h11;
    surface = h11 + px * (1.0f - u) + pz * (1.0f - v);
    normal = {px, cellSize, pz};
  }
  float above = o.y - surface;
  if (!(above >= 0.0f)) return false;
  // A unit probe needs no division: its distance is its height above the surface.
  float t = dy == -1.0f ? above : above / -dy;
  if (!(t <= maxDistance)) return false;
  hit = {t, normal};
  return true;
}

}  // namespace Engine
