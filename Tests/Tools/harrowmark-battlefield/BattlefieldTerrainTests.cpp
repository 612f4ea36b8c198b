#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Terrain/HeightField.h"
#include "Engine/Runtime/EngineTypes.h"
#include "Scripts/Core/GameLayers.h"
#include "Scripts/Data/GameBalanceSettings.h"
#include "Scripts/Enemies/EnemyUnit.h"
#include "Scripts/Enemies/TerrainFollowingMovement.h"
#include "Scripts/GameTypes.h"
#include "Support/TestWorld.h"
#include "Tools/harrowmark-author/StandardAssets.h"
#include "Tools/harrowmark-battlefield/BattlefieldTerrain.h"

namespace Battlefield = Harrowmark::Battlefield;
using Harrowmark::GameLayers;

namespace {

std::string ShippedTerrainFile() { return std::string(HARROWMARK_SOURCE_ASSETS) + "/Terrain/Battlefield.json"; }

Engine::HeightField LoadShipped() {
  std::string error;
  auto field = Engine::HeightField::LoadFile(ShippedTerrainFile(), error);
  EXPECT_TRUE(field) << error;
  return field ? *field : Engine::HeightField();
}

float Height(const Engine::HeightField& field, float x, float z) {
  float h = NAN;
  EXPECT_TRUE(field.HeightAt(x, z, h)) << x << ", " << z;
  return h;
}

// Steepest rise, in degrees, of the four cells around a corner of the grid.
float SlopeAround(const Engine::HeightField& field, float x, float z) {
  const float c = field.CellSize();
  const float here = Height(field, x, z);
  float steepest = 0.0f;
  for (auto [dx, dz] : {std::pair{c, 0.0f}, {-c, 0.0f}, {0.0f, c}, {0.0f, -c}})
    steepest = std::max(steepest, std::atan(std::fabs(Height(field, x + dx, z + dz) - here) / c) * 57.29578f);
  return steepest;
}

}  // namespace

TEST(BattlefieldTerrain, TheShippedFileIsTheGeneratorsOutput) {
  const Engine::HeightField shipped = LoadShipped();
  EXPECT_EQ(shipped.CellsX(), Battlefield::CellsX);
  EXPECT_EQ(shipped.CellsZ(), Battlefield::CellsZ);
  EXPECT_EQ(shipped.CellSize(), Battlefield::CellSize);
  EXPECT_EQ(shipped.Origin(), Battlefield::Origin);
  const std::vector<float> generated = Battlefield::BuildHeights();
  ASSERT_EQ(shipped.Heights().size(), generated.size());
  // The file keeps centimetres; a last bit of std::exp on another platform may move one.
  for (std::size_t i = 0; i < generated.size(); ++i) ASSERT_NEAR(shipped.Heights()[i], generated[i], 0.0101f) << i;
}

// Sketch, from above: the base at the origin facing +z; road to the right (+x), sea behind
// (-z), lowland in front (+z), the air lane on the left (-x).
TEST(BattlefieldTerrain, EachFeatureLiesWhereTheRoutesExpectIt) {
  const Engine::HeightField field = LoadShipped();
  // The plateau of the base and the road are flat at 0, and walkable all along.
  for (float x = -28.0f; x <= 28.0f; x += 4.0f)
    for (float z = -12.0f; z <= 28.0f; z += 4.0f)
      if (x * x + z * z <= 30.0f * 30.0f) {
        EXPECT_EQ(Height(field, x, z), 0.0f) << x << ", " << z;
      }
  for (float x = 16.0f; x <= 196.0f; x += 4.0f) {
    EXPECT_EQ(Height(field, x, 10.0f), 0.0f) << x;
    EXPECT_EQ(Height(field, x, 4.0f), 0.0f) << x;
    EXPECT_EQ(Height(field, x, 16.0f), 0.0f) << x;
  }
  // Hills flank the road on both sides.
  EXPECT_GT(Height(field, 60.0f, 52.0f), 15.0f);
  EXPECT_GT(Height(field, 140.0f, 40.0f), 20.0f);
  EXPECT_GT(Height(field, 96.0f, -6.0f), 10.0f);
  // Behind the base the shore goes under the water from z = -20, to the seabed from -44.
  for (float x = -196.0f; x <= 196.0f; x += 8.0f) {
    EXPECT_LT(Height(field, x, -20.0f), Battlefield::SeaSurfaceHeight) << x;
    EXPECT_EQ(Height(field, x, -48.0f), Battlefield::SeabedHeight) << x;
  }
  // The lowland in front is open and gently rolling; ground units can cross it anywhere.
  for (float x = -148.0f; x <= 24.0f; x += 4.0f)
    for (float z = 32.0f; z <= 116.0f; z += 4.0f) {
      if (x < -36.0f && z > 68.0f) continue;  // the hills of the far left front
      EXPECT_LT(std::fabs(Height(field, x, z)), 2.5f) << x << ", " << z;
      EXPECT_LT(SlopeAround(field, x, z), 20.0f) << x << ", " << z;
    }
  // Aircraft come from the left through open sky: nothing there reaches the lane's ceiling.
  for (float x = -196.0f; x <= -60.0f; x += 4.0f)
    for (float z = -12.0f; z <= Battlefield::AirLaneEndZ; z += 4.0f)
      EXPECT_LE(Height(field, x, z), Battlefield::AirLaneCeiling) << x << ", " << z;
}

// The shipped scene's terrain and sea with the shipped enemy template: ground units stand on
// the terrain, sea units on the water surface above the seabed.
TEST(BattlefieldTerrain, GroundUnitsWalkTheTerrainAndSeaUnitsRideTheWater) {
  Engine::RegisterEngineTypes();
  Harrowmark::RegisterGameTypes();
  TestSupport::TestWorld w(HARROWMARK_SOURCE_ASSETS);
  for (auto& root : Harrowmark::Authoring::BuildDefencePrototypeScene()) {
    const std::string name = root->Name();
    if (name == "Terrain" || name == "Sea") w.GetScene().Instantiate(*root);
  }
  auto unitTemplate = Harrowmark::Authoring::BuildEnemyUnitTemplate();
  Engine::SceneObject& unit = w.GetScene().Instantiate(*unitTemplate);
  auto* terrain = unit.GetComponent<Harrowmark::TerrainFollowingMovement>();
  ASSERT_NE(terrain, nullptr);
  EXPECT_EQ(w.log.Count(Engine::LogLevel::Error), 0);

  const Engine::HeightField field = LoadShipped();
  Engine::RayHit hit;
  // On the road, on the lowland and on a hillside.
  for (auto [x, z] : {std::pair{60.0f, 10.0f}, {-10.0f, 90.0f}, {70.0f, 40.0f}}) {
    ASSERT_TRUE(terrain->TryFindAnySurface({x, 30.0f, z}, hit)) << x << ", " << z;
    EXPECT_EQ(hit.collider->Object().Layer(), GameLayers::Terrain);
    EXPECT_NEAR(hit.point.y, Height(field, x, z), 0.01f);
  }
  // Out at sea: the water surface, not the seabed below it.
  for (auto [x, z] : {std::pair{0.0f, -40.0f}, {60.0f, -120.0f}, {-150.0f, -300.0f}}) {
    ASSERT_TRUE(terrain->TryFindAnySurface({x, 5.0f, z}, hit)) << x << ", " << z;
    EXPECT_EQ(hit.collider->Object().Layer(), GameLayers::Water);
    EXPECT_NEAR(hit.point.y, Battlefield::SeaSurfaceHeight, 1e-4f);
  }
}
