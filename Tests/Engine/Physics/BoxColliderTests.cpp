#include "Engine/Physics/BoxCollider.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "Engine/Physics/Physics.h"
#include "Engine/Resources/Resources.h"
#include "PhysicsTestScene.h"

using namespace Engine;

namespace {
struct BoxColliderTest : PhysicsTestScene {};
}  // namespace

TEST_F(BoxColliderTest, TurnedScaledAndOffsetBox) {
  // Object at (0, 0, 20) turned 90 degrees about y (local z points along world +x, local x
  // along world -z) and scaled 2 along local x. The 1 x 2 x 1 box at local (0, 0, 1) thus
  // spans world x 0.5..1.5, y -1..1 and z 19..21.
  SceneObject& o = Place("Crate", {0, 0, 20}, Quat::Euler(0, 90, 0), {2, 1, 1});
  auto* box = o.AddComponent<BoxCollider>();
  box->SetCenter({0, 0, 1});
  box->SetSize({1, 2, 1});
  ASSERT_EQ(Cast({1, 0, 0}, {0, 0, 1}), 1);
  EXPECT_NEAR(hits[0].distance, 19.0f, 1e-4f);
  ExpectNear(hits[0].normal, {0, 0, -1});
  ASSERT_EQ(Cast({10, 0.5f, 20.5f}, {-1, 0, 0}), 1);
  EXPECT_NEAR(hits[0].distance, 8.5f, 1e-4f);
  ExpectNear(hits[0].normal, {1, 0, 0});
  EXPECT_EQ(Cast({0.45f, 0, 0}, {0, 0, 1}), 0) << "just beside it";
}

TEST_F(BoxColliderTest, NormalOfATiltedFaceAndAFlattenedBox) {
  // Tilted 30 degrees about x: the top face faces along the object's up.
  SceneObject& tilted = Place("Ramp", {0, 0, 0}, Quat::Euler(30, 0, 0));
  tilted.AddComponent<BoxCollider>()->SetSize({4, 1, 4});
  ASSERT_EQ(Cast({0, 10, 0}, {0, -1, 0}), 1);
  ExpectNear(hits[0].normal, tilted.Up());
  EXPECT_NEAR(Angle(hits[0].normal, Vec3::Up()), 30.0f, 1e-3f);
  // A zero scale flattens the box to nothing: never hit, and nothing breaks.
  SceneObject& flat = Place("Flat", {0, 0, 50}, Quat::Identity(), {1, 0, 1});
  flat.AddComponent<BoxCollider>();
  EXPECT_EQ(Cast({0, 0, 40}, {0, 0, 1}, 20), 0);
}

TEST_F(BoxColliderTest, FieldsLoadFromAHierarchyFile) {
  Physics::RegisterTypes();
  HierarchyReader reader(test.world.GetResources(), "Crate.json");
  std::vector<std::unique_ptr<SceneObject>> roots;
  ASSERT_TRUE(reader.Read(Json::parse(R"({"name": "Crate", "position": [0, 0, 10], "components": [
      {"type": "BoxCollider", "fields": {"isTrigger": true, "center": [0, 1, 0], "size": [2, 2, 2]}}]})"),
                          roots));
  scene.Adopt(std::move(roots[0]));
  EXPECT_EQ(Cast({0, 1, 0}, {0, 0, 1}), 0) << "a trigger";
  ASSERT_EQ(Cast({0, 1, 0}, {0, 0, 1}, 100, LayerSet::Everything(), TriggerMode::Collide), 1);
  EXPECT_FLOAT_EQ(hits[0].distance, 9.0f);
}
