#include "Engine/Physics/SphereCollider.h"

#include "PhysicsTestScene.h"

using namespace Engine;

namespace {
struct SphereColliderTest : PhysicsTestScene {};
}  // namespace

TEST_F(SphereColliderTest, RadiusFollowsTheLargestScaleAxis) {
  // Radius 0.5 scaled (1, 3, 2): a sphere of radius 1.5 around local centre (0, 1, 0),
  // which the scale carries to 3 m above the object.
  SceneObject& o = Place("Ball", {0, 0, 10}, Quat::Identity(), {1, 3, 2});
  o.AddComponent<SphereCollider>()->SetCenter({0, 1, 0});
  ASSERT_EQ(Cast({0, 3, 0}, {0, 0, 1}), 1);
  EXPECT_NEAR(hits[0].distance, 8.5f, 1e-4f);
  ExpectNear(hits[0].normal, {0, 0, -1});
  EXPECT_EQ(Cast({1.51f, 3, 0}, {0, 0, 1}), 0);
}

TEST_F(SphereColliderTest, ZeroRadiusIsNeverHit) {
  Place("Dot", {0, 0, 10}).AddComponent<SphereCollider>()->SetRadius(0.0f);
  EXPECT_EQ(Cast({0, 0, 0}, {0, 0, 1}), 0);
}
