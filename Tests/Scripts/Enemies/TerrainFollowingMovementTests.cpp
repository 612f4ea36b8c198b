#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Engine/Math/Quat.h"
#include "Engine/Physics/BoxCollider.h"
#include "Engine/Physics/TerrainCollider.h"
#include "Scripts/Core/GameLayers.h"
#include "Scripts/Enemies/EnemyUnit.h"
#include "Scripts/Enemies/TerrainFollowingMovement.h"
#include "Scripts/Player/PlayerBase.h"
#include "Support/TestWorld.h"
#include "Support/VectorExpect.h"

using Harrowmark::EnemyTravelMode;
using Harrowmark::GameLayers;
using Harrowmark::TerrainFollowingMovement;
using TestSupport::ExpectNear;

namespace {

constexpr float Pi = 3.14159265f;

// A unit with its own collider and the terrain following, over whatever the test builds.
struct TerrainTest : ::testing::Test {
  TerrainTest() {
    unit = &w.GetScene().CreateObject("Unit");
    unit->SetLayer(GameLayers::Enemies);
    unit->AddComponent<Engine::BoxCollider>();
    movement = unit->AddComponent<TerrainFollowingMovement>();
  }
  // A box whose top face is at `top`, `size` wide along x and z.
  Engine::SceneObject& Slab(const char* name, Engine::Vec3 topCentre, float size = 2.0f, int layer = GameLayers::Terrain) {
    Engine::SceneObject& slab = w.GetScene().CreateObject(name);
    slab.SetLayer(layer);
    slab.SetPosition(topCentre - Engine::Vec3{0.0f, 0.5f, 0.0f});
    slab.SetLocalScale({size, 1.0f, size});
    slab.AddComponent<Engine::BoxCollider>();
    return slab;
  }
  // A plate tilted by `degrees` about x, its centre at `centre`.
  Engine::SceneObject& Slope(const char* name, Engine::Vec3 centre, float degrees) {
    Engine::SceneObject& slope = w.GetScene().CreateObject(name);
    slope.SetLayer(GameLayers::Terrain);
    slope.SetPosition(centre);
    slope.SetRotation(Engine::Quat::Euler(degrees, 0.0f, 0.0f));
    slope.SetLocalScale({3.0f, 0.1f, 3.0f});
    slope.AddComponent<Engine::BoxCollider>();
    return slope;
  }
  // Where one step of `d` metres toward +z turned by `degrees` ends, on flat ground at 0.
  static Engine::Vec3 Turned(float degrees, float d) {
    const float r = degrees * Pi / 180.0f;
    return {std::sin(r) * d, 0.0f, std::cos(r) * d};
  }

  TestSupport::TestWorld w;
  Engine::SceneObject* unit = nullptr;
  TerrainFollowingMovement* movement = nullptr;
};

}  // namespace

TEST_F(TerrainTest, SnapsOntoWalkableGroundRaisedByTheClearance) {
  Slab("Ground", {0.0f, 2.0f, 0.0f}, 50.0f);
  ExpectNear(movement->SnapToGround({3.0f, 10.0f, -4.0f}, 0.75f), {3.0f, 2.75f, -4.0f});
  // From below the ground too: the ray starts terrainCheckHeight above the point.
  ExpectNear(movement->SnapToGround({3.0f, -5.0f, -4.0f}, 0.75f), {3.0f, 2.75f, -4.0f});
  // A negative clearance puts the point on the ground itself.
  ExpectNear(movement->SnapToGround({3.0f, 10.0f, -4.0f}, -1.0f), {3.0f, 2.0f, -4.0f});
}

TEST_F(TerrainTest, SteepSlopesAreNotWalkableButAreStillASurface) {
  // 60 degrees against the default limit of 48; a 30 degree slope is climbed.
  Slope("Steep", {0.0f, 0.0f, 0.0f}, 60.0f);
  Slope("Gentle", {10.0f, 0.0f, 0.0f}, 30.0f);
  const Engine::Vec3 over{0.0f, 3.0f, 0.0f};
  ExpectNear(movement->SnapToGround(over, 0.5f), over);
  Engine::RayHit hit;
  ASSERT_TRUE(movement->TryFindAnySurface(over, hit));
  EXPECT_NEAR(std::acos(hit.normal.y) * 180.0f / Pi, 60.0f, 0.01f);

  Engine::Vec3 grounded;
  ASSERT_TRUE(movement->TryFindWalkableSurface({10.0f, 3.0f, 0.0f}, 0.5f, grounded));
  EXPECT_NEAR(grounded.y, 0.05f / std::cos(30.0f * Pi / 180.0f) + 0.5f, 0.01f);
  // The limit is the unit's own setting.
  movement->maximumWalkableSlope = 65.0f;
  EXPECT_LT(movement->SnapToGround(over, 0.5f).y, 1.0f);
}

TEST_F(TerrainTest, OwnCollidersOtherEnemiesAndTheBaseAreNeverGround) {
  Slab("Ground", {0.0f, 0.0f, 0.0f}, 50.0f);
  // Each stands above the ground, so each would be the nearest hit.
  unit->SetPosition({0.0f, 1.0f, 0.0f});
  Engine::SceneObject& child = w.GetScene().CreateObject("Own Part", unit);
  child.SetLocalPosition({0.0f, 2.0f, 0.0f});
  child.AddComponent<Engine::BoxCollider>();
  Engine::SceneObject& other = Slab("Other Enemy", {5.0f, 3.0f, 0.0f});
  other.AddComponent<Harrowmark::EnemyUnit>();
  Engine::SceneObject& baseRoot = w.GetScene().CreateObject("Base");
  baseRoot.AddComponent<Harrowmark::PlayerBase>();
  Engine::SceneObject& bunker = Slab("Bunker", {-5.0f, 3.0f, 0.0f});
  bunker.SetParent(&baseRoot);

  for (float x : {0.0f, 5.0f, -5.0f}) {
    SCOPED_TRACE(x);
    ExpectNear(movement->SnapToGround({x, 8.0f, 0.0f}, 0.5f), {x, 0.5f, 0.0f});
  }
}

TEST_F(TerrainTest, OnlyWalkableLayersAndGroundWithinReachCount) {
  Slab("Water", {0.0f, 1.0f, 0.0f}, 50.0f, GameLayers::Water);
  Slab("Ground", {0.0f, -1.0f, 0.0f}, 50.0f);
  movement->walkableSurfaceLayers = Engine::LayerSet::Only(GameLayers::Terrain);
  EXPECT_NEAR(movement->SnapToGround({0.0f, 5.0f, 0.0f}, 0.0f).y, -1.0f, 1e-4f);
  movement->walkableSurfaceLayers = movement->walkableSurfaceLayers.With(GameLayers::Water);
  EXPECT_NEAR(movement->SnapToGround({0.0f, 5.0f, 0.0f}, 0.0f).y, 1.0f, 1e-4f);

  // The ray reaches terrainCheckHeight + 20 metres below the point (38 with the default 18);
  // the water's top is at 1.
  movement->walkableSurfaceLayers = Engine::LayerSet::Only(GameLayers::Water);
  Engine::Vec3 grounded;
  EXPECT_TRUE(movement->TryFindWalkableSurface({0.0f, 38.9f, 0.0f}, 0.0f, grounded));
  EXPECT_FALSE(movement->TryFindWalkableSurface({0.0f, 39.1f, 0.0f}, 0.0f, grounded));
  movement->terrainCheckHeight = 2.0f;
  EXPECT_TRUE(movement->TryFindWalkableSurface({0.0f, 22.9f, 0.0f}, 0.0f, grounded));
  EXPECT_FALSE(movement->TryFindWalkableSurface({0.0f, 23.1f, 0.0f}, 0.0f, grounded));
}

// Sketch, from above: the unit at the origin heads for +z; the ground directly ahead is a
// steep face (a cliff), and tiles lie only where the steering angles land.
TEST_F(TerrainTest, AGroundUnitSteersAroundACliffNearSideFirst) {
  struct Case {
    const char* name;
    std::vector<float> openAngles;  // where walkable tiles lie
    float expectedAngle;            // NAN: stays where it is
  };
  const Case cases[] = {
      {"both near sides open", {24.0f, -24.0f, 48.0f}, 24.0f},
      {"only the left", {-24.0f, 48.0f, -48.0f}, -24.0f},
      {"only the wide right", {48.0f, -48.0f}, 48.0f},
      {"only the wide left", {-48.0f}, -48.0f},
      {"all blocked", {}, NAN},
  };
  const float d = 3.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestSupport::TestWorld world;
    Engine::SceneObject& self = world.GetScene().CreateObject("Unit");
    auto* terrain = self.AddComponent<TerrainFollowingMovement>();
    Engine::SceneObject& cliff = world.GetScene().CreateObject("Cliff");
    cliff.SetPosition(Turned(0.0f, d));
    cliff.SetRotation(Engine::Quat::Euler(-70.0f, 0.0f, 0.0f));
    cliff.SetLocalScale({1.5f, 0.2f, 1.5f});
    cliff.AddComponent<Engine::BoxCollider>();
    for (float angle : c.openAngles) {
      Engine::SceneObject& tile = world.GetScene().CreateObject("Tile");
      tile.SetPosition(Turned(angle, d) - Engine::Vec3{0.0f, 0.5f, 0.0f});
      tile.SetLocalScale({0.6f, 1.0f, 0.6f});
      tile.AddComponent<Engine::BoxCollider>();
    }
    const Engine::Vec3 next =
        terrain->GetNextPosition(Engine::Vec3::Zero(), {0.0f, 0.0f, 40.0f}, d, EnemyTravelMode::Ground, 0.5f);
    if (std::isnan(c.expectedAngle)) ExpectNear(next, Engine::Vec3::Zero());
    else ExpectNear(next, Turned(c.expectedAngle, d) + Engine::Vec3{0.0f, 0.5f, 0.0f});
  }
}

TEST_F(TerrainTest, AGroundUnitClimbsAHillOfATerrainAlwaysAFullStep) {
  // A ramp rising 1 m per 4 m toward +z (14 degrees), as a height field.
  const int cells = 20;
  std::vector<float> heights;
  for (int z = 0; z <= cells; ++z)
    for (int x = 0; x <= cells; ++x) heights.push_back(static_cast<float>(z) * 0.5f);
  std::string error;
  auto field = Engine::HeightField::FromHeights(cells, cells, 2.0f, heights, {-20.0f, 0.0f, 0.0f}, error);
  ASSERT_TRUE(field) << error;
  Engine::SceneObject& ground = w.GetScene().CreateObject("Hill");
  ground.AddComponent<Engine::TerrainCollider>()->SetHeightField(*field);

  Engine::Vec3 position{0.0f, 0.4f, 1.0f};
  for (int i = 0; i < 10; ++i) {
    const Engine::Vec3 next = movement->GetNextPosition(position, {0.0f, 0.0f, 35.0f}, 1.5f, EnemyTravelMode::Ground, 0.4f);
    // The full step along the ground's plan, and on the surface raised by the clearance.
    EXPECT_NEAR(next.z - position.z, 1.5f, 1e-4f);
    EXPECT_NEAR(next.y, next.z * 0.25f + 0.4f, 1e-3f);
    position = next;
  }
  // A destination straight above or below only snaps the unit to the ground.
  ExpectNear(movement->GetNextPosition({0.0f, 9.0f, 8.0f}, {0.0f, -3.0f, 8.0f}, 1.5f, EnemyTravelMode::Ground, 0.4f),
             {0.0f, 2.4f, 8.0f});
  ExpectNear(movement->GetNextPosition(position, {0.0f, 0.0f, 35.0f}, 0.0f, EnemyTravelMode::Ground, 0.4f), position);
}

TEST_F(TerrainTest, SeaAndAirUnitsMoveInStraightLinesThroughAnything) {
  Engine::SceneObject& wall = Slab("Wall", {0.0f, 20.0f, 5.0f}, 30.0f);
  wall.SetLocalScale({30.0f, 40.0f, 1.0f});
  for (EnemyTravelMode mode : {EnemyTravelMode::Sea, EnemyTravelMode::Air}) {
    SCOPED_TRACE(static_cast<int>(mode));
    const Engine::Vec3 from{0.0f, 2.0f, 0.0f};
    const Engine::Vec3 to{0.0f, 6.0f, 10.0f};
    const Engine::Vec3 next = movement->GetNextPosition(from, to, 2.0f, mode, 0.5f);
    ExpectNear(next, from + (to - from) * (2.0f / Engine::Distance(from, to)));
    // A step reaching or passing the destination ends on it.
    ExpectNear(movement->GetNextPosition(next, to, 50.0f, mode, 0.5f), to);
  }
}
