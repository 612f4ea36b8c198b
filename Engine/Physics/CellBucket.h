#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

#include "Engine/Math/Vec3.h"
#include "Engine/Physics/Lanes.h"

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

#if defined(HARROWMARK_LANES)
// The ray's values spread over the lanes once per cast.
struct BoxRayLanes {
  Lanes::F ox, oy, oz, ix, iy, iz, zero, length;
  explicit BoxRayLanes(const BoxRay& r)
      : ox(Lanes::Splat(r.origin.x)), oy(Lanes::Splat(r.origin.y)), oz(Lanes::Splat(r.origin.z)),
        ix(Lanes::Splat(r.inverse.x)), iy(Lanes::Splat(r.inverse.y)), iz(Lanes::Splat(r.inverse.z)),
        zero(Lanes::Splat(0.0f)), length(Lanes::Splat(r.maxDistance)) {}
};

// The same four tests at once. Boxes and rays are finite and free of NaN, where the lane
// minimum and maximum agree with std::min and std::max.
inline unsigned CrossedLanes(const CellGroup& g, int lanes, const BoxRayLanes& r) {
  using namespace Lanes;
  F x1 = Mul(Sub(Load(g.minX), r.ox), r.ix);
  F x2 = Mul(Sub(Load(g.maxX), r.ox), r.ix);
  F y1 = Mul(Sub(Load(g.minY), r.oy), r.iy);
  F y2 = Mul(Sub(Load(g.maxY), r.oy), r.iy);
  F z1 = Mul(Sub(Load(g.minZ), r.oz), r.iz);
  F z2 = Mul(Sub(Load(g.maxZ), r.oz), r.iz);
  F enter = Max(Max(Min(x1, x2), Min(y1, y2)), Max(Min(z1, z2), r.zero));
  F exit = Min(Min(Max(x1, x2), Max(y1, y2)), Min(Max(z1, z2), r.length));
  const unsigned used = (1u << lanes) - 1u;
  return LessEqual(enter, exit) & used;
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
