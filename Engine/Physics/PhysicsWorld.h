#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "Engine/Math/Quat.h"
#include "Engine/Math/Vec3.h"
#include "Engine/Physics/CellBucket.h"
#include "Engine/Physics/FlatBoxes.h"
#include "Engine/Physics/LayerSet.h"
#include "Engine/Physics/RayHit.h"
#include "Engine/Physics/WorldShape.h"

namespace Engine {

class Collider;
class SceneObject;

// The colliders of one world that ray casts can strike, and the casts themselves.
//
// Colliders join while they are enabled on active objects and leave when disabled or
// destroyed; the world only points at them. Each one's placed shape and world box are kept
// in flat arrays and rebuilt when the collider's object has moved or its settings changed.
// A grid of square cells over the ground plane lists the colliders whose box overlaps each
// cell; the cell edge follows the colliders' density (halved when they are more than twice
// the cells they use, doubled back when they are fewer than an eighth), so a cell's listings
// mostly fit the four its bucket tests side by side.
// Terrain is kept apart from the grid and cast against with its own height-field walk;
// colliders too large for the grid (infinite planes) sit in one list that every cast tests.
// A cast walks the cells its path crosses, so short casts and probes meet only the few
// colliders near them. Casts allocate nothing.
class PhysicsWorld {
 public:
  // Cell edges in metres: from the battlefield's, where a cell holds a few units and crates
  // and a long ray crosses a dozen cells, down to a crowd's.
  static constexpr float MaximumCellSize = 32.0f;
  static constexpr float MinimumCellSize = 2.0f;
  // A collider spanning more cells than this goes to the list every cast tests.
  static constexpr int MaximumCellsPerCollider = 64;

  PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;
  ~PhysicsWorld();


  // Writes up to hits.size() hits, one per struck collider at the point where the ray first
  // enters it, in no particular order (the same order for an unchanged scene), and returns
  // how many. A direction of (near) zero length, a negative or NaN distance, or a non-finite
  // origin give no hits. Colliders on layers outside `mask` are never struck.
  int RayCast(Vec3 origin, Vec3 direction, float maxDistance, std::span<RayHit> hits,
              LayerSet mask = LayerSet::Everything(), TriggerMode triggers = TriggerMode::Ignore);

  int ColliderCount() const { return static_cast<int>(colliders.size()); }
  // The grid's cell edge now, in metres (after the changes the next cast takes in).
  float CurrentCellSize() const { return cellSize; }

 private:
  friend class Collider;
  struct Pose {
    Vec3 position;
    Quat rotation;
    Vec3 scale;
  };
  static_assert(sizeof(Pose) == 10 * sizeof(float), "poses are compared bitwise");
  struct Bounds {
    Vec3 min;
    Vec3 max;
  };
  // The cells a collider is listed in: x0..x1 by z0..z1, the terrain or the everywhere list,
  // or none.
  struct CellRange {
    enum class Where : std::uint8_t { Nowhere, Cells, Everywhere, Terrain };
    Where where = Where::Nowhere;
    std::int32_t x0 = 0, z0 = 0, x1 = -1, z1 = -1;
    bool operator==(const CellRange&) const = default;
  };

  void Add(Collider& collider);
  void Remove(Collider& collider);
  void MarkChanged(Collider& collider);
  void Refresh();
  void Rebuild(std::size_t slot, const Pose& pose);

  CellRange RangeOf(const WorldShape& shape) const;
  // A cell's listings carry their colliders' boxes, lane by lane: the cell's tests read one
  // run of memory and test four boxes at once.
  CellBucket& Bucket(std::int32_t x, std::int32_t z);
  void SizeBuckets(std::size_t count);
  // Cell edge to suit the colliders listed in cells, and the grid built anew if it changed.
  void FitCellSize();
  void Regrid(float size);
  std::int32_t CellOf(float coordinate) const;
  // List, unlist or renumber a slot in every cell of its range.
  void List(std::uint32_t slot, const CellRange& range);
  void Unlist(std::uint32_t slot, const CellRange& range);
  void Renumber(std::uint32_t from, std::uint32_t to, const CellRange& range);
  // Copy a slot's new box into its listings.
  void UpdateListedBox(std::uint32_t slot, const CellRange& range);

  // Per slot, in step: a collider leaving swaps the last slot into its place.
  std::vector<Collider*> colliders;
  std::vector<WorldShape> shapes;
  std::vector<Bounds> bounds;
  std::vector<Pose> poses;
  std::vector<CellRange> ranges;
  std::vector<std::uint8_t> stale;
  // Casts mark each slot they test, so a collider listed in several cells is tested once.
  std::vector<std::uint32_t> visited;
  std::uint32_t castStamp = 0;
  // Every gridded collider's box, in groups of neighbours with a box each, for casts crossing
  // many cells.
  FlatBoxes flat;

  // Colliders whose shape must be rebuilt before the next cast, each listed once.
  std::vector<Collider*> changed;

  // Cells wrapped onto a torus of buckets: cells far apart may share a bucket, which only
  // costs a box test.
  std::vector<CellBucket> buckets;
  std::uint32_t bucketShift = 0;
  std::uint32_t bucketMaskX = 0;
  std::uint32_t bucketMaskZ = 0;
  float cellSize = MaximumCellSize;
  float inverseCellSize = 1.0f / MaximumCellSize;
  // Colliders listed in cells, against which the cell edge is fitted.
  std::int64_t gridded = 0;
  // Set when a listing in cells was made or dropped: the cell edge is fitted again.
  bool listingsChanged = false;
  std::vector<std::uint32_t> everywhere;
  std::vector<std::uint32_t> terrains;
  // Cells that have ever held a collider since the world last emptied: casts walk only these.
  std::int32_t usedX0 = 0, usedZ0 = 0, usedX1 = -1, usedZ1 = -1;
};

}  // namespace Engine
