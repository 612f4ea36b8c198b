/*
 * Checks terrain colliders by casting rays at height grids that come from a hierarchy description,
 * a generated slope, noise settings or a JSON file. FromFields turns a fields string into a scene
 * object, and Cast then fills the hits that the expectations read. Heights are local to the
 * object, so its position and rotation decide where a ray meets them.
 */
#include "Engine/Physics/TerrainCollider.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Resources/Resources.h"
#include "PhysicsTestScene.h"

using namespace Engine;

namespace {

struct TerrainColliderTest : PhysicsTestScene {
  // Builds a terrain on a new object from a hierarchy description's fields.
  TerrainCollider* FromFields(const char* fieldsJson, Vec3 position = {}) {
    // Runs before the read because the description names its component only by the string
    // TerrainCollider.
    Physics::RegisterTypes();
    HierarchyReader reader(test.world.GetResources(), "Terrain.json");
    std::vector<std::unique_ptr<SceneObject>> roots;
    Json description = {{"name", "Terrain"},
                        {"position", {position.x, position.y, position.z}},
                        {"components", {{{"type", "TerrainCollider"}, {"fields", Json::parse(fieldsJson)}}}}};
    EXPECT_TRUE(reader.Read(description, roots));
    if (roots.empty()) return nullptr;
    // The scene takes the object over here, so the returned pointer is borrowed from it.
    return scene.Adopt(std::move(roots[0])).GetComponent<TerrainCollider>();
  }
};

}  // namespace

TEST_F(TerrainColliderTest, HeightsFromTheSceneArePlacedByTheObject) {
  // 2 x 1 cells of 5 m; the object sits at (100, 10, 0).
  TerrainCollider* terrain =
      FromFields(R"({"cellsX": 2, "cellsZ": 1, "cellSize": 5, "heights": [0, 1, 2, 0, 1, 2]})", {100, 10, 0});
  ASSERT_NE(terrain, nullptr);
  // Local x is 7.5, halfway between the columns at 5 m (height 1) and 10 m (height 2), so 1.5 plus
  // the object's 10 gives 11.5.
  ASSERT_EQ(Cast({107.5f, 50, 2.5f}, {0, -1, 0}), 1);
  EXPECT_NEAR(hits[0].point.y, 11.5f, 1e-4f);
  EXPECT_EQ(hits[0].collider, terrain);
  EXPECT_EQ(Cast({99.9f, 50, 2.5f}, {0, -1, 0}), 0) << "outside the grid";
}

TEST_F(TerrainColliderTest, SixtyDegreeSlopeNormalIsSixtyDegreesFromUp) {
  const float rise = std::tan(60.0f * 3.14159265f / 180.0f);
  std::vector<float> h;
  // Heights run along x first, then z: 3 x 3 corners for 2 x 2 cells, each row 2 tan 60 higher
  // than the last.
  for (int z = 0; z <= 2; ++z)
    for (int x = 0; x <= 2; ++x) h.push_back(rise * 2.0f * z);
  std::string error;
  auto field = HeightField::FromHeights(2, 2, 2.0f, h, {}, error);
  ASSERT_TRUE(field) << error;
  // Turned 90 degrees about y: the slope now climbs toward +x... and the normal turns along.
  SceneObject& hill = Place("Hill", {0, 0, 0}, Quat::Euler(0, 90, 0));
  hill.AddComponent<TerrainCollider>()->SetHeightField(*field);
  ASSERT_EQ(Cast({1.0f, 30, -1.0f}, {0, -1, 0}), 1);
  EXPECT_NEAR(Angle(hits[0].normal, Vec3::Up()), 60.0f, 1e-3f);
  // A 60 degree tilt gives the normal a sideways part of sin 60, about 0.87.
  EXPECT_LT(hits[0].normal.x, -0.8f) << "facing down the slope, toward -x";
}

TEST_F(TerrainColliderTest, NoiseDescriptionIsDeterministic) {
  const char* fields = R"({"cellsX": 8, "cellsZ": 8, "cellSize": 2, "noiseSeed": 5, "noiseAmplitude": 6})";
  TerrainCollider* a = FromFields(fields);
  TerrainCollider* b = FromFields(fields, {0, 0, 100});
  ASSERT_TRUE(a && b);
  EXPECT_FALSE(a->TerrainData().Empty());
  EXPECT_EQ(a->TerrainData().Heights(), b->TerrainData().Heights());
  EXPECT_GT(a->TerrainData().MaxHeight() - a->TerrainData().MinHeight(), 0.5f);
}

TEST_F(TerrainColliderTest, HeightFieldFileFromTheResourceRoot) {
  TestSupport::TempFolder assets;
  assets.Write("Terrain/Hills.json", R"({"cellsX": 1, "cellsZ": 1, "cellSize": 4, "heights": [3, 3, 3, 3]})");
  assets.Write("Terrain/Broken.json", R"({"cellsX": 1, "cellsZ": 1, "cellSize": 4, "heights": [3, 3]})");
  test.world.GetResources().SetRoot(assets.path);
  FromFields(R"({"heightFieldPath": "Terrain/Hills"})");
  ASSERT_EQ(Cast({2, 10, 2}, {0, -1, 0}), 1);
  EXPECT_FLOAT_EQ(hits[0].point.y, 3.0f);

  // A bad file is reported with its path and reason, and that terrain is never hit.
  TerrainCollider* broken = FromFields(R"({"heightFieldPath": "Terrain/Broken"})", {0, 0, 50});
  ASSERT_NE(broken, nullptr);
  EXPECT_TRUE(test.log.Contains("Broken.json: a grid of 1 x 1 cells needs 4 heights, not 2"));
  // The ray aims at the middle of where the broken 4 m cell would lie, well clear of the hills at
  // the origin.
  EXPECT_EQ(Cast({2, 10, 52}, {0, -1, 0}), 0);
}
