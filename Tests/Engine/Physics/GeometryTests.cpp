/*
 * Checks the ray tests against spheres, capsules, boxes and planes, and the clipping of a ray to a
 * box, with answers worked out by hand. Tables of RayCase rows go through one shape function each,
 * and ExpectHit compares what comes back; limits on distance and extent are mostly probed by
 * direct calls. Across the solid shapes the rows fix the same rules: a touch counts as a hit, a
 * ray starting inside misses, and one starting on the surface hits at distance 0 only when it
 * moves inward.
 */
#include "Engine/Physics/Geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace Engine;
using namespace Engine::Geometry;

namespace {

// A row that expects a miss leaves out distance and normal, which are then not compared. For a
// hit, normal must have unit length, because the result is normalized before the comparison.
struct RayCase {
  std::string name;
  Vec3 origin;
  Vec3 direction;
  bool hits;
  float distance = 0.0f;
  Vec3 normal;
};

// The result is taken by reference, so it is read only after the ray test in the same argument
// list has filled it. A failed ASSERT_EQ leaves just this helper, and the caller's loop goes on to
// the next row.
void ExpectHit(const RayCase& c, bool hit, const SurfaceHit& result) {
  SCOPED_TRACE(c.name);
  ASSERT_EQ(hit, c.hits);
  if (!c.hits) return;
  EXPECT_NEAR(result.distance, c.distance, 1e-5f);
  Vec3 n = Normalized(result.normal);
  EXPECT_NEAR(n.x, c.normal.x, 1e-5f);
  EXPECT_NEAR(n.y, c.normal.y, 1e-5f);
  EXPECT_NEAR(n.z, c.normal.z, 1e-5f);
}

}  // namespace

TEST(Geometry, RaySphereCases) {
  // Unit sphere of radius 2 at (0, 0, 10).
  const Vec3 c{0, 0, 10};
  // Half the chord at offset 1 through radius 2: sqrt(2 * 2 - 1 * 1).
  const float s = std::sqrt(3.0f);
  const std::vector<RayCase> cases = {
      {"straight at the centre", {0, 0, 0}, {0, 0, 1}, true, 8.0f, {0, 0, -1}},
      // Offset by 1: enters at z = 10 - sqrt(3).
      {"off centre", {1, 0, 0}, {0, 0, 1}, true, 10.0f - s, Normalized(Vec3{1, 0, -s})},
      {"grazing tangent", {2, 0, 0}, {0, 0, 1}, true, 10.0f, {1, 0, 0}},
      {"just past the tangent", {2.001f, 0, 0}, {0, 0, 1}, false},
      {"pointing away", {0, 0, 0}, {0, 0, -1}, false},
      {"starts inside", {0, 0, 10.5f}, {0, 0, 1}, false},
      {"starts on the surface moving in", {0, 0, 8}, {0, 0, 1}, true, 0.0f, {0, 0, -1}},
      {"starts on the surface moving out", {0, 0, 8}, {0, 0, -1}, false},
  };
  for (const auto& rc : cases) {
    SurfaceHit hit;
    ExpectHit(rc, RaySphere(rc.origin, rc.direction, 100.0f, c, 2.0f, hit), hit);
  }
}

TEST(Geometry, RaySphereRespectsMaximumDistanceAndIsExactAtLongRange) {
  SurfaceHit hit;
  // The near side lies at 10 - 2 = 8, so a limit of exactly 8 must still hit.
  EXPECT_TRUE(RaySphere({0, 0, 0}, {0, 0, 1}, 8.0f, {0, 0, 10}, 2.0f, hit));
  EXPECT_FALSE(RaySphere({0, 0, 0}, {0, 0, 1}, 7.99f, {0, 0, 10}, 2.0f, hit));
  // 240 m away, a sphere of 0.5 m hit 0.3 m off centre: enters at 240 - 0.4.
  ASSERT_TRUE(RaySphere({0.3f, 0, 0}, {0, 0, 1}, 300.0f, {0, 0, 240}, 0.5f, hit));
  // 0.4 is sqrt(0.25 - 0.09). Subtracting squares near 240 * 240 = 57600, where floats lie about
  // 0.004 apart, would swamp that 0.16 and miss this tolerance.
  EXPECT_NEAR(hit.distance, 239.6f, 1e-4f);
}

TEST(Geometry, RayCapsuleCases) {
  // Upright capsule: segment (0, 0, 10) to (0, 4, 10), radius 1.
  const Vec3 a{0, 0, 10};
  const Vec3 b{0, 4, 10};
  // At 0.6 off the axis the surface is sqrt(1 - 0.36) = 0.8 nearer, hence the 0.8 in distances and
  // normals. The start at y = 4.5 is past the segment's end but within the cap's radius.
  const std::vector<RayCase> cases = {
      {"side", {0, 2, 0}, {0, 0, 1}, true, 9.0f, {0, 0, -1}},
      {"side off centre", {0.6f, 2, 0}, {0, 0, 1}, true, 10.0f - 0.8f, {0.6f, 0, -0.8f}},
      {"top cap from above", {0, 20, 10}, {0, -1, 0}, true, 15.0f, {0, 1, 0}},
      {"bottom cap from below", {0, -10, 10}, {0, 1, 0}, true, 9.0f, {0, -1, 0}},
      // Parallel to the axis, 0.6 off it: meets the top sphere at y = 4 + 0.8.
      {"parallel to the axis", {0.6f, 20, 10}, {0, -1, 0}, true, 20.0f - 4.8f, {0.6f, 0.8f, 0}},
      {"parallel, outside the radius", {1.01f, 20, 10}, {0, -1, 0}, false},
      {"above the top cap, horizontal, grazing", {0, 5, 0}, {0, 0, 1}, true, 10.0f, {0, 1, 0}},
      {"starts inside", {0, 2, 10}, {0, 0, 1}, false},
      {"starts inside a cap", {0, 4.5f, 10}, {0, 1, 0}, false},
  };
  for (const auto& rc : cases) {
    SurfaceHit hit;
    ExpectHit(rc, RayCapsule(rc.origin, rc.direction, 100.0f, a, b, 1.0f, hit), hit);
  }
  SurfaceHit hit;
  // With both ends equal the axis has no length to divide by; entry is at 10 - 1 = 9.
  ASSERT_TRUE(RayCapsule({0, 0, 0}, {0, 0, 1}, 100.0f, a, a, 1.0f, hit)) << "a zero-length segment is a sphere";
  EXPECT_NEAR(hit.distance, 9.0f, 1e-5f);
}

TEST(Geometry, RayBoxCases) {
  // Box with half extents (1, 2, 3) centred on the origin.
  const Vec3 h{1, 2, 3};
  // In the corner row the ray covers 2 in x and 2 in z, leaving the x slab just as it enters the z
  // slab. That single shared point must count, with the normal of the face entered last.
  const std::vector<RayCase> cases = {
      {"front face", {0, 0, -10}, {0, 0, 1}, true, 7.0f, {0, 0, -1}},
      {"top face from above", {0.5f, 10, 0}, {0, -1, 0}, true, 8.0f, {0, 1, 0}},
      {"side face from the right", {10, 1, 1}, {-1, 0, 0}, true, 9.0f, {1, 0, 0}},
      // Sliding along the top face plane y = 2: touches it, enters through the back face.
      {"sliding along a face", {0, 2, -10}, {0, 0, 1}, true, 7.0f, {0, 0, -1}},
      {"parallel to a face, just outside", {0, 2.001f, -10}, {0, 0, 1}, false},
      // Exactly along the edge x = 1, y = 2.
      {"grazing an edge", {1, 2, -10}, {0, 0, 1}, true, 7.0f, {0, 0, -1}},
      // Through the corner (1, 2, -3) diagonally in x and z: enters at the corner.
      {"through a corner", {-1, 2, -5}, Normalized(Vec3{1, 0, 1}), true, 2.0f * std::sqrt(2.0f), {0, 0, -1}},
      {"starts inside", {0, 0, 0}, {0, 0, 1}, false},
      {"starts on a face moving in", {0, 0, -3}, {0, 0, 1}, true, 0.0f, {0, 0, -1}},
      {"starts on a face moving out", {0, 0, -3}, {0, 0, -1}, false},
      {"passes beside", {1.5f, 0, -10}, {0, 0, 1}, false},
  };
  for (const auto& rc : cases) {
    SurfaceHit hit;
    ExpectHit(rc, RayBox(rc.origin, rc.direction, 100.0f, h, hit), hit);
  }
  SurfaceHit hit;
  EXPECT_FALSE(RayBox({0, 0, -10}, {0, 0, 1}, 6.99f, h, hit)) << "beyond the maximum distance";
  EXPECT_FALSE(RayBox({0, 0, -10}, {0, 0, 0}, 100.0f, h, hit)) << "a zero direction enters nothing";
}

TEST(Geometry, RayBoxDistanceIsTheRayParameter) {
  // A direction of length 2 halves the parameter: local space under a scale of 2.
  SurfaceHit hit;
  // The gap to the face at z = -1 is 9, and 9 / 2 = 4.5; normalizing the direction inside would
  // give 9.
  ASSERT_TRUE(RayBox({0, 0, -10}, {0, 0, 2}, 100.0f, {1, 1, 1}, hit));
  EXPECT_FLOAT_EQ(hit.distance, 4.5f);
}

TEST(Geometry, RayPlaneCases) {
  // The slanted direction normalizes to (0, -0.6, 0.8), so dropping 3 takes 3 / 0.6 = 5.
  const std::vector<RayCase> cases = {
      {"from the front", {3, 5, 4}, {0, -1, 0}, true, 5.0f, {0, 1, 0}},
      {"slanted from the front", {0, 3, 0}, Normalized(Vec3{0, -3, 4}), true, 5.0f, {0, 1, 0}},
      {"from behind", {0, -5, 0}, {0, 1, 0}, false},
      {"parallel above", {0, 1, 0}, {1, 0, 0}, false},
      {"lying in the plane", {0, 0, 0}, {1, 0, 0}, false},
      {"leaving the front", {0, 1, 0}, {0, 1, 0}, false},
  };
  for (const auto& rc : cases) {
    SurfaceHit hit;
    ExpectHit(rc, RayPlane(rc.origin, rc.direction, 100.0f, false, {}, hit), hit);
  }
}

TEST(Geometry, BoundedPlaneStopsAtItsEdges) {
  // A 4 x 6 rectangle: |x| <= 2, |z| <= 3; its edges belong to it.
  const Vec2 half{2, 3};
  struct Case {
    float x, z;
    bool hits;
  };
  // Each probe starts 1 above the plane with reach 10, so x and z alone decide.
  for (Case c : {Case{0, 0, true}, Case{2, 3, true}, Case{-2, 0, true}, Case{2.01f, 0, false}, Case{0, -3.01f, false}}) {
    SurfaceHit hit;
    EXPECT_EQ(RayPlane({c.x, 1, c.z}, {0, -1, 0}, 10.0f, true, half, hit), c.hits) << c.x << ", " << c.z;
  }
}

TEST(Geometry, ClipRayToBoxClipsToTheMaximumDistance) {
  float t0 = 0, t1 = 0;
  ASSERT_TRUE(ClipRayToBox({0, 0, -5}, {0, 0, 1}, 100.0f, {-1, -1, -1}, {1, 1, 1}, t0, t1));
  EXPECT_FLOAT_EQ(t0, 4.0f);
  EXPECT_FLOAT_EQ(t1, 6.0f);
  // Unlike RayBox, a start inside succeeds here: the raw span -1 to 1 is cut to 0 to 0.5.
  ASSERT_TRUE(ClipRayToBox({0, 0, 0}, {0, 0, 1}, 0.5f, {-1, -1, -1}, {1, 1, 1}, t0, t1));
  EXPECT_FLOAT_EQ(t0, 0.0f);
  EXPECT_FLOAT_EQ(t1, 0.5f);
  EXPECT_FALSE(ClipRayToBox({0, 0, -5}, {0, 0, 1}, 3.9f, {-1, -1, -1}, {1, 1, 1}, t0, t1));
}
