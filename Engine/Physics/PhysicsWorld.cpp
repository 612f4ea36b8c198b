#include "Engine/Physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>

#include "Engine/Physics/Collider.h"
#include "Engine/Physics/Geometry.h"
#include "Engine/Physics/HeightField.h"
#include "Engine/Runtime/World.h"
#include "Engine/Scene/SceneObject.h"

namespace Engine {

namespace {

constexpr std::size_t ReservedColliders = 256;
// Boxes are tested this many at a time into a flag array on the stack, a loop the compiler
// turns into vector code; the exact tests then visit only the flagged ones.
constexpr std::size_t BoxBatch = 64;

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
      if (!s.field->Raycast(s.frame.ToLocalPoint(o), s.frame.ToLocalDirection(d), maxDistance, hit)) return false;
      hit.normal = s.frame.ToWorldNormal(hit.normal);
      return true;
    case WorldShape::Kind::None:
      break;
  }
  return false;
}

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Until the world owns its physics, each world's lives here; entries that no longer hold a
// collider are dropped, so a later world at the same address starts empty.
struct Registry {
  const World* world;
  std::unique_ptr<PhysicsWorld> physics;
};
std::vector<Registry>& Registries() {
  static std::vector<Registry> registries;
  return registries;
}

}  // namespace

PhysicsWorld::PhysicsWorld() {
  colliders.reserve(ReservedColliders);
  shapes.reserve(ReservedColliders);
  poses.reserve(ReservedColliders);
  changed.reserve(ReservedColliders);
  stale.reserve(ReservedColliders);
  for (auto* axis : {&minX, &minY, &minZ, &maxX, &maxY, &maxZ}) axis->reserve(ReservedColliders);
}

PhysicsWorld::~PhysicsWorld() {
  // Colliders outliving their world must not call back into it.
  for (Collider* c : colliders) {
    c->world = nullptr;
    c->slot = -1;
  }
}

PhysicsWorld* PhysicsWorld::Current() {
  World* world = World::CurrentOrNull();
  if (!world) return nullptr;
  auto& registries = Registries();
  PhysicsWorld* found = nullptr;
  for (auto& entry : registries)
    if (entry.world == world) found = entry.physics.get();
  std::erase_if(registries, [&](const Registry& r) { return r.physics.get() != found && r.physics->ColliderCount() == 0; });
  if (found) return found;
  registries.push_back({world, std::make_unique<PhysicsWorld>()});
  return registries.back().physics.get();
}

void PhysicsWorld::Add(Collider& collider) {
  if (collider.world) return;
  collider.world = this;
  collider.slot = static_cast<int>(colliders.size());
  colliders.push_back(&collider);
  shapes.emplace_back();
  poses.emplace_back();
  stale.push_back(0);
  for (auto* axis : {&minX, &minY, &minZ, &maxX, &maxY, &maxZ}) axis->push_back(1e30f);
  MarkChanged(collider);
}

void PhysicsWorld::Remove(Collider& collider) {
  if (collider.world != this) return;
  if (stale[static_cast<std::size_t>(collider.slot)]) std::erase(changed, &collider);
  // Swap the last entry into the hole: O(1), and the order of the rest is kept otherwise.
  auto slot = static_cast<std::size_t>(collider.slot);
  std::size_t last = colliders.size() - 1;
  if (slot != last) {
    colliders[slot] = colliders[last];
    colliders[slot]->slot = static_cast<int>(slot);
    shapes[slot] = shapes[last];
    poses[slot] = poses[last];
    stale[slot] = stale[last];
    for (auto* axis : {&minX, &minY, &minZ, &maxX, &maxY, &maxZ}) (*axis)[slot] = (*axis)[last];
  }
  colliders.pop_back();
  shapes.pop_back();
  poses.pop_back();
  stale.pop_back();
  for (auto* axis : {&minX, &minY, &minZ, &maxX, &maxY, &maxZ}) axis->pop_back();
  collider.world = nullptr;
  collider.slot = -1;
}

void PhysicsWorld::MarkChanged(Collider& collider) {
  if (collider.world != this) return;
  std::uint8_t& flag = stale[static_cast<std::size_t>(collider.slot)];
  if (flag) return;
  flag = 1;
  changed.push_back(&collider);
}

void PhysicsWorld::Refresh() {
  // The scene graph does not announce moves, so every pose is compared with the one its
  // shape was built from. A root's world pose is its local one, which reads inline.
  for (std::size_t i = 0; i < colliders.size(); ++i) {
    const SceneObject& o = colliders[i]->Object();
    Pose now = o.Parent() ? Pose{o.Position(), o.Rotation(), o.LossyScale()}
                          : Pose{o.LocalPosition(), o.LocalRotation(), o.LocalScale()};
    const Pose& was = poses[i];
    if (now.position != was.position || now.rotation != was.rotation || now.scale != was.scale)
      MarkChanged(*colliders[i]);
  }
  for (Collider* c : changed) {
    const SceneObject& o = c->Object();
    Rebuild(static_cast<std::size_t>(c->slot), {o.Position(), o.Rotation(), o.LossyScale()});
  }
  changed.clear();
}

void PhysicsWorld::Rebuild(std::size_t slot, const Pose& pose) {
  poses[slot] = pose;
  stale[slot] = 0;
  WorldShape& shape = shapes[slot];
  if (!colliders[slot]->BuildWorldShape(pose.position, pose.rotation, pose.scale, shape)) shape.kind = WorldShape::Kind::None;
  // An empty shape gets a box far out of reach; its exact test refuses it in any case.
  constexpr float Far = 1e30f;
  Vec3 lo = shape.kind == WorldShape::Kind::None ? Vec3{Far, Far, Far} : shape.boundsMin;
  Vec3 hi = shape.kind == WorldShape::Kind::None ? Vec3{Far, Far, Far} : shape.boundsMax;
  minX[slot] = lo.x;
  minY[slot] = lo.y;
  minZ[slot] = lo.z;
  maxX[slot] = hi.x;
  maxY[slot] = hi.y;
  maxZ[slot] = hi.z;
}

int PhysicsWorld::RayCast(Vec3 origin, Vec3 direction, float maxDistance, std::span<RayHit> hits, LayerSet mask,
                          TriggerMode triggers) {
  if (hits.empty() || !(maxDistance >= 0.0f) || !Finite(origin) || !Finite(direction)) return 0;
  float length = direction.Length();
  if (!(length > 1e-6f)) return 0;
  Vec3 d = direction / length;
  Refresh();

  // Slab test against every world box; a zero direction component gets a huge finite
  // inverse, which keeps 0 * inverse at 0 and the slab test free of NaN.
  constexpr float HugeInverse = 1e30f;
  float ix = d.x != 0.0f ? 1.0f / d.x : HugeInverse;
  float iy = d.y != 0.0f ? 1.0f / d.y : HugeInverse;
  float iz = d.z != 0.0f ? 1.0f / d.z : HugeInverse;
  float ox = origin.x, oy = origin.y, oz = origin.z;

  int count = 0;
  const std::size_t n = colliders.size();
  for (std::size_t base = 0; base < n; base += BoxBatch) {
    std::size_t end = std::min(n, base + BoxBatch);
    std::uint8_t crossed[BoxBatch];
    for (std::size_t i = base; i < end; ++i) {
      float x1 = (minX[i] - ox) * ix, x2 = (maxX[i] - ox) * ix;
      float y1 = (minY[i] - oy) * iy, y2 = (maxY[i] - oy) * iy;
      float z1 = (minZ[i] - oz) * iz, z2 = (maxZ[i] - oz) * iz;
      float enter = std::max(std::max(std::min(x1, x2), std::min(y1, y2)), std::max(std::min(z1, z2), 0.0f));
      float exit = std::min(std::min(std::max(x1, x2), std::max(y1, y2)), std::min(std::max(z1, z2), maxDistance));
      crossed[i - base] = enter <= exit;
    }
    for (std::size_t i = base; i < end; ++i) {
      if (!crossed[i - base]) continue;
      Collider* c = colliders[i];
      if (triggers == TriggerMode::Ignore && c->IsTrigger()) continue;
      if (c->IsPendingDestroy() || !mask.Contains(c->Object().Layer())) continue;
      Geometry::SurfaceHit surface;
      if (!TestShape(shapes[i], origin, d, maxDistance, surface)) continue;
      hits[static_cast<std::size_t>(count)] = {origin + d * surface.distance, surface.normal, surface.distance, c,
                                               &c->BodyObject()};
      if (++count == static_cast<int>(hits.size())) return count;
    }
  }
  return count;
}

}  // namespace Engine
