#pragma once
#include <array>

#include "Engine/Core/Ref.h"

#include "Engine/Math/Vec2.h"
#include "Engine/Math/Vec3.h"
#include "Engine/Physics/LayerSet.h"
#include "Engine/Physics/RayHit.h"
#include "Engine/Reflect/Fields.h"
#include "Engine/Scene/Component.h"
#include "Scripts/Data/BattlefieldTypes.h"

namespace Harrowmark {

// Keeps ground and sea units on the surface beneath them. Every answer comes from one
// downward ray cast per tested point into a buffer owned by the component, filtered so that a
// unit never stands on itself, on another enemy or on the player base.
class TerrainFollowingMovement : public Engine::Component {
 public:
  ENGINE_COMPONENT(TerrainFollowingMovement)

  static constexpr int MaximumSurfaceHits = 24;

  // Land Terrain Following
  Engine::LayerSet walkableSurfaceLayers = Engine::LayerSet::Everything();
  float terrainCheckHeight = 18.0f;    // metres above a tested point where the ray starts
  float maximumWalkableSlope = 48.0f;  // degrees from horizontal
  Engine::Vec2 alternateSteeringAngles{24.0f, 48.0f};  // degrees, tried on both sides

  // Where a unit stands after moving up to `movementDistance` toward `destination`: sea and
  // air units in a straight line, ground units over walkable ground, steering round what
  // blocks the direct way, or staying put when every direction is blocked.
  Engine::Vec3 GetNextPosition(Engine::Vec3 currentPosition, Engine::Vec3 destination, float movementDistance,
                               EnemyTravelMode movementStyle, float groundClearance);
  // The walkable ground under or over `position` raised by the clearance; `position` itself
  // when there is none.
  Engine::Vec3 SnapToGround(Engine::Vec3 position, float groundClearance);
  bool TryFindSurface(Engine::Vec3 position, float groundClearance, bool requireWalkableSlope,
                      Engine::Vec3& groundedPosition, Engine::RayHit& selectedHit);
  bool TryFindWalkableSurface(Engine::Vec3 position, float groundClearance, Engine::Vec3& groundedPosition);
  bool TryFindAnySurface(Engine::Vec3 position, Engine::RayHit& surfaceHit);

  void DescribeFields(Engine::FieldVisitor& v) override;

 private:
  bool IsExcluded(const Engine::RayHit& hit);

  std::array<Engine::RayHit, MaximumSurfaceHits> surfaceHits{};
  // The last collider found to be ground and its object's parent then: a unit finds the same
  // terrain under it frame after frame, and judging it anew walks its hierarchy's components.
  Engine::Ref<Engine::Collider> knownGround;
  const Engine::SceneObject* knownGroundParent = nullptr;
};

}  // namespace Harrowmark
