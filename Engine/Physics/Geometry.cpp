#include "Engine/Physics/Geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Engine::Geometry {

namespace {

// Below this a direction component counts as parallel to the slab: its inverse would be
// infinite and 0 * inf would poison the slab test with NaN.
constexpr float ParallelEpsilon = 1e-20f;

}  // namespace

bool RaySphere(Vec3 origin, Vec3 direction, float maxDistance, Vec3 center, float radius, SurfaceHit& hit) {
  if (!(radius > 0.0f)) return false;
  // In double, and with the direction's own length: for a ray grazing a sphere 200 m away
  // the half chord is the root of a small difference of large squares, and float rounding
  // (or the 1e-7 by which a float unit vector is not of unit length) moves it by centimetres.
  double mx = double(origin.x) - center.x, my = double(origin.y) - center.y, mz = double(origin.z) - center.z;
  double dx = direction.x, dy = direction.y, dz = direction.z;
  double a = dx * dx + dy * dy + dz * dz;
  double r2 = double(radius) * radius;
  double b = (mx * dx + my * dy + mz * dz) / a;
  double c = mx * mx + my * my + mz * mz - r2;
  if (c < 0.0) return false;  // starts inside: never enters
  if (b > 0.0 || (c == 0.0 && b == 0.0)) return false;  // outside (or on it) and moving away
  double qx = mx - dx * b, qy = my - dy * b, qz = mz - dz * b;
  double halfChordSqr = r2 - (qx * qx + qy * qy + qz * qz);
  if (halfChordSqr < 0.0) return false;
  double t = std::max(0.0, -b - std::sqrt(halfChordSqr / a));
  if (t > maxDistance) return false;
  hit = {static_cast<float>(t), Normalized(Vec3{static_cast<float>(mx + dx * t), static_cast<float>(my + dy * t),
                                                static_cast<float>(mz + dz * t)})};
  return true;
}

bool RayCapsule(Vec3 origin, Vec3 direction, float maxDistance, Vec3 a, Vec3 b, float radius, SurfaceHit& hit) {
  if (!(radius > 0.0f)) return false;
  Vec3 axis = b - a;
  float length = axis.Length();
  if (length < 1e-6f) return RaySphere(origin, direction, maxDistance, (a + b) * 0.5f, radius, hit);
  axis /= length;

  // Inside the capsule means nearer than the radius to its segment.
  Vec3 fromA = origin - a;
  float along = Dot(fromA, axis);
  float clamped = along < 0.0f ? 0.0f : (along > length ? length : along);
  if ((fromA - axis * clamped).SqrLength() < radius * radius) return false;

  // The capsule is the union of its side and its two end spheres; from outside, the first
  // entry into the union is the first entry into any of the three.
  bool found = false;
  SurfaceHit best{std::numeric_limits<float>::infinity(), {}};
  // The side in double, for the same reason as the sphere.
  double ax = axis.x, ay = axis.y, az = axis.z;
  double ox = fromA.x, oy = fromA.y, oz = fromA.z;
  double dx = direction.x, dy = direction.y, dz = direction.z;
  double dAlong = dx * ax + dy * ay + dz * az;
  double oAlong = ox * ax + oy * ay + oz * az;
  double rdx = dx - ax * dAlong, rdy = dy - ay * dAlong, rdz = dz - az * dAlong;
  double rox = ox - ax * oAlong, roy = oy - ay * oAlong, roz = oz - az * oAlong;
  double a2 = rdx * rdx + rdy * rdy + rdz * rdz;
  if (a2 > 1e-12) {
    double tClosest = -(rox * rdx + roy * rdy + roz * rdz) / a2;
    double cx = rox + rdx * tClosest, cy = roy + rdy * tClosest, cz = roz + rdz * tClosest;
    double gapSqr = double(radius) * radius - (cx * cx + cy * cy + cz * cz);
    if (gapSqr >= 0.0) {
      double t = tClosest - std::sqrt(gapSqr / a2);
      double height = oAlong + dAlong * t;
      if (t >= 0.0 && t <= maxDistance && height >= 0.0 && height <= length) {
        best = {static_cast<float>(t), Normalized(Vec3{static_cast<float>(rox + rdx * t), static_cast<float>(roy + rdy * t),
                                                        static_cast<float>(roz + rdz * t)})};
        found = true;
      }
    }
  }
  SurfaceHit cap;
  if (RaySphere(origin, direction, maxDistance, a, radius, cap) && cap.distance < best.distance) {
    best = cap;
    found = true;
  }
  if (RaySphere(origin, direction, maxDistance, b, radius, cap) && cap.distance < best.distance) {
    best = cap;
    found = true;
  }
  if (found) hit = best;
  return found;
}

namespace {

// Narrows [enter, exit] to one slab of a box; false once it is empty.
bool ClipSlab(float o, float d, float lo, float hi, float& enter, float& exit) {
  if (std::fabs(d) < ParallelEpsilon) return o >= lo && o <= hi;
  float inv = 1.0f / d;
  float t1 = (lo - o) * inv;
  float t2 = (hi - o) * inv;
  if (t1 > t2) std::swap(t1, t2);
  if (t1 > enter) enter = t1;
  if (t2 < exit) exit = t2;
  return enter <= exit;
}

}  // namespace

bool ClipRayToBox(Vec3 origin, Vec3 direction, float maxDistance, Vec3 boxMin, Vec3 boxMax, float& tEnter, float& tExit) {
  float enter = 0.0f;
  float exit = maxDistance;
  if (!ClipSlab(origin.x, direction.x, boxMin.x, boxMax.x, enter, exit) ||
      !ClipSlab(origin.y, direction.y, boxMin.y, boxMax.y, enter, exit) ||
      !ClipSlab(origin.z, direction.z, boxMin.z, boxMax.z, enter, exit))
    return false;
  tEnter = enter;
  tExit = exit;
  return true;
}

bool RayBox(Vec3 origin, Vec3 direction, float maxDistance, Vec3 halfExtents, SurfaceHit& hit) {
  float enter = -std::numeric_limits<float>::infinity();
  float exit = std::numeric_limits<float>::infinity();
  int enterAxis = -1;
  for (int i = 0; i < 3; ++i) {
    float o = origin[i];
    float d = direction[i];
    float h = std::fabs(halfExtents[i]);
    if (std::fabs(d) < ParallelEpsilon) {
      if (o < -h || o > h) return false;
      continue;
    }
    float inv = 1.0f / d;
    float t1 = (-h - o) * inv;
    float t2 = (h - o) * inv;
    if (t1 > t2) std::swap(t1, t2);
    if (t1 > enter) {
      enter = t1;
      enterAxis = i;
    }
    if (t2 < exit) exit = t2;
  }
  // enter < 0 with exit >= 0 is an origin inside the box; a zero direction never gets here
  // with an axis, and then there is nothing to enter either.
  if (enterAxis < 0 || enter > exit || enter < 0.0f || enter > maxDistance) return false;
  Vec3 normal;
  normal[enterAxis] = direction[enterAxis] > 0.0f ? -1.0f : 1.0f;
  hit = {enter, normal};
  return true;
}

bool RayPlane(Vec3 origin, Vec3 direction, float maxDistance, bool bounded, Vec2 halfSize, SurfaceHit& hit) {
  if (!(direction.y < 0.0f) || origin.y < 0.0f) return false;  // parallel, leaving, or behind
  float t = -origin.y / direction.y;
  if (t > maxDistance) return false;
  if (bounded) {
    float x = origin.x + direction.x * t;
    float z = origin.z + direction.z * t;
    if (std::fabs(x) > std::fabs(halfSize.x) || std::fabs(z) > std::fabs(halfSize.y)) return false;
  }
  hit = {t, Vec3::Up()};
  return true;
}

}  // namespace Engine::Geometry
