/*
 * Checks an explosion object that is placed and tinted, grows in a straight line from a small
 * scale to its target size, and removes itself when its lifetime is over. Tests create the object,
 * usually call Play, then advance the world by chosen frame lengths and compare the scale with the
 * value expected at that fraction of the lifetime. Growth and removal both follow scaled time, so
 * pausing holds them.
 */
#include <gtest/gtest.h>

#include "Engine/Core/Time.h"
#include "Engine/Render/MeshRenderer.h"
#include "Scripts/Feedback/PlaceholderExplosion.h"
#include "Support/TestWorld.h"

namespace {

const Engine::Rgba Orange{1.0f, 0.5f, 0.1f, 1.0f};

struct PlaceholderExplosion : ::testing::Test {
  Harrowmark::PlaceholderExplosion& MakeExplosion(bool withRenderer = true) {
    Engine::SceneObject& o = w.GetScene().CreateObject("Heavy Impact");
    // Lets tests see the removal: the reference turns false once the object is gone, so Scale()
    // may only be called before that.
    object = Engine::Ref<Engine::SceneObject>(&o);
    if (withRenderer) renderer = o.AddComponent<Engine::MeshRenderer>();
    return *o.AddComponent<Harrowmark::PlaceholderExplosion>();
  }
  float Scale() const { return object->LocalScale().x; }

  TestSupport::TestWorld w;
  Engine::Ref<Engine::SceneObject> object;
  Engine::MeshRenderer* renderer = nullptr;
};

}  // namespace

TEST_F(PlaceholderExplosion, PlayPlacesStartsSmallAndTintsBothColourProperties) {
  Harrowmark::PlaceholderExplosion& explosion = MakeExplosion();
  // Kept for comparison, since the tint must go into the renderer's colour properties and leave
  // the material's own colour unchanged.
  Engine::Rgba material = renderer->materialColor;
  explosion.Play({3.0f, 1.0f, -2.0f}, Orange, 4.0f);
  EXPECT_EQ(object->Position(), (Engine::Vec3{3.0f, 1.0f, -2.0f}));
  EXPECT_EQ(object->LocalScale(), (Engine::Vec3{0.1f, 0.1f, 0.1f}));
  EXPECT_EQ(explosion.TargetScale(), (Engine::Vec3{4.0f, 4.0f, 4.0f}));
  EXPECT_EQ(renderer->GetColor("_BaseColor"), Orange);
  EXPECT_EQ(renderer->GetColor("_Color"), Orange);
  EXPECT_EQ(renderer->materialColor, material);
}

TEST_F(PlaceholderExplosion, GrowsLinearlyOverItsLifetime) {
  Harrowmark::PlaceholderExplosion& explosion = MakeExplosion();
  ASSERT_EQ(explosion.lifetime, 0.42f);
  explosion.Play({}, Orange, 4.0f);
  w.Frames(1, 0.21f);  // half the lifetime
  // Halfway from 0.1 to 4: 0.1 + 3.9 * 0.5 = 2.05.
  EXPECT_FLOAT_EQ(Scale(), 2.05f);
  EXPECT_EQ(renderer->GetColor("_BaseColor"), Orange);  // the colour holds while it grows
}

TEST_F(PlaceholderExplosion, SizeBelowTheMinimumGrowsToTheMinimum) {
  Harrowmark::PlaceholderExplosion& explosion = MakeExplosion();
  explosion.Play({}, Orange, 0.1f);
  EXPECT_EQ(explosion.TargetScale(), (Engine::Vec3{0.2f, 0.2f, 0.2f}));
  w.Frames(1, 0.21f);
  // The target is raised from 0.1 to 0.2, so halfway is 0.1 + 0.1 * 0.5 = 0.15.
  EXPECT_FLOAT_EQ(Scale(), 0.15f);
}

TEST_F(PlaceholderExplosion, RemovedInTheFirstFrameItsLifetimeHasPassed) {
  w.Frames(30);  // later in the game, not at time 0
  MakeExplosion().Play({}, Orange, 2.0f);
  w.Frames(25);  // 25/60 s < 0.42 s
  ASSERT_TRUE(object);
  EXPECT_LT(Scale(), 2.0f);
  w.Frames(1);  // 26/60 s >= 0.42 s
  EXPECT_FALSE(object);
}

TEST_F(PlaceholderExplosion, StopsGrowingWhileTimeStands) {
  Harrowmark::PlaceholderExplosion& explosion = MakeExplosion();
  explosion.Play({}, Orange, 4.0f);
  // A quarter of the 0.42 s lifetime; together with the equal step after the pause it makes one
  // half, hence 2.05 again.
  w.Frames(1, 0.105f);
  float quarter = Scale();
  w.world.GetTime().SetTimeScale(0.0f);
  w.Frames(100);
  EXPECT_EQ(Scale(), quarter);
  ASSERT_TRUE(object);
  w.world.GetTime().SetTimeScale(1.0f);
  w.Frames(1, 0.105f);
  EXPECT_FLOAT_EQ(Scale(), 2.05f);
}

TEST_F(PlaceholderExplosion, WorksWithoutARenderer) {
  Harrowmark::PlaceholderExplosion& explosion = MakeExplosion(/*withRenderer=*/false);
  explosion.Play({}, Orange, 4.0f);
  w.Frames(1, 0.21f);
  EXPECT_FLOAT_EQ(Scale(), 2.05f);
  // 0.21 + 0.25 = 0.46 s, past the lifetime of 0.42 s.
  w.Frames(1, 0.25f);
  EXPECT_FALSE(object);
}

TEST_F(PlaceholderExplosion, UnplayedExplosionStillRemovesItself) {
  MakeExplosion();
  // Play is never called, yet the lifetime runs from creation: 0.3 s is short of 0.42 s, 0.6 s is
  // beyond it.
  w.Frames(1, 0.3f);
  ASSERT_TRUE(object);
  w.Frames(1, 0.3f);
  EXPECT_FALSE(object);
}
