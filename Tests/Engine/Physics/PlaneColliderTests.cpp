#include "Engine/Physics/PlaneCollider.h"

#include "PhysicsTestScene.h"

using namespace Engine;

namespace {
struct PlaneColliderTest : PhysicsTestScene {};
}  // namespace

TEST_F(PlaneColliderTest, InfinitePlaneStopsRaysFromItsFrontOnly) {
  // Water level at y = -2.
  Place("Water", {0, -2, 0}).AddComponent<PlaneCollider>();
  ASSERT_EQ(Cast({300, 5, -400}, {0, -1, 0}), 1) << "far from the object: the plane is infinite";
  EXPECT_FLOAT_EQ(hits[0].distance, 7.0f);
  ExpectNear(hits[0].normal, {0, 1, 0});
  EXPECT_EQ(Cast({0, -5, 0}, {0, 1, 0}), 0) << "from below";
  EXPECT_EQ(Cast({0, 5, 0}, {1, 0, 0}), 0) << "parallel above";

  // A plane tilted 30 degrees about z faces along its object's up.
  SceneObject& slope = Place("Slope", {0, 0, 100}, Quat::Euler(0, 0, 30));
  slope.AddComponent<PlaneCollider>();
  ASSERT_EQ(Cast({0, 10, 100}, {0, -1, 0}, 11.0f), 1) << "short of the water below";
  EXPECT_NEAR(hits[0].distance, 10.0f, 1e-4f);
  ExpectNear(hits[0].normal, slope.Up());
}

TEST_F(PlaneColliderTest, BoundedPlaneEndsAtItsScaledEdges) {
  // 10 x 10 by default, scaled 2 along x: 20 m by 10 m around (0, 0, 50).
  auto* deck = Place("Deck", {0, 0, 50}, Quat::Identity(), {2, 1, 1}).AddComponent<PlaneCollider>();
  deck->SetBounded(true);
  EXPECT_EQ(Cast({9.9f, 3, 50}, {0, -1, 0}), 1);
  EXPECT_EQ(Cast({10.1f, 3, 50}, {0, -1, 0}), 0);
  EXPECT_EQ(Cast({0, 3, 54.9f}, {0, -1, 0}), 1);
  EXPECT_EQ(Cast({0, 3, 55.1f}, {0, -1, 0}), 0);
}
