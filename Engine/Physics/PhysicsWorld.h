#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "Engine/Math/Quat.h"
#include "Engine/Math/Vec3.h"
#include "Engine/Physics/LayerSet.h"
#include "Engine/Physics/RayHit.h"
#include "Engine/Physics/WorldShape.h"

namespace Engine {

class Collider;

// The colliders of one world that ray casts can strike, and the casts themselves.
//
// Colliders join while they are enabled on active objects and leave when disabled or
// destroyed; the world only points at them. Each one's placed shape and world box are kept in
// flat arrays, rebuilt when the collider's object has moved or its settings changed, so a
// cast is one pass over those boxes and exact tests for the few the ray meets. Casts allocate
// nothing.
class PhysicsWorld {
 public:
  PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;
  ~PhysicsWorld();

  // The physics of the current world; null when no world runs.
  static PhysicsWorld* Current();

  // Writes up to hits.size() hits, one per struck collider at the point where the ray first
  // enters it, in no particular order (the same order for an unchanged scene), and returns
  // how many. A direction of (near) zero length, a negative or NaN distance, or a non-finite
  // origin give no hits. Colliders on layers outside `mask` are never struck.
  int RayCast(Vec3 origin, Vec3 direction, float maxDistance, std::span<RayHit> hits,
              LayerSet mask = LayerSet::Everything(), TriggerMode triggers = TriggerMode::Ignore);

  int ColliderCount() const { return static_cast<int>(colliders.size()); }

 private:
  friend class Collider;
  struct Pose {
    Vec3 position;
    Quat rotation;
    Vec3 scale;
  };

  void Add(Collider& collider);
  void Remove(Collider& collider);
  void MarkChanged(Collider& collider);
  void Refresh();
  void Rebuild(std::size_t slot, const Pose& pose);

  std::vector<Collider*> colliders;
  std::vector<WorldShape> shapes;
  std::vector<Pose> poses;
  // Colliders whose shape must be rebuilt before the next cast, each listed once.
  std::vector<Collider*> changed;
  std::vector<std::uint8_t> stale;
  // The world boxes by axis, so the first pass of a cast runs over plain float arrays.
  std::vector<float> minX, minY, minZ, maxX, maxY, maxZ;
};

}  // namespace Engine
