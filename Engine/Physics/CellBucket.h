#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define HARROWMARK_CELL_SSE 1
#endif

#include "Engine/Math/Vec3.h"

namespace Engine {

// A ray's part in the box tests of a cell: its origin, its inverse direction (a huge finite
// value for a zero component, so 0 * inverse stays 0) and its length.
struct BoxRay {
  Vec3 origin;
  Vec3 inverse;
  float maxDistance;
};

// Four listings of a grid cell, their boxes lane by lane, so one cell's box tests run side by
// side. Lanes past a bucket's count hold stale values and are masked off by the test.
struct alignas(16) CellGroup {
  static constexpr int Lanes = 4;
  float minX[Lanes], minY[Lanes], minZ[Lanes];
  float maxX[Lanes], maxY[Lanes], maxZ[Lanes];
  std::uint32_t slot[Lanes];

  void Set(int lane, Vec3 lo, Vec3 hi, std::uint32_t s) {
    minX[lane] = lo.x, minY[lane] = lo.y, minZ[lane] = lo.z;
    maxX[lane] = hi.x, maxY[lane] = hi.y, maxZ[lane] = hi.z;
    slot[lane] = s;
  }
  void CopyLane(int to, const CellGroup& from, int lane) {
    Set(to, {from.minX[lane], from.minY[lane], from.minZ[lane]}, {from.maxX[lane], from.maxY[lane], from.maxZ[lane]},
        from.slot[lane]);
  }
};

// The lanes (bit i for lane i, of the first `lanes`) whose box the ray crosses within its
// length, one lane at a time: the reference the side-by-side test must agree with.
inline unsigned CrossedLanesOneByOne(const CellGroup& g, int lanes, const BoxRay& r) {
  unsigned mask = 0;
  for (int i = 0; i < lanes; ++i) {
    float x1 = (g.minX[i] - r.origin.x) * r.inverse.x, x2 = (g.maxX[i] - r.origin.x) * r.inverse.x;
    float y1 = (g.minY[i] - r.origin.y) * r.inverse.y, y2 = (g.maxY[i] - r.origin.y) * r.inverse.y;
    float z1 = (g.minZ[i] - r.origin.z) * r.inverse.z, z2 = (g.maxZ[i] - r.origin.z) * r.inverse.z;
    float enter = std::max(std::max(std::min(x1, x2), std::min(y1, y2)), std::max(std::min(z1, z2), 0.0f));
    float exit = std::min(std::min(std::max(x1, x2), std::max(y1, y2)), std::min(std::max(z1, z2), r.maxDistance));
    if (enter <= exit) mask |= 1u << i;
  }
  return mask;
}

#if defined(HARROWMARK_CELL_SSE)
// The ray's values spread over the lanes once per cast.
struct BoxRayLanes {
  __m128 ox, oy, oz, ix, iy, iz, zero, length;
  explicit BoxRayLanes(const BoxRay& r)
      : ox(_mm_set1_ps(r.origin.x)), oy(_mm_set1_ps(r.origin.y)), oz(_mm_set1_ps(r.origin.z)),
        ix(_mm_set1_ps(r.inverse.x)), iy(_mm_set1_ps(r.inverse.y)), iz(_mm_set1_ps(r.inverse.z)),
        zero(_mm_setzero_ps()), length(_mm_set1_ps(r.maxDistance)) {}
};

// The same four tests at once. Boxes and rays are finite and free of NaN, where the lane
// minimum and maximum agree with std::min and std::max.
inline unsigned CrossedLanes(const CellGroup& g, int lanes, const BoxRayLanes& r) {
  __m128 x1 = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(g.minX), r.ox), r.ix);
  __m128 x2 = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(g.maxX), r.ox), r.ix);
  __m128 y1 = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(g.minY), r.oy), r.iy);
  __m128 y2 = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(g.maxY), r.oy), r.iy);
  __m128 z1 = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(g.minZ), r.oz), r.iz);
  __m128 z2 = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(g.maxZ), r.oz), r.iz);
  __m128 enter = _mm_max_ps(_mm_max_ps(_mm_min_ps(x1, x2), _mm_min_ps(y1, y2)), _mm_max_ps(_mm_min_ps(z1, z2), r.zero));
  __m128 exit = _mm_min_ps(_mm_min_ps(_mm_max_ps(x1, x2), _mm_max_ps(y1, y2)), _mm_min_ps(_mm_max_ps(z1, z2), r.length));
  const unsigned used = (1u << lanes) - 1u;
  return static_cast<unsigned>(_mm_movemask_ps(_mm_cmple_ps(enter, exit))) & used;
}
#else
struct BoxRayLanes {
  BoxRay ray;
  explicit BoxRayLanes(const BoxRay& r) : ray(r) {}
};
inline unsigned CrossedLanes(const CellGroup& g, int lanes, const BoxRayLanes& r) {
  return CrossedLanesOneByOne(g, lanes, r.ray);
}
#endif

// The listings of one bucket of the grid: the first four inline, so a cast reads a sparse
// cell in one run of memory without following a pointer, the rest in groups behind it.
struct CellBucket {
  std::uint32_t count = 0;
  CellGroup first{};
  std::vector<CellGroup> more;

  int Groups() const { return static_cast<int>((count + CellGroup::Lanes - 1) / CellGroup::Lanes); }
  CellGroup& Group(int i) { return i == 0 ? first : more[static_cast<std::size_t>(i - 1)]; }
  const CellGroup& Group(int i) const { return i == 0 ? first : more[static_cast<std::size_t>(i - 1)]; }
  // Lanes used in group i.
  int LanesIn(int i) const { return std::min<int>(CellGroup::Lanes, static_cast<int>(count) - i * CellGroup::Lanes); }
  CellGroup& GroupOf(std::uint32_t index) { return Group(static_cast<int>(index / CellGroup::Lanes)); }

  void Add(Vec3 lo, Vec3 hi, std::uint32_t slot) {
    const auto lane = static_cast<int>(count % CellGroup::Lanes);
    if (count >= CellGroup::Lanes && lane == 0) more.emplace_back();
    GroupOf(count).Set(lane, lo, hi, slot);
    ++count;
  }
  // The index of `slot`'s listing, or count if it has none.
  std::uint32_t Find(std::uint32_t slot) {
    for (std::uint32_t i = 0; i < count; ++i)
      if (GroupOf(i).slot[i % CellGroup::Lanes] == slot) return i;
    return count;
  }
  // Drops listing `index`, moving the last into its place; emptied groups keep their memory.
  void RemoveAt(std::uint32_t index) {
    const std::uint32_t last = count - 1;
    if (index != last)
      GroupOf(index).CopyLane(static_cast<int>(index % CellGroup::Lanes), GroupOf(last),
                              static_cast<int>(last % CellGroup::Lanes));
    --count;
    if (count >= CellGroup::Lanes && count % CellGroup::Lanes == 0) more.pop_back();
  }
};

}  // namespace Engine
