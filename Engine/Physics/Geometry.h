#pragma once
#include "Engine/Math/Vec2.h"
#include "Engine/Math/Vec3.h"

// Exact ray tests against the primitive shapes, with no knowledge of colliders or scenes.
//
// Solids (sphere, capsule, box) are closed: touching counts, a ray grazing an edge or sliding
// along a face hits it. A ray reports where it enters a solid; one that starts strictly inside
// reports nothing for it (it never enters), one that starts on the surface and moves inward
// reports distance 0. Planes are one-sided: only a ray arriving from the front is stopped.
namespace Engine::Geometry {

// Distance along the ray and the surface normal facing the ray's origin side.
struct SurfaceHit {
  float distance = 0.0f;
  Vec3 normal;
};

// `direction` must be of unit length; distances and normals are in world units.
bool RaySphere(Vec3 origin, Vec3 direction, float maxDistance, Vec3 center, float radius, SurfaceHit& hit);
// The capsule around the segment a-b; a == b makes it a sphere.
bool RayCapsule(Vec3 origin, Vec3 direction, float maxDistance, Vec3 a, Vec3 b, float radius, SurfaceHit& hit);

// The tests below work in the shape's local space: `direction` need not be of unit length,
// `maxDistance` and the reported distance are in units of it (the ray's parameter), and the
// normal is local and not normalised (map it with LocalFrame::ToWorldNormal).

// The box of these half extents centred on the local origin.
bool RayBox(Vec3 origin, Vec3 direction, float maxDistance, Vec3 halfExtents, SurfaceHit& hit);
// The plane y = 0 facing +y; with `bounded` only the rectangle |x| <= halfSize.x,
// |z| <= halfSize.y. A ray lying in the plane does not hit it.
bool RayPlane(Vec3 origin, Vec3 direction, float maxDistance, bool bounded, Vec2 halfSize, SurfaceHit& hit);

// Entry and exit parameters of the ray in the box [boxMin, boxMax], clipped to [0, maxDistance].
bool ClipRayToBox(Vec3 origin, Vec3 direction, float maxDistance, Vec3 boxMin, Vec3 boxMax, float& tEnter, float& tExit);

}  // namespace Engine::Geometry
