/*
 * Hands each physics component type to the registry as a template argument, which is why the
 * concrete headers are included here.
 */
#include "Engine/Physics/Physics.h"

#include "Engine/Physics/Body.h"
#include "Engine/Physics/BoxCollider.h"
#include "Engine/Physics/CapsuleCollider.h"
#include "Engine/Physics/PlaneCollider.h"
#include "Engine/Physics/SphereCollider.h"
#include "Engine/Physics/TerrainCollider.h"
#include "Engine/Scene/ComponentRegistry.h"

namespace Engine::Physics {

void RegisterTypes() {
  ComponentRegistry::Register<Body>();
  // A new collider type needs its own line here, and a new shape kind also its case in TestShape,
  // without which rays miss it.
  ComponentRegistry::Register<BoxCollider>();
  ComponentRegistry::Register<SphereCollider>();
  ComponentRegistry::Register<CapsuleCollider>();
  ComponentRegistry::Register<PlaneCollider>();
  ComponentRegistry::Register<TerrainCollider>();
}

}  // namespace Engine::Physics
