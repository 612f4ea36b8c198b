#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "Engine/Core/Log.h"
#include "Engine/Platform/MemoryPreferenceStorage.h"
#include "Engine/Runtime/GameHost.h"
#include "Engine/Runtime/World.h"
#include "Engine/Scene/Scene.h"
#include "Scripts/Core/GameBootstrap.h"
#include "Scripts/Core/GameManager.h"
#include "Scripts/Weapons/WeaponController.h"
#include "Support/TestWorld.h"
#include "Scripts/Input/Autoplayer.h"

// The shipped game with a balance file that is well formed but hostile, played by the autoplayer
// for two minutes: each gets the documented clamp (with a warning naming the field) or plays on
// with what it holds (until the base falls, where the data says it must), and none crashes,
// hangs, leaves a position that is not finite or logs an error. The sanitizer build runs it too,
// so a division by zero or an overflow is a failure.
namespace {

using Json = nlohmann::json;
using Harrowmark::GameState;

constexpr float Frame = 1.0f / 30.0f;
constexpr int Frames = 120 * 30;

bool Finite(Engine::Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool AllFinite(const Engine::SceneObject& object) {
  if (!Finite(object.Position())) return false;
  for (std::size_t i = 0; i < object.ChildCount(); ++i)
    if (!AllFinite(*object.Child(i))) return false;
  return true;
}

struct Outcome {
  bool assembled = false;
  GameState state = GameState::MainMenu;
  int phase = 0;
  int kills = 0;
  int score = 0;
  int reserveBullets = 0;
  int areaBlastCharges = 0;
  bool finite = true;
  double slowestFrameSeconds = 0.0;
  std::string warnings;
  std::string errors;
};

// Copies the shipped assets, lets `edit` change the balance file, and plays.
Outcome Play(const std::function<void(Json&)>& edit) {
  TestSupport::TempFolder folder;
  const std::filesystem::path assets = folder.path / "Assets";
  std::filesystem::copy(HARROWMARK_SOURCE_ASSETS, assets, std::filesystem::copy_options::recursive);
  const std::filesystem::path file = assets / "Settings/GameBalanceSettings.json";
  Json balance = Json::parse(std::ifstream(file));
  edit(balance);
  std::ofstream(file, std::ios::trunc) << balance.dump(2);

  Outcome outcome;
  Engine::LogCapture log;
  {
    const Engine::ApplicationInfo app = Harrowmark::GameApplication();
    const auto owned = Engine::MakeWorld(
        app, {.assets = assets, .preferenceStorage = std::make_unique<Engine::MemoryPreferenceStorage>(), .seed = 5});
    Engine::World& world = *owned;
    std::string error;
    outcome.assembled = Engine::StartGame(world, app, Harrowmark::InstallGame, {}, error);
    auto* manager = world.GetScene().FindComponent<Harrowmark::GameManager>();
    outcome.assembled = outcome.assembled && manager;
    Harrowmark::Autoplayer player;
    for (int i = 0; outcome.assembled && i < Frames && player.BeforeFrame(world); ++i) {
      const auto start = std::chrono::steady_clock::now();
      world.Tick(Frame);
      outcome.slowestFrameSeconds = std::max(
          outcome.slowestFrameSeconds, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    for (const auto& root : world.GetScene().Roots()) outcome.finite = outcome.finite && AllFinite(*root);
    if (manager) {
      outcome.state = manager->State();
      outcome.phase = manager->CurrentPhase();
      outcome.kills = manager->Kills();
      outcome.score = manager->Score();
      outcome.areaBlastCharges = manager->AreaBlastCharges();
    }
    if (auto* weapon = world.GetScene().FindComponent<Harrowmark::WeaponController>())
      outcome.reserveBullets = weapon->ReserveBullets();
  }
  for (const Engine::LogEntry& e : log.Entries()) {
    if (e.level == Engine::LogLevel::Warning) outcome.warnings += e.message + "\n";
    if (e.level == Engine::LogLevel::Error) outcome.errors += e.message + "\n";
  }
  return outcome;
}

Json& Unit(Json& balance, const char* type) {
  for (Json& unit : balance["enemyUnits"])
    if (unit["unitType"] == type) return unit;
  throw std::runtime_error(std::string("no unit ") + type);
}

void EveryPhase(Json& balance, const std::function<void(Json&)>& edit) {
  for (Json& phase : balance["phases"]) edit(phase);
}

TEST(HostileBalance, EveryCaseClampsOrPlaysOnWithoutAFault) {
  struct Case {
    const char* name;
    std::function<void(Json&)> edit;
    const char* warning;  // part of a warning the load must give; "" for none
    bool kills;           // whether the autoplayer must still defeat enemies
    bool saturates = false;  // score, bullets and blasts run up to the largest count and stay
    bool over = false;       // the base must fall
  };
  const Case cases[] = {
      {"a roster of one", [](Json& b) { b["enemyUnits"] = Json::array({Unit(b, "Soldier")}); }, "", true},
      {"an empty roster",
       [](Json& b) { b["enemyUnits"] = Json::array(); }, "No battlefield route is available for", false},
      {"no phases at all", [](Json& b) { b["phases"] = Json::array(); }, "", false},
      {"phases of zero waves and no enemies per wave",
       [](Json& b) {
         EveryPhase(b, [](Json& p) {
           p["wavesInPhase"] = 0;
           p["startingEnemiesPerWave"] = 0;
         });
       },
       "'phases[0].wavesInPhase': 0 is below the minimum 1", true},
      {"negative counts and rewards",
       [](Json& b) {
         EveryPhase(b, [](Json& p) {
           p["startingEnemiesPerWave"] = -5;
           p["extraEnemiesEachWave"] = -3;
           p["bulletReward"] = -100;
           p["areaBlastCharges"] = -2;
         });
         Unit(b, "Soldier")["bulletReward"] = -50;
       },
       "'phases[0].startingEnemiesPerWave': -5 is below the minimum 1", true},
      {"zero durations and speeds",
       [](Json& b) {
         EveryPhase(b, [](Json& p) {
           p["secondsBetweenSpawns"] = 0;
           p["secondsBetweenWaves"] = 0;
           p["enemySpeedMultiplier"] = 0;
         });
         for (Json& u : b["enemyUnits"]) {
           u["movementSpeed"] = 0;
           u["secondsBetweenShots"] = 0;
           u["projectileSpeed"] = 0;
           u["projectileLifetime"] = 0;
         }
       },
       "movementSpeed': 0 is below the minimum 0.1", false},
      {"empty and all-zero enemy mixes",
       [](Json& b) {
         b["phases"][0]["enemyWeights"] = Json::array();
         for (std::size_t i = 1; i < b["phases"].size(); ++i)
           for (Json& w : b["phases"][i]["enemyWeights"]) w["weight"] = 0;
       },
       "", true},
      {"a cap far past the field's", [](Json& b) { EveryPhase(b, [](Json& p) { p["maximumActiveEnemies"] = 100000; }); },
       "'phases[0].maximumActiveEnemies': 100000 is above the maximum 40", true},
      {"health past any weapon, the fastest enemies and the steepest endless growth",
       [](Json& b) {
         for (Json& u : b["enemyUnits"]) u["maximumHealth"] = 3.0e38;
         EveryPhase(b, [](Json& p) {
           p["enemyHealthMultiplier"] = 3.0e38;
           p["enemySpeedMultiplier"] = 1.0e6;
         });
         b["endlessDifficultyPerPhase"] = 0.5;
       },
       "", false},
      {"damage past any base from enemies no weapon stops",
       [](Json& b) {
         for (Json& u : b["enemyUnits"]) {
           u["attackDamage"] = 3.0e38;
           u["maximumHealth"] = 3.0e38;
         }
         EveryPhase(b, [](Json& p) { p["enemyDamageMultiplier"] = 3.0e38; });
       },
       "", false, false, true},
      {"huge rewards on easy enemies",
       [](Json& b) {
         for (Json& u : b["enemyUnits"]) {
           u["maximumHealth"] = 1;
           u["scoreReward"] = 2147483647;
           u["bulletReward"] = 2147483647;
           u["armorReward"] = 3.0e38;
           u["healthReward"] = 3.0e38;
         }
         EveryPhase(b, [](Json& p) {
           p["scoreMultiplier"] = 3.0e38;
           p["bulletReward"] = 2147483647;
           p["areaBlastCharges"] = 2147483647;
           p["healthRestore"] = 3.0e38;
         });
       },
       "", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = Play(c.edit);
    ASSERT_TRUE(outcome.assembled) << outcome.errors;
    EXPECT_EQ(outcome.errors, "");
    if (*c.warning) {
      EXPECT_NE(outcome.warnings.find(c.warning), std::string::npos) << outcome.warnings;
    }
    if (c.over) {
      EXPECT_EQ(outcome.state, GameState::GameOver) << static_cast<int>(outcome.state);
    } else {
      // Still in play, or lost to the enemies as any game may be; never back in a menu.
      EXPECT_TRUE(outcome.state == GameState::Playing || outcome.state == GameState::GameOver)
          << static_cast<int>(outcome.state);
    }
    EXPECT_GE(outcome.phase, 1);
    // Counters never wrap round: rewards past the largest count stop there.
    EXPECT_GE(outcome.score, 0);
    EXPECT_GE(outcome.kills, 0);
    EXPECT_GE(outcome.reserveBullets, 0);
    EXPECT_GE(outcome.areaBlastCharges, 0);
    if (c.saturates) {
      EXPECT_EQ(outcome.score, INT_MAX);
      // Stopped at the largest count; the reloads since the last reward may have taken a few
      // magazines out of it again.
      EXPECT_GE(outcome.reserveBullets, INT_MAX - 1000);
      EXPECT_EQ(outcome.areaBlastCharges, INT_MAX);
    }
    if (c.kills) {
      EXPECT_GT(outcome.kills, 0);
    }
    EXPECT_TRUE(outcome.finite);
    // A frame that takes a second is a hang in the making (the sanitizer build's frames are
    // a few milliseconds).
    EXPECT_LT(outcome.slowestFrameSeconds, 1.0);
  }
}

}  // namespace
