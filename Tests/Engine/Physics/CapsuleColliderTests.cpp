#include "Engine/Physics/CapsuleCollider.h"

#include "PhysicsTestScene.h"

using namespace Engine;

namespace {
struct CapsuleColliderTest : PhysicsTestScene {};
}  // namespace

TEST_F(CapsuleColliderTest, LiesAlongItsDirectionAxis) {
  // Along local x: height 4, radius 0.5, so the segment runs from x = -1.5 to 1.5.
  SceneObject& o = Place("Log", {0, 0, 10});
  auto* capsule = o.AddComponent<CapsuleCollider>();
  capsule->SetDirection(CapsuleCollider::Axis::X);
  capsule->SetHeight(4.0f);
  ASSERT_EQ(Cast({-10, 0, 10}, {1, 0, 0}), 1);
  EXPECT_NEAR(hits[0].distance, 8.0f, 1e-4f);
  ExpectNear(hits[0].normal, {-1, 0, 0});
  ASSERT_EQ(Cast({1.0f, 0, 0}, {0, 0, 1}), 1);
  EXPECT_NEAR(hits[0].distance, 9.5f, 1e-4f) << "the side";
  EXPECT_EQ(Cast({0, 0.6f, 0}, {0, 0, 1}), 0);
}

TEST_F(CapsuleColliderTest, ShortCapsuleIsASphereAndScaleStretchesIt) {
  // Height below the diameter: a plain sphere of the radius.
  auto* ball = Place("Ball", {0, 0, 10}).AddComponent<CapsuleCollider>();
  ball->SetHeight(0.2f);
  ASSERT_EQ(Cast({0, 0, 0}, {0, 0, 1}), 1);
  EXPECT_NEAR(hits[0].distance, 9.5f, 1e-4f);
  // Scale 3 on its axis (y) makes it 6 m tall; the radius follows the other axes (1).
  Place("Post", {10, 0, 10}, Quat::Identity(), {1, 3, 1}).AddComponent<CapsuleCollider>();
  ASSERT_EQ(Cast({10, 10, 10}, {0, -1, 0}), 1);
  EXPECT_NEAR(hits[0].distance, 7.0f, 1e-4f);
}
