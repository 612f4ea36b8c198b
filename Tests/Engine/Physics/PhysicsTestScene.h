/*
 * Builds a fresh world for each test, in which objects are placed, given colliders by the test and
 * then struck by rays, with results left in one buffer that the next cast reuses.
 */
#pragma once
#include <gtest/gtest.h>

#include <array>

#include "Engine/Physics/Physics.h"
#include "Support/TestWorld.h"
#include "Support/VectorExpect.h"

// A world with an empty scene and a hit buffer, for tests that cast rays at colliders.
struct PhysicsTestScene : ::testing::Test {
  // Must stay declared before the scene reference, which is initialised from it.
  TestSupport::TestWorld test;
  Engine::Scene& scene = test.GetScene();
  // Caps a cast at eight hits; only entries below the count returned by the cast belong to it.
  std::array<Engine::RayHit, 8> hits{};

  Engine::SceneObject& Place(const char* name, Engine::Vec3 position, Engine::Quat rotation = Engine::Quat::Identity(),
                             Engine::Vec3 scale = Engine::Vec3::One()) {
    Engine::SceneObject& o = scene.CreateObject(name);
    o.SetPositionAndRotation(position, rotation);
    o.SetLocalScale(scale);
    return o;
  }
  // The direction need not be of unit length: distances are in world units, so {0, 0, 2} from z =
  // 0 meets a face at z = 9 at distance 9.
  int Cast(Engine::Vec3 origin, Engine::Vec3 direction, float distance = 100.0f,
           Engine::LayerSet mask = Engine::LayerSet::Everything(),
           Engine::TriggerMode triggers = Engine::TriggerMode::Ignore) {
    return test.world.GetPhysics().RayCast(origin, direction, distance, hits, mask, triggers);
  }
};

using TestSupport::ExpectNear;
