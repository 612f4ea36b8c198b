/*
 * Checks the templates and file texts that the author tool builds in code: the spawn routes
 * against the starter balance, the files against what the engine loads from them, and the lookup
 * by path against unknown names. The second test fills a temp folder as a resource root, loads it
 * through Resources and formats the result again. Engine and game types are registered before
 * that, since the loader has to know them to rebuild the objects.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Engine/Core/Log.h"
#include "Engine/Resources/Resources.h"
#include "Engine/Runtime/EngineTypes.h"
#include "Scripts/Data/GameBalanceSettings.h"
#include "Scripts/Enemies/EnemySpawnZone.h"
#include "Scripts/Core/GameBootstrap.h"
#include "Scripts/GameTypes.h"
#include "Support/TestWorld.h"
#include "Tools/harrowmark-author/JsonText.h"
#include "Tools/harrowmark-author/StandardAssets.h"

namespace Authoring = Harrowmark::Authoring;
using Harrowmark::BattlefieldSide;
using Harrowmark::GameBootstrap;
using Harrowmark::EnemyTravelMode;
using Harrowmark::EnemyUnitType;

TEST(StandardAssets, RoutesCoverEveryUnitTypeWithinTheirDomain) {
  Harrowmark::GameBalanceSettings starter;
  starter.ApplyStarterDefaults();
  auto root = Authoring::BuildEnemySpawnLocationsTemplate();
  std::vector<Harrowmark::EnemySpawnZone*> zones;
  root->GetComponentsInChildren(zones);
  // Four zones here and four distinct sides at the end together mean that no side is used twice.
  ASSERT_EQ(zones.size(), 4u);

  std::set<BattlefieldSide> sides;
  std::set<EnemyUnitType> allowed;
  for (const Harrowmark::EnemySpawnZone* zone : zones) {
    SCOPED_TRACE(zone->Object().Name());
    sides.insert(zone->side);
    for (EnemyUnitType type : zone->allowedUnitTypes) {
      allowed.insert(type);
      // The mode comes from the starter settings, not from the zone, so changing how a unit
      // travels fails here until its routes fit again.
      EnemyTravelMode mode = starter.GetEnemySettings(type)->travelMode;
      switch (zone->side) {
        case BattlefieldSide::Road: EXPECT_EQ(mode, EnemyTravelMode::Ground); break;
        case BattlefieldSide::Sea: EXPECT_EQ(mode, EnemyTravelMode::Sea); break;
        case BattlefieldSide::Air: EXPECT_EQ(mode, EnemyTravelMode::Air); break;
        // Lowland takes ground and air units alike; sea units alone are ruled out.
        case BattlefieldSide::Lowland: EXPECT_NE(mode, EnemyTravelMode::Sea); break;
      }
    }
    // Up to three spawn locations, each a part of its own route.
    ASSERT_EQ(zone->spawnLocations.size(), 3u);
    for (const auto& spawn : zone->spawnLocations) {
      ASSERT_TRUE(spawn);
      EXPECT_TRUE(spawn->IsChildOf(zone->Object()));
    }
  }
  EXPECT_EQ(sides.size(), 4u);
  // The set is a union over the zones, so a type listed by several of them still counts once.
  EXPECT_EQ(allowed.size(), 9u);
}

// Reading a standard template or the scene back and writing it again gives the same text, so
// nothing is lost or changed between the definitions, the files and what the game loads.
TEST(StandardAssets, TemplateAndSceneFilesReadBackUnchanged) {
  Engine::RegisterEngineTypes();
  Harrowmark::RegisterGameTypes();
  TestSupport::TempFolder tmp;
  for (const auto& resource : GameBootstrap::EditableResources())
    tmp.Write(std::string(resource.path) + ".json", Authoring::StandardFileText(resource.path));
  const std::string scene = Authoring::StandardFileText(Authoring::StandardScenePath());
  tmp.Write(Authoring::StandardScenePath() + ".json", scene);
  // The clips the interface names.
  std::filesystem::copy(std::filesystem::path(HARROWMARK_SOURCE_ASSETS) / "Audio", tmp.path / "Audio",
                        std::filesystem::copy_options::recursive);

  // Created before the loading starts, so that the counts at the end cover the reading of the
  // templates and the scene.
  Engine::LogCapture log;
  Engine::Resources resources(tmp.path);
  for (const auto& resource : GameBootstrap::EditableResources()) {
    // Settings files are written above but skipped here, since this loop loads object templates.
    if (resource.kind == GameBootstrap::ResourceKind::Settings) continue;
    SCOPED_TRACE(resource.path);
    const Engine::SceneObject* loaded = resources.LoadTemplate(resource.path);
    ASSERT_NE(loaded, nullptr);
    // The root object carries the part of the path behind the first slash: Prefabs/X must load as
    // X.
    EXPECT_EQ(loaded->Name(), resource.path.substr(resource.path.find('/') + 1));
    EXPECT_EQ(Authoring::TemplateFileText(*loaded), Authoring::StandardFileText(resource.path));
  }
  std::string name;
  std::vector<std::unique_ptr<Engine::SceneObject>> roots;
  ASSERT_TRUE(resources.ReadScene(GameBootstrap::PrototypeSceneName, name, roots));
  EXPECT_EQ(Authoring::SceneFileText(name, roots), scene);
  EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0);
  EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 0);
}

TEST(StandardAssets, EveryFileHasContentAndOnlyTheToolsFilesDo) {
  // Adding a resource to the list or dropping one fails here.
  ASSERT_EQ(GameBootstrap::EditableResources().size(), 12u);
  for (const auto& resource : GameBootstrap::EditableResources())
    EXPECT_FALSE(Authoring::StandardFileText(resource.path).empty()) << resource.path;
  EXPECT_FALSE(Authoring::StandardFileText(Authoring::StandardScenePath()).empty());
  // An unknown path gives an empty text instead of an error, which is why the checks above ask for
  // text that is not empty.
  EXPECT_TRUE(Authoring::StandardFileText("Prefabs/Unknown").empty());
  EXPECT_TRUE(Authoring::StandardFileText("Scenes/Unknown").empty());
}
