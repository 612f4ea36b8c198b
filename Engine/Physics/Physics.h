#pragma once
#include <span>

#include "Engine/Math/Vec3.h"
#include "Engine/Physics/LayerSet.h"
#include "Engine/Physics/RayHit.h"

// The physics queries of the running world, as the game calls them.
namespace Engine::Physics {

// PhysicsWorld::RayCast on the current world's colliders; no hits when no world runs.
int RayCast(Vec3 origin, Vec3 direction, float maxDistance, std::span<RayHit> hits,
            LayerSet mask = LayerSet::Everything(), TriggerMode triggers = TriggerMode::Ignore);

// Registers the collider and body component types, so scene files and copies can make them.
void RegisterTypes();

}  // namespace Engine::Physics
