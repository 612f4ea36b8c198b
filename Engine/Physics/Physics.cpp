#include "Engine/Physics/Physics.h"

#include "Engine/Physics/Body.h"
#include "Engine/Physics/BoxCollider.h"
#include "Engine/Physics/CapsuleCollider.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Physics/PlaneCollider.h"
#include "Engine/Physics/SphereCollider.h"
#include "Engine/Physics/TerrainCollider.h"
#include "Engine/Scene/ComponentRegistry.h"

namespace Engine::Physics {

int RayCast(Vec3 origin, Vec3 direction, float maxDistance, std::span<RayHit> hits, LayerSet mask, TriggerMode triggers) {
  PhysicsWorld* world = PhysicsWorld::Current();
  return world ? world->RayCast(origin, direction, maxDistance, hits, mask, triggers) : 0;
}

void RegisterTypes() {
  ComponentRegistry::Register<Body>();
  ComponentRegistry::Register<BoxCollider>();
  ComponentRegistry::Register<SphereCollider>();
  ComponentRegistry::Register<CapsuleCollider>();
  ComponentRegistry::Register<PlaneCollider>();
  ComponentRegistry::Register<TerrainCollider>();
}

}  // namespace Engine::Physics
