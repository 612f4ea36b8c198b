/*
 * Drives two damageable targets through small scenes built on a test world and checks how each one
 * ends. The fixture builds objects with the renderer, and for one of them the collider, already
 * attached before the script under test is added. Damage is then applied directly, and health,
 * colour and lifetime are read back. The first kind reports to a callback and its object is gone
 * after the next frame, so those tests step the world once. The second stays in the scene but is
 * switched inactive at once, so its test runs no frames.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Engine/Physics/BoxCollider.h"
#include "Engine/Render/MeshRenderer.h"
#include "Scripts/Enemies/PracticeTarget.h"
#include "Scripts/Enemies/TargetDummy.h"
#include "Support/TestWorld.h"

using Harrowmark::PracticeTarget;
using Harrowmark::TargetDummy;

namespace {

struct TargetTest : ::testing::Test {
  PracticeTarget* MakeTarget() {
    Engine::SceneObject& object = w.GetScene().CreateObject("Practice Target");
    object.AddComponent<Engine::MeshRenderer>();
    object.AddComponent<Engine::BoxCollider>();
    return object.AddComponent<PracticeTarget>();
  }
  TargetDummy* MakeDummy(float maximumHealth, Engine::Rgba colour) {
    Engine::SceneObject& object = w.GetScene().CreateObject("Target Dummy");
    object.AddComponent<Engine::MeshRenderer>()->materialColor = colour;
    // Authored before the dummy enters the scene, as a file would have it.
    object.SetActive(false);
    // The object is still inactive here, so maximumHealth is set before activation and the dummy
    // takes its starting values from the authored number.
    auto* dummy = object.AddComponent<TargetDummy>();
    dummy->maximumHealth = maximumHealth;
    object.SetActive(true);
    return dummy;
  }

  TestSupport::TestWorld w;
};

}  // namespace

TEST_F(TargetTest, APracticeTargetCountsHitsDownAndReportsItsDestructionOnce) {
  PracticeTarget* target = MakeTarget();
  // Taken before any damage, because the raw target pointer must not be used once the object is
  // gone; the reference then tests false.
  Engine::Ref<Engine::SceneObject> object(&target->Object());
  std::vector<PracticeTarget*> reports;
  target->Configure([&reports](PracticeTarget* t) { reports.push_back(t); });

  target->TakeDamage(0.4f);
  EXPECT_FLOAT_EQ(target->Health(), 0.6f);
  // Zero, negative and NaN damage must leave health alone; a NaN that got through would spoil
  // later comparisons.
  for (float ignored : {0.0f, -3.0f, NAN}) target->TakeDamage(ignored);
  EXPECT_FLOAT_EQ(target->Health(), 0.6f);
  EXPECT_FALSE(target->IsDestroyed());

  // Two lethal hits in one frame: one report, and the object goes at the frame's end.
  target->TakeDamage(1.0f);
  target->TakeDamage(1.0f);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0], target);
  EXPECT_TRUE(target->IsDestroyed());
  w.Frames(1);
  EXPECT_FALSE(object);
  EXPECT_EQ(reports.size(), 1u);
}

TEST_F(TargetTest, APracticeTargetWithoutAListenerIsStillDestroyed) {
  PracticeTarget* target = MakeTarget();
  Engine::Ref<Engine::SceneObject> object(&target->Object());
  target->Configure(nullptr);
  // The default health of 1 goes with the first hit of at least 1.
  target->TakeDamage(1.0f);
  EXPECT_TRUE(target->IsDestroyed());
  w.Frames(1);
  EXPECT_FALSE(object);
}

TEST_F(TargetTest, ADummyFadesTowardRedAndSwitchesOffAtZero) {
  const Engine::Rgba start{0.2f, 0.6f, 1.0f, 0.5f};
  TargetDummy* dummy = MakeDummy(0.5f, start);
  // Authored at 0.5, raised to 1 on creation.
  EXPECT_EQ(dummy->MaximumHealth(), 1.0f);
  EXPECT_EQ(dummy->CurrentHealth(), 1.0f);
  EXPECT_EQ(dummy->StartingColor(), start);

  dummy->TakeDamage(-1.0f);
  dummy->TakeDamage(0.0f);
  EXPECT_EQ(dummy->CurrentHealth(), 1.0f);

  dummy->TakeDamage(0.5f);
  // Half the health is gone, so each channel lies midway between the start colour and opaque red:
  // r (0.2 + 1) / 2 = 0.6, g 0.6 / 2 = 0.3, a (0.5 + 1) / 2 = 0.75.
  const Engine::Rgba halfway = dummy->GetComponent<Engine::MeshRenderer>()->materialColor;
  EXPECT_FLOAT_EQ(halfway.r, 0.6f);
  EXPECT_FLOAT_EQ(halfway.g, 0.3f);
  EXPECT_FLOAT_EQ(halfway.b, 0.5f);
  EXPECT_FLOAT_EQ(halfway.a, 0.75f);
  EXPECT_TRUE(dummy->Object().ActiveSelf());

  // Far more than the 0.5 left: health stops at exactly 0 instead of going negative.
  dummy->TakeDamage(4.0f);
  EXPECT_EQ(dummy->CurrentHealth(), 0.0f);
  EXPECT_EQ(dummy->GetComponent<Engine::MeshRenderer>()->materialColor, Engine::Rgba::Red());
  EXPECT_FALSE(dummy->Object().ActiveSelf());
}
