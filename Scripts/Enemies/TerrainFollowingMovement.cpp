/*
 * Works out where a unit may stand and where its next step ends, but moves nothing itself: the
 * results go back to the caller. GetNextPosition steps sea and air units by plain vector
 * arithmetic; for ground units it probes candidate end points through TryFindSurface, which casts
 * a ray down, filters the hits with IsExcluded and SlopeDegrees and keeps the nearest. The probes
 * share one hit buffer, overwritten by each cast, and one remembered ground collider that outlives
 * the call.
 */
#include "Scripts/Enemies/TerrainFollowingMovement.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "Engine/Core/Time.h"
#include "Engine/Runtime/World.h"
#include "Engine/Math/MathUtil.h"
#include "Engine/Math/Quat.h"
#include "Engine/Physics/Collider.h"
#include "Engine/Physics/Physics.h"
#include "Engine/Scene/SceneObject.h"
#include "Scripts/Enemies/EnemyUnit.h"
#include "Scripts/Player/PlayerBase.h"

namespace Harrowmark {

namespace {

// Below the tested point the ray reaches this much further than it starts above it.
constexpr float ExtraDepthBelow = 20.0f;

// The angle between the normal and straight up: (0, 1, 1) has cosine 0.707 and gives 45 degrees,
// within the default limit of 48.
float SlopeDegrees(Engine::Vec3 normal) {
  const float length = normal.Length();
  // A zero normal has no direction to divide by and counts as level.
  if (length <= 0.0f) return 0.0f;
  // Rounding can push the cosine just past 1, where acos gives NaN; a NaN slope would compare as
  // not too steep and pass.
  const float cosine = Engine::Clamp(Engine::Dot(normal, Engine::Vec3::Up()) / length, -1.0f, 1.0f);
  return std::acos(cosine) * 57.29578f;
}

}  // namespace

bool TerrainFollowingMovement::IsExcluded(const Engine::RayHit& hit) {
  if (!hit.collider) return true;
  Engine::SceneObject& struck = hit.collider->Object();
  // The shortcut holds only while the struck object keeps the parent it was judged under. The
  // stored parent is compared, never dereferenced.
  if (hit.collider == knownGround.Get() && struck.Parent() == knownGroundParent) return false;
  // A unit never stands on itself, on another enemy or on the base.
  if (&struck == &Object().Root() || struck.IsChildOf(Object().Root())) return true;
  if (struck.GetComponentInParent<EnemyUnit>()) return true;
  if (struck.GetComponentInParent<PlayerBase>()) return true;
  knownGround = hit.collider;
  knownGroundParent = struck.Parent();
  return false;
}

bool TerrainFollowingMovement::TryFindSurface(Engine::Vec3 position, float groundClearance, bool requireWalkableSlope,
                                              Engine::Vec3& groundedPosition, Engine::RayHit& selectedHit) {
  // Set before the cast, so a miss hands back the input position and an empty hit.
  groundedPosition = position;
  selectedHit = Engine::RayHit{};
  const Engine::Vec3 start = position + Engine::Vec3{0.0f, terrainCheckHeight, 0.0f};
  // At the default height of 18 the ray is 56 long and ends 38 below the point.
  const float length = 2.0f * terrainCheckHeight + ExtraDepthBelow;
  const int count = GetWorld().GetPhysics().RayCast(start, Engine::Vec3::Down(), length, std::span<Engine::RayHit>(surfaceHits),
                                             walkableSurfaceLayers, Engine::TriggerMode::Ignore);
  if (count <= 0) return false;

  const Engine::RayHit* kept = nullptr;
  for (int i = 0; i < count; ++i) {
    const Engine::RayHit& hit = surfaceHits[static_cast<std::size_t>(i)];
    if (IsExcluded(hit)) continue;
    // A steep hit is only skipped: walkable ground further down the same ray can still be chosen.
    if (requireWalkableSlope && SlopeDegrees(hit.normal) > maximumWalkableSlope) continue;
    // Strictly nearer only, so that of two equal hits the first collected stays.
    if (!kept || hit.distance < kept->distance) kept = &hit;
  }
  if (!kept) return false;
  // Copied out, since kept points into the buffer that the next cast overwrites.
  selectedHit = *kept;
  groundedPosition = kept->point + Engine::Vec3{0.0f, std::max(0.0f, groundClearance), 0.0f};
  return true;
}

bool TerrainFollowingMovement::TryFindWalkableSurface(Engine::Vec3 position, float groundClearance,
                                                      Engine::Vec3& groundedPosition) {
  Engine::RayHit hit;
  return TryFindSurface(position, groundClearance, true, groundedPosition, hit);
}

// Slope is ignored here, but units and the base are still filtered out.
bool TerrainFollowingMovement::TryFindAnySurface(Engine::Vec3 position, Engine::RayHit& surfaceHit) {
  Engine::Vec3 grounded;
  return TryFindSurface(position, 0.0f, false, grounded, surfaceHit);
}

Engine::Vec3 TerrainFollowingMovement::SnapToGround(Engine::Vec3 position, float groundClearance) {
  Engine::Vec3 grounded;
  return TryFindWalkableSurface(position, groundClearance, grounded) ? grounded : position;
}

Engine::Vec3 TerrainFollowingMovement::GetNextPosition(Engine::Vec3 currentPosition, Engine::Vec3 destination,
                                                       float movementDistance, EnemyTravelMode movementStyle,
                                                       float groundClearance) {
  // A negative or NaN distance becomes 0, which returns before any ray cast.
  const float step = std::max(0.0f, movementDistance);
  if (step == 0.0f) return currentPosition;

  if (movementStyle != EnemyTravelMode::Ground) {
    // Sea and air units go straight, whatever lies between.
    const Engine::Vec3 toDestination = destination - currentPosition;
    const float remaining = toDestination.Length();
    if (remaining == 0.0f || remaining <= step) return destination;
    // With 10 metres remaining and a step of 2, a fifth of the offset is added, height included.
    return currentPosition + toDestination * (step / remaining);
  }

  Engine::Vec3 flat = destination - currentPosition;
  flat.y = 0.0f;
  // Within a centimetre horizontally, only the height is corrected.
  if (flat.SqrLength() <= 0.0001f) return SnapToGround(currentPosition, groundClearance);
  const float flatLength = flat.Length();
  const Engine::Vec3 direction = flatLength <= 0.00001f ? Engine::Vec3::Zero() : flat / flatLength;

  // Straight on first, then the nearer steering angle on either side, then the wider one.
  const float a = alternateSteeringAngles.x;
  const float b = alternateSteeringAngles.y;
  // By default 0, 24, -24, 48, -48; the first angle that finds walkable ground wins.
  const std::array<float, 5> angles{0.0f, a, -a, b, -b};
  for (float angle : angles) {
    // Straight on needs no turn (and a turn by zero is the same vector).
    const Engine::Vec3 turned =
        angle == 0.0f ? direction : Engine::Quat::AngleAxis(angle, Engine::Vec3::Up()) * direction;
    Engine::Vec3 grounded;
    // A turned try still spends the full step: at 48 degrees, 1 metre gains about 0.67 toward the
    // destination.
    if (TryFindWalkableSurface(currentPosition + turned * step, groundClearance, grounded)) return grounded;
  }
  return currentPosition;
}

void TerrainFollowingMovement::DescribeFields(Engine::FieldVisitor& v) {
  using Engine::Field;
  Field(v, "walkableSurfaceLayers", walkableSurfaceLayers);
  Field(v, "terrainCheckHeight", terrainCheckHeight, Engine::Min(2.0));
  Field(v, "maximumWalkableSlope", maximumWalkableSlope, Engine::Range(5.0, 80.0));
  Field(v, "alternateSteeringAngles", alternateSteeringAngles);
}

}  // namespace Harrowmark
