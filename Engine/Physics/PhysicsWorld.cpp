#include "Engine/Physics/PhysicsWorld.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "Engine/Physics/Collider.h"
#include "Engine/Physics/Geometry.h"
#include "Engine/Physics/GridWalk.h"
#include "Engine/Physics/HeightFieldRayCast.h"
#include "Engine/Scene/SceneObject.h"

namespace Engine {

namespace {

constexpr std::size_t ReservedColliders = 256;
// Powers of two; the battlefield has 256 cells of the largest size.
constexpr std::size_t MinimumBucketCount = 2048;
constexpr std::size_t MaximumBucketCount = std::size_t{1} << 18;
// Listings a bucket holds without allocating: its four inline and one group behind them.
constexpr std::size_t ReservedGroupsPerBucket = 1;
// The cell edge halves when the colliders listed are more than twice the cells they have
// used, and doubles back when they are fewer than an eighth of them: a factor of four apart
// beyond the factor of four a halving makes, so counts near one threshold never make the grid
// flip. Two a cell rather than one: a bucket tests four boxes at once, and coarser cells make
// shorter walks (measured: long rays 9 %, short rays among 10,000 obstacles 9 % faster).
constexpr std::int64_t CrowdedPerCell = 2;
constexpr std::int64_t CellsPerColliderToWiden = 8;
// A zero direction component gets a huge finite inverse: 0 * inverse stays 0, and the
// slab tests stay free of NaN.
constexpr float HugeInverse = 1e30f;
// The flat test of a block of 64 boxes costs about as much as the walk over 64 / (2 x its
// lane width) cells: two cells at 16 lanes (long rays over the battlefield: 1/2, 1, 2 and
// 4 times that tried, this best), eight at 4 lanes, where the walk mostly stays.
constexpr std::size_t FlatCellsTimesLanesPerBlock = FlatBoxes::BlockSlots / 2;
// Beyond this a coordinate counts as unbounded, and cell indices stay far from overflow.
constexpr float GridReach = 1e6f;

bool TestShape(const WorldShape& s, Vec3 o, Vec3 d, float maxDistance, Geometry::SurfaceHit& hit) {
  switch (s.kind) {
    case WorldShape::Kind::Sphere:
      return Geometry::RaySphere(o, d, maxDistance, s.a, s.radius, hit);
    case WorldShape::Kind::Capsule:
      return Geometry::RayCapsule(o, d, maxDistance, s.a, s.b, s.radius, hit);
    case WorldShape::Kind::Box:
      if (!Geometry::RayBox(s.frame.ToLocalPoint(o), s.frame.ToLocalDirection(d), maxDistance, s.halfExtents, hit))
        return false;
      hit.normal = s.frame.ToWorldNormal(hit.normal);
      return true;
    case WorldShape::Kind::Plane:
      if (!Geometry::RayPlane(s.frame.ToLocalPoint(o), s.frame.ToLocalDirection(d), maxDistance, s.bounded, s.halfSize,
                              hit))
        return false;
      hit.normal = s.frame.ToWorldNormal(hit.normal);
      return true;
    case WorldShape::Kind::Terrain:
      if (!s.terrain->RayCast(s.frame.ToLocalPoint(o), s.frame.ToLocalDirection(d), maxDistance, hit)) return false;
      hit.normal = s.frame.ToWorldNormal(hit.normal);
      return true;
    case WorldShape::Kind::None:
      break;
  }
  return false;
}

// 1 / |v| for a vector well away from zero, to within a few parts in ten million: on x86 the
// hardware estimate and one Newton step, shorter in latency than a root and a division, which
// the hit's normal waits for.
float InverseLength(Vec3 v) {
  const float sqr = v.SqrLength();
#if defined(__SSE__)
  const float estimate = _mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(sqr)));
  return estimate * (1.5f - 0.5f * sqr * estimate * estimate);
#else
  return 1.0f / std::sqrt(sqr);
#endif
}

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

std::int32_t PhysicsWorld::CellOf(float coordinate) const {
  return static_cast<std::int32_t>(std::floor(coordinate * inverseCellSize));
}

PhysicsWorld::PhysicsWorld() : buckets(MinimumBucketCount) {
  SizeBuckets(MinimumBucketCount);
  // Up front, so that colliders moving into new cells during play allocate nothing.
  for (auto& bucket : buckets) bucket.more.reserve(ReservedGroupsPerBucket);
  colliders.reserve(ReservedColliders);
  shapes.reserve(ReservedColliders);
  bounds.reserve(ReservedColliders);
  poses.reserve(ReservedColliders);
  ranges.reserve(ReservedColliders);
  stale.reserve(ReservedColliders);
  visited.reserve(ReservedColliders);
  flat.Reserve(ReservedColliders);
  changed.reserve(ReservedColliders);
  everywhere.reserve(16);
  terrains.reserve(4);
}

PhysicsWorld::~PhysicsWorld() {
  // Colliders outliving their world must not call back into it.
  for (Collider* c : colliders) {
    c->world = nullptr;
    c->slot = -1;
  }
}

void PhysicsWorld::Add(Collider& collider) {
  if (collider.world) return;
  collider.world = this;
  collider.slot = static_cast<int>(colliders.size());
  colliders.push_back(&collider);
  shapes.emplace_back();
  bounds.emplace_back();
  poses.emplace_back();
  ranges.emplace_back();
  stale.push_back(0);
  visited.push_back(castStamp);
  flat.Resize(colliders.size());
  MarkChanged(collider);
}

void PhysicsWorld::Remove(Collider& collider) {
  if (collider.world != this) return;
  auto slot = static_cast<std::uint32_t>(collider.slot);
  if (stale[slot]) std::erase(changed, &collider);
  Unlist(slot, ranges[slot]);
  // Swap the last slot into the hole: O(1), and the rest keep their order.
  auto last = static_cast<std::uint32_t>(colliders.size() - 1);
  if (slot != last) {
    Renumber(last, slot, ranges[last]);
    colliders[slot] = colliders[last];
    colliders[slot]->slot = static_cast<int>(slot);
    shapes[slot] = shapes[last];
    bounds[slot] = bounds[last];
    poses[slot] = poses[last];
    ranges[slot] = ranges[last];
    stale[slot] = stale[last];
    visited[slot] = visited[last];
    flat.Move(last, slot);
  }
  colliders.pop_back();
  shapes.pop_back();
  bounds.pop_back();
  poses.pop_back();
  ranges.pop_back();
  stale.pop_back();
  visited.pop_back();
  flat.Resize(colliders.size());
  collider.world = nullptr;
  collider.slot = -1;
  if (colliders.empty()) {
    usedX0 = usedZ0 = 0;
    usedX1 = usedZ1 = -1;
  }
}

void PhysicsWorld::MarkChanged(Collider& collider) {
  if (collider.world != this) return;
  std::uint8_t& flag = stale[static_cast<std::size_t>(collider.slot)];
  if (flag) return;
  flag = 1;
  changed.push_back(&collider);
}

void PhysicsWorld::Refresh() {
  // Moves are announced (OnTransformChanged), so only the colliders listed are rebuilt;
  // reading the pose through the world cache re-arms the announcement for the next move.
  for (Collider* c : changed) {
    const SceneObject& o = c->Object();
    Rebuild(static_cast<std::size_t>(c->slot), {o.Position(), o.Rotation(), o.LossyScale()});
  }
  changed.clear();
  if (listingsChanged) FitCellSize();
  listingsChanged = false;
}

void PhysicsWorld::FitCellSize() {
  // One halving or doubling at a time, each measured on the grid it leaves behind.
  for (;;) {
    if (usedX1 < usedX0) return;
    const std::int64_t usedCells = std::int64_t{usedX1 - usedX0 + 1} * std::int64_t{usedZ1 - usedZ0 + 1};
    float size = cellSize;
    if (gridded > CrowdedPerCell * usedCells && size > MinimumCellSize)
      size *= 0.5f;
    else if (gridded * CellsPerColliderToWiden < usedCells && size < MaximumCellSize)
      size *= 2.0f;
    if (size == cellSize) return;
    Regrid(size);
  }
}

void PhysicsWorld::Regrid(float size) {
  // Every listing is made again for the new cells; the lists keep their capacity, so only a
  // grid that needs more buckets allocates.
  for (std::size_t slot = 0; slot < colliders.size(); ++slot) Unlist(static_cast<std::uint32_t>(slot), ranges[slot]);
  cellSize = size;
  inverseCellSize = 1.0f / size;
  usedX0 = usedZ0 = 0;
  usedX1 = usedZ1 = -1;
  double area = 0.0;
  for (std::size_t slot = 0; slot < colliders.size(); ++slot) {
    ranges[slot] = RangeOf(shapes[slot]);
    const CellRange& r = ranges[slot];
    if (r.where == CellRange::Where::Cells) area += double(r.x1 - r.x0 + 1) * double(r.z1 - r.z0 + 1);
  }
  std::size_t wanted = MinimumBucketCount;
  while (wanted < MaximumBucketCount && static_cast<double>(wanted) < 2.0 * area) wanted *= 2;
  if (wanted != buckets.size()) {
    buckets.assign(wanted, {});
    for (auto& bucket : buckets) bucket.more.reserve(ReservedGroupsPerBucket);
    SizeBuckets(wanted);
  }
  for (std::size_t slot = 0; slot < colliders.size(); ++slot) List(static_cast<std::uint32_t>(slot), ranges[slot]);
}

void PhysicsWorld::Rebuild(std::size_t slot, const Pose& pose) {
  poses[slot] = pose;
  stale[slot] = 0;
  WorldShape& shape = shapes[slot];
  if (!colliders[slot]->BuildWorldShape(pose.position, pose.rotation, pose.scale, shape)) shape.kind = WorldShape::Kind::None;
  bounds[slot] = {shape.boundsMin, shape.boundsMax};
  CellRange range = RangeOf(shape);
  auto s = static_cast<std::uint32_t>(slot);
  if (range == ranges[slot]) {
    UpdateListedBox(s, range);
    return;
  }
  Unlist(s, ranges[slot]);
  ranges[slot] = range;
  List(s, range);
}

PhysicsWorld::CellRange PhysicsWorld::RangeOf(const WorldShape& shape) const {
  CellRange range;
  if (shape.kind == WorldShape::Kind::None) return range;
  if (shape.kind == WorldShape::Kind::Terrain) {
    range.where = CellRange::Where::Terrain;
    return range;
  }
  Vec3 lo = shape.boundsMin;
  Vec3 hi = shape.boundsMax;
  if (!(lo.x > -GridReach && lo.z > -GridReach && hi.x < GridReach && hi.z < GridReach)) {
    range.where = CellRange::Where::Everywhere;
    return range;
  }
  range = {CellRange::Where::Cells, CellOf(lo.x), CellOf(lo.z), CellOf(hi.x), CellOf(hi.z)};
  std::int64_t cells = std::int64_t{range.x1 - range.x0 + 1} * std::int64_t{range.z1 - range.z0 + 1};
  if (cells > MaximumCellsPerCollider) range = {CellRange::Where::Everywhere};
  return range;
}

void PhysicsWorld::SizeBuckets(std::size_t count) {
  // As square as a power of two allows: 2048 buckets are 64 cells across and 32 deep.
  bucketShift = 0;
  while ((std::size_t{1} << (2 * (bucketShift + 1))) <= count) ++bucketShift;
  if ((std::size_t{1} << (2 * bucketShift)) < count) ++bucketShift;
  bucketMaskX = (std::uint32_t{1} << bucketShift) - 1;
  bucketMaskZ = static_cast<std::uint32_t>(count >> bucketShift) - 1;
}

CellBucket& PhysicsWorld::Bucket(std::int32_t x, std::int32_t z) {
  // Cells wrap around a torus of buckets rather than being hashed: neighbouring cells, which
  // one cast visits in turn, sit in neighbouring buckets, and cells far apart share one.
  std::uint32_t bx = static_cast<std::uint32_t>(x) & bucketMaskX;
  std::uint32_t bz = static_cast<std::uint32_t>(z) & bucketMaskZ;
  return buckets[(bz << bucketShift) | bx];
}

void PhysicsWorld::List(std::uint32_t slot, const CellRange& range) {
  if (range.where == CellRange::Where::Everywhere) {
    everywhere.push_back(slot);
    return;
  }
  if (range.where == CellRange::Where::Terrain) {
    terrains.push_back(slot);
    return;
  }
  if (range.where != CellRange::Where::Cells) return;
  ++gridded;
  listingsChanged = true;
  flat.Set(slot, bounds[slot].min, bounds[slot].max);
  for (std::int32_t z = range.z0; z <= range.z1; ++z) {
    for (std::int32_t x = range.x0; x <= range.x1; ++x) {
      Bucket(x, z).Add(bounds[slot].min, bounds[slot].max, slot);
    }
  }
  if (usedX1 < usedX0) {
    usedX0 = range.x0, usedZ0 = range.z0, usedX1 = range.x1, usedZ1 = range.z1;
  } else {
    usedX0 = std::min(usedX0, range.x0), usedZ0 = std::min(usedZ0, range.z0);
    usedX1 = std::max(usedX1, range.x1), usedZ1 = std::max(usedZ1, range.z1);
  }
}

void PhysicsWorld::Unlist(std::uint32_t slot, const CellRange& range) {
  // One entry per listed cell: cells sharing a bucket hold one entry each.
  auto dropSlot = [slot](std::vector<std::uint32_t>& list) {
    auto it = std::find(list.begin(), list.end(), slot);
    if (it == list.end()) return;
    *it = list.back();
    list.pop_back();
  };
  if (range.where == CellRange::Where::Everywhere) dropSlot(everywhere);
  if (range.where == CellRange::Where::Terrain) dropSlot(terrains);
  if (range.where != CellRange::Where::Cells) return;
  --gridded;
  listingsChanged = true;
  flat.Clear(slot);
  for (std::int32_t z = range.z0; z <= range.z1; ++z)
    for (std::int32_t x = range.x0; x <= range.x1; ++x) {
      CellBucket& bucket = Bucket(x, z);
      const std::uint32_t index = bucket.Find(slot);
      if (index < bucket.count) bucket.RemoveAt(index);
    }
}

void PhysicsWorld::Renumber(std::uint32_t from, std::uint32_t to, const CellRange& range) {
  auto renumber = [from, to](std::vector<std::uint32_t>& list) {
    auto it = std::find(list.begin(), list.end(), from);
    if (it != list.end()) *it = to;
  };
  if (range.where == CellRange::Where::Everywhere) renumber(everywhere);
  if (range.where == CellRange::Where::Terrain) renumber(terrains);
  if (range.where != CellRange::Where::Cells) return;
  for (std::int32_t z = range.z0; z <= range.z1; ++z)
    for (std::int32_t x = range.x0; x <= range.x1; ++x) {
      CellBucket& bucket = Bucket(x, z);
      const std::uint32_t index = bucket.Find(from);
      if (index < bucket.count) bucket.GroupOf(index).slot[index % CellGroup::Lanes] = to;
    }
}

void PhysicsWorld::UpdateListedBox(std::uint32_t slot, const CellRange& range) {
  if (range.where != CellRange::Where::Cells) return;
  flat.Set(slot, bounds[slot].min, bounds[slot].max);
  for (std::int32_t z = range.z0; z <= range.z1; ++z)
    for (std::int32_t x = range.x0; x <= range.x1; ++x) {
      CellBucket& bucket = Bucket(x, z);
      const std::uint32_t index = bucket.Find(slot);
      if (index < bucket.count)
        bucket.GroupOf(index).Set(static_cast<int>(index % CellGroup::Lanes), bounds[slot].min, bounds[slot].max, slot);
    }
}

int PhysicsWorld::RayCast(Vec3 origin, Vec3 direction, float maxDistance, std::span<RayHit> hits, LayerSet mask,
                          TriggerMode triggers) {
  if (hits.empty() || !(maxDistance >= 0.0f) || !Finite(origin) || !Finite(direction)) return 0;
  // Straight up or down, as terrain probes are: the length is the one component's size, no root.
  const bool vertical = direction.x == 0.0f && direction.z == 0.0f;
  float length = vertical ? std::fabs(direction.y) : direction.Length();
  if (!(length > 1e-6f)) return 0;
  // A unit direction is used as given: dividing by its rounded length would nudge it.
  Vec3 d = std::fabs(length - 1.0f) <= 1e-6f ? direction : direction / length;
  if (!changed.empty() || listingsChanged) Refresh();
  if (++castStamp == 0) {
    // After four billion casts the stamps wrap: start them over.
    std::fill(visited.begin(), visited.end(), 0u);
    castStamp = 1;
  }

  // The only divisions of the cast: the box, grid and terrain tests all multiply by these.
  // A unit probe's is itself: no division at all.
  const Vec3 inverse = vertical && std::fabs(d.y) == 1.0f
                           ? Vec3{HugeInverse, d.y, HugeInverse}
                           : Vec3{d.x != 0.0f ? 1.0f / d.x : HugeInverse, d.y != 0.0f ? 1.0f / d.y : HugeInverse,
                                  d.z != 0.0f ? 1.0f / d.z : HugeInverse};
  int count = 0;
  const int capacity = static_cast<int>(hits.size());
  auto accepts = [&](const Collider* c) {
    if (triggers == TriggerMode::Ignore && c->IsTrigger()) return false;
    // A listed collider always has its object: read it without the checked accessor's call.
    return !c->IsPendingDestroy() && mask.Contains(c->OwnerOrNull()->Layer());
  };
  auto record = [&](Collider* c, const Geometry::SurfaceHit& surface) {
    hits[static_cast<std::size_t>(count)] = {origin + d * surface.distance, surface.normal, surface.distance, c,
                                             &c->BodyObject()};
    return ++count == capacity;
  };
  // Tests the shape of one slot whose box the ray crosses; true once the buffer is full.
  auto testShape = [&](std::uint32_t slot) {
    Collider* c = colliders[slot];
    if (!accepts(c)) return false;
    Geometry::SurfaceHit surface;
    if (!TestShape(shapes[slot], origin, d, maxDistance, surface)) return false;
    return record(c, surface);
  };
  // The same once per cast, for slots listed in several cells. Boxes are tested first, so a
  // miss touches neither the collider nor its stamp.
  auto testSlot = [&](std::uint32_t slot) {
    if (visited[slot] == castStamp) return false;
    visited[slot] = castStamp;
    return testShape(slot);
  };
  // Tests one slot whose box is `b`; true once the buffer is full.
  auto test = [&](std::uint32_t slot, const Bounds& b) {
    float x1 = (b.min.x - origin.x) * inverse.x, x2 = (b.max.x - origin.x) * inverse.x;
    float y1 = (b.min.y - origin.y) * inverse.y, y2 = (b.max.y - origin.y) * inverse.y;
    float z1 = (b.min.z - origin.z) * inverse.z, z2 = (b.max.z - origin.z) * inverse.z;
    float enter = std::max(std::max(std::min(x1, x2), std::min(y1, y2)), std::max(std::min(z1, z2), 0.0f));
    float exit = std::min(std::min(std::max(x1, x2), std::max(y1, y2)), std::min(std::max(z1, z2), maxDistance));
    if (!(enter <= exit)) return false;
    return testSlot(slot);
  };
  // A cell's listings four at a time; true once the buffer is full.
  const BoxRayLanes lanes(BoxRay{origin, inverse, maxDistance});
  auto testBucket = [&](const CellBucket& bucket) {
    for (int g = 0, groups = bucket.Groups(); g < groups; ++g) {
      const CellGroup& group = bucket.Group(g);
      for (unsigned crossed = CrossedLanes(group, bucket.LanesIn(g), lanes); crossed != 0; crossed &= crossed - 1)
        if (testSlot(group.slot[std::countr_zero(crossed)])) return true;
    }
    return false;
  };

  // Terrain apart from the grid: its own walk, clipped to the ray, in its own space. An
  // unmoved terrain (only placed) takes the ray as it is, with the inverse above.
  for (std::size_t i = 0; i < terrains.size(); ++i) {
    const std::uint32_t slot = terrains[i];
    const WorldShape& shape = shapes[slot];
    Collider* c = colliders[slot];
    if (!accepts(c)) continue;
    Geometry::SurfaceHit surface;
    bool struck = !shape.frame.translationOnly ? TestShape(shape, origin, d, maxDistance, surface)
                  : vertical ? shape.terrain->VerticalRayCast(origin - shape.frame.position, d.y, maxDistance, surface)
                             : shape.terrain->RayCast(origin - shape.frame.position, d, inverse, maxDistance, surface);
    if (!struck) continue;
    if (shape.frame.translationOnly) surface.normal = surface.normal * InverseLength(surface.normal);
    if (record(c, surface)) return count;
  }
  for (std::size_t i = 0; i < everywhere.size(); ++i)
    if (test(everywhere[i], bounds[everywhere[i]])) return count;
  if (usedX1 < usedX0) return count;

  if (vertical) {
    // Straight up or down: the one cell under the ray, if any collider ever used it.
    if (!(std::fabs(origin.x) < GridReach && std::fabs(origin.z) < GridReach)) return count;
    const std::int32_t x = FloorToInt(origin.x * inverseCellSize), z = FloorToInt(origin.z * inverseCellSize);
    if (x < usedX0 || x > usedX1 || z < usedZ0 || z > usedZ1) return count;
    testBucket(Bucket(x, z));
    return count;
  }

  // The used cells the ray's ground track crosses, within its length.
  const float gridX = static_cast<float>(usedX0) * cellSize;
  const float gridZ = static_cast<float>(usedZ0) * cellSize;
  const int cellsX = usedX1 - usedX0 + 1;
  const int cellsZ = usedZ1 - usedZ0 + 1;
  const float ox = origin.x - gridX, oz = origin.z - gridZ;
  float x1 = -ox * inverse.x, x2 = (static_cast<float>(cellsX) * cellSize - ox) * inverse.x;
  float z1 = -oz * inverse.z, z2 = (static_cast<float>(cellsZ) * cellSize - oz) * inverse.z;
  const float tIn = std::max(std::max(std::min(x1, x2), std::min(z1, z2)), 0.0f);
  const float tOut = std::min(std::min(std::max(x1, x2), std::max(z1, z2)), maxDistance);
  if (!(tIn <= tOut)) return count;
  auto visitCell = [&](int x, int z) {
    return testBucket(Bucket(usedX0 + x, usedZ0 + z));
  };
  // A ray that starts and ends in one cell (most short rays, every probe) needs no walk.
  const int cx0 = std::clamp(FloorToInt((ox + d.x * tIn) * inverseCellSize), 0, cellsX - 1);
  const int cz0 = std::clamp(FloorToInt((oz + d.z * tIn) * inverseCellSize), 0, cellsZ - 1);
  const int cx1 = std::clamp(FloorToInt((ox + d.x * tOut) * inverseCellSize), 0, cellsX - 1);
  const int cz1 = std::clamp(FloorToInt((oz + d.z * tOut) * inverseCellSize), 0, cellsZ - 1);
  if (cx0 == cx1 && cz0 == cz1) {
    visitCell(cx0, cz0);
    return count;
  }
  // A long ray crosses more cells than all gridded boxes fill blocks of the widest lane test:
  // one pass over the boxes' groups, and the boxes of those it crosses, costs less than the walk.
  const int cellsCrossed = std::abs(cx1 - cx0) + std::abs(cz1 - cz0) + 1;
  if (static_cast<std::size_t>(cellsCrossed * FlatBoxes::Width()) >= flat.Blocks() * FlatCellsTimesLanesPerBlock &&
      std::fabs(origin.x) < GridReach && std::fabs(origin.y) < GridReach && std::fabs(origin.z) < GridReach) {
    // Each gridded slot holds one lane and nothing else ran before: no stamps needed.
    const BoxRay ray{origin, inverse, maxDistance};
    flat.Prepare();
    constexpr std::size_t Lanes = FlatBoxes::GroupLanes;
    std::uint32_t laneMasks[Lanes];
    for (std::size_t k = 0, chunks = (flat.Groups() + Lanes - 1) / Lanes; k < chunks; ++k)
      for (std::uint32_t groups = flat.CrossedInChunk(k, ray, laneMasks); groups != 0; groups &= groups - 1) {
        const auto i = static_cast<std::size_t>(std::countr_zero(groups));
        const std::size_t first = (k * Lanes + i) * Lanes;
        for (std::uint32_t crossed = laneMasks[i]; crossed != 0; crossed &= crossed - 1)
          if (testShape(flat.SlotOf(first + static_cast<std::size_t>(std::countr_zero(crossed))))) return count;
      }
    return count;
  }
  WalkGrid(ox, oz, d.x, d.z, d.x != 0.0f ? inverse.x : 0.0f, d.z != 0.0f ? inverse.z : 0.0f, tIn, tOut, cellSize,
           inverseCellSize, cellsX, cellsZ, [&](int x, int z, float, float) { return visitCell(x, z); });
  return count;
}

}  // namespace Engine
