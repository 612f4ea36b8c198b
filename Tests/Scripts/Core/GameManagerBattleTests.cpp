#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

#include "Engine/Render/Camera.h"
#include "Scripts/Core/GameManager.h"
#include "Support/VectorExpect.h"
#include "Support/BattleTestScene.h"

using Harrowmark::BattlefieldSide;
using Harrowmark::EnemyUnitType;
using Harrowmark::GameState;

namespace {

struct GameManagerBattleTest : ::testing::Test, TestSupport::BattleTestScene {
  GameManagerBattleTest() {
    AddRoute(BattlefieldSide::Road, {EnemyUnitType::Soldier, EnemyUnitType::Tank}, {60.0f, 0.0f, 0.0f}, 40);
  }
  Harrowmark::PracticeTarget* StandingTarget() {
    return w.GetScene().FindComponent<Harrowmark::PracticeTarget>();
  }
  // Marks an enemy seen for the first time; objects are tagged, since a new enemy may take a
  // defeated one's address.
  static bool FirstSight(Harrowmark::EnemyUnit* enemy) {
    if (enemy->Object().CompareTag("Seen")) return false;
    enemy->Object().SetTag("Seen");
    return true;
  }
  // Every enemy seen so far, by the wave that was running when it appeared.
  void Watch(int frames, bool defeatAtOnce) {
    for (int i = 0; i < frames; ++i) {
      Frames(1);
      for (Harrowmark::EnemyUnit* enemy : Enemies())
        if (FirstSight(enemy)) {
          ++seen;
          spawnsByWave[manager->CurrentWave()]++;
          spawnTimes.push_back(GameTime());
        }
      if (defeatAtOnce) DefeatAll();
    }
  }

  std::size_t seen = 0;
  std::map<int, int> spawnsByWave;
  std::vector<float> spawnTimes;
};

}  // namespace

TEST_F(GameManagerBattleTest, PracticeTargetOpensTheBattleAfterTheLeadIn) {
  balance->phases = {Phase(1, 1, 0, 10, 0.5f)};
  Configure();
  manager->StartNewGame();
  Harrowmark::PracticeTarget* target = StandingTarget();
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(target->Object().Name(), "Practice Target");
  EXPECT_EQ(manager->EnemiesRemaining(), 1);

  // While it stands, nothing comes.
  Frames(20);
  EXPECT_TRUE(Enemies().empty());
  target->TakeDamage(5.0f);
  const float down = GameTime();
  EXPECT_EQ(manager->EnemiesRemaining(), 0);
  // Noticed on the next frame, then 0.65 s of game time: the first attempt follows at once.
  float firstSpawn = -1.0f;
  for (int i = 0; i < 12 && firstSpawn < 0.0f; ++i) {
    Frames(1);
    if (!Enemies().empty()) firstSpawn = GameTime();
  }
  ASSERT_GT(firstSpawn, 0.0f);
  EXPECT_GE(firstSpawn - down, 0.65f);
  EXPECT_LE(firstSpawn - down, 0.65f + 2.0f * Step);
}

TEST_F(GameManagerBattleTest, PracticeTargetStandsInFrontOfTheCameraOrElseOfTheBase) {
  // No main camera: 20 m along the base's forward axis and 3 m up.
  base->SetPosition({2.0f, 0.0f, 1.0f});
  base->SetEulerAngles({0.0f, 90.0f, 0.0f});
  Configure();
  manager->StartNewGame();
  ASSERT_NE(StandingTarget(), nullptr);
  TestSupport::ExpectNear(StandingTarget()->Object().Position(), {22.0f, 3.0f, 1.0f}, 1e-4f);

  // With one: 22 m along the ray through the view's centre, which starts on the near plane,
  // facing the camera.
  Engine::SceneObject& eye = w.GetScene().CreateObject("Main Camera");
  eye.SetTag(std::string(Engine::Camera::MainCameraTag));
  eye.AddComponent<Engine::Camera>()->SetNearClipPlane(0.5f);
  eye.SetPosition({0.0f, 4.0f, -2.0f});
  manager->StartNewGame();
  Frames(1);
  Harrowmark::PracticeTarget* placed = StandingTarget();
  ASSERT_NE(placed, nullptr);
  TestSupport::ExpectNear(placed->Object().Position(), {0.0f, 4.0f, 20.5f}, 1e-3f);
  TestSupport::ExpectNear(placed->Object().Forward(), {0.0f, 0.0f, -1.0f}, 1e-4f);
}

TEST_F(GameManagerBattleTest, WavesGrowByTheExtraEnemiesAndNeverFallBelowOne) {
  // Starting 3 and extra 2: 3, 5 and 7; with both 0 every wave still has one.
  balance->phases = {Phase(3, 3, 2, 40, 0.25f), Phase(2, 0, 0, 40, 0.25f)};
  StartWithoutPractice();
  Watch(400, true);
  EXPECT_EQ(spawnsByWave[1], 3);
  EXPECT_EQ(spawnsByWave[2], 5);
  EXPECT_EQ(spawnsByWave[3], 7);
  EXPECT_EQ(spawnsByWave[4], 1);
  EXPECT_EQ(spawnsByWave[5], 1);
  // The first phase's three waves were waves 1 to 3; the second phase went on from 4.
  EXPECT_GE(manager->CurrentPhase(), 3);
}

TEST_F(GameManagerBattleTest, SpawnAttemptsComeEverySpawnDelayAndWaitAtTheCap) {
  balance->phases = {Phase(1, 3, 0, 1, 1.0f)};
  StartWithoutPractice();
  Watch(8, false);
  // One enemy at once; at the cap of 1 the other two wait, queued.
  ASSERT_EQ(seen, 1u);
  EXPECT_EQ(manager->EnemiesRemaining(), 3);
  Watch(8, false);
  EXPECT_EQ(seen, 1u);

  // The second comes at the next attempt after the first is gone, not before.
  const float cleared = GameTime();
  DefeatAll();
  Watch(8, false);
  ASSERT_EQ(seen, 2u);
  EXPECT_GT(spawnTimes[1], cleared);
  EXPECT_LE(spawnTimes[1] - cleared, 1.0f + Step);
  EXPECT_EQ(manager->EnemiesRemaining(), 2);
}

// An enemy whose object goes without a defeat or escape report (removed by the scene, say)
// must neither hold its place under the cap nor keep its wave open.
TEST_F(GameManagerBattleTest, AnEnemyDestroyedWithoutAReportNeitherHoldsTheCapNorTheWave) {
  balance->phases = {Phase(1, 2, 0, 1, 0.5f), Phase(1, 1, 0, 10, 0.5f)};
  StartWithoutPractice();
  Watch(8, false);
  ASSERT_EQ(seen, 1u);
  w.GetScene().Destroy(Enemies().front()->Object());
  Watch(4, false);
  ASSERT_EQ(seen, 2u) << "the next one comes at the next attempt";
  EXPECT_EQ(manager->CurrentWave(), 1);
  w.GetScene().Destroy(Enemies().front()->Object());
  Watch(2, false);
  EXPECT_EQ(manager->CurrentWave(), 2) << "the wave is over";
  // After the second between waves, the next phase's wave comes.
  Watch(8, false);
  EXPECT_EQ(manager->CurrentPhase(), 2);
  EXPECT_EQ(spawnsByWave[2], 1);
  EXPECT_EQ(manager->Kills(), 0) << "nothing was reported";
}

TEST_F(GameManagerBattleTest, SpawnsAreSpacedBySecondsBetweenSpawns) {
  balance->phases = {Phase(1, 4, 0, 40, 1.5f)};
  StartWithoutPractice();
  Watch(40, false);
  ASSERT_EQ(spawnTimes.size(), 4u);
  for (std::size_t i = 1; i < spawnTimes.size(); ++i) EXPECT_NEAR(spawnTimes[i] - spawnTimes[i - 1], 1.5f, Step);
}

TEST_F(GameManagerBattleTest, PhaseRewardComesAfterThePauseThatFollowsTheLastWave) {
  auto first = Phase(1, 1, 0, 10, 0.25f, {{EnemyUnitType::Soldier, 1.0f}}, 3.0f);
  first->healthRestore = 0.0f;
  first->armorRestore = 30.0f;
  first->bulletReward = 150;
  first->areaBlastCharges = 2;
  balance->phases = {first, Phase(5, 1, 0, 10, 0.25f)};
  StartWithoutPractice();
  baseHealth->TakeDamage(60.0f);  // armour 100 -> 40
  const int reserve = weapon->ReserveBullets();

  Watch(6, false);
  ASSERT_EQ(seen, 1u);
  Frames(2);
  DefeatAll();
  // Cleared: the wave counts at once, the reward only after the 3 s between waves.
  Watch(2, false);
  EXPECT_EQ(manager->CurrentWave(), 2);
  EXPECT_EQ(manager->CurrentPhase(), 1);
  Watch(8, false);
  EXPECT_EQ(manager->AreaBlastCharges(), 1);
  EXPECT_FLOAT_EQ(baseHealth->CurrentArmor(), 40.0f);
  Watch(8, false);
  EXPECT_EQ(manager->CurrentPhase(), 2);
  EXPECT_EQ(manager->AreaBlastCharges(), 3);
  EXPECT_FLOAT_EQ(baseHealth->CurrentArmor(), 70.0f);
  EXPECT_EQ(weapon->ReserveBullets(), reserve + 150);
  // The next phase began in the frame of the reward: its first wave is under way.
  EXPECT_EQ(spawnsByWave[2], 1);
}

TEST_F(GameManagerBattleTest, EndlessPhasesRepeatTheLastWithGrowingHealthAndDamageOnly) {
  balance->endlessDifficultyPerPhase = 0.1f;
  auto only = Phase(1, 1, 0, 10, 0.25f);
  only->displayName = "Last Stand";
  balance->phases = {only};
  StartWithoutPractice();
  struct Seen {
    std::string name;
    float health, damage, speed;
    int score;
  };
  std::map<int, Seen> byPhase;
  for (int i = 0; i < 200 && byPhase.size() < 4; ++i) {
    Frames(1);
    for (Harrowmark::EnemyUnit* enemy : Enemies())
      if (FirstSight(enemy))
        byPhase[manager->CurrentPhase()] = {enemy->Object().Name(), enemy->MaximumHealth(), enemy->AttackDamage(),
                                            enemy->MovementSpeed(), enemy->ScoreReward()};
    DefeatAll();
  }
  ASSERT_EQ(byPhase.size(), 4u);
  EXPECT_EQ(manager->CurrentPhaseSettings(), only);
  const Harrowmark::EnemyUnitSettings& soldier = *balance->GetEnemySettings(EnemyUnitType::Soldier);
  for (const auto& [phase, enemy] : byPhase) {
    SCOPED_TRACE(phase);
    // One authored phase: phase p is endless step p - 1.
    const float endless = 1.0f + 0.1f * static_cast<float>(phase - 1);
    EXPECT_EQ(enemy.name, "Soldier - Road - Phase " + std::to_string(phase));
    EXPECT_FLOAT_EQ(enemy.health, endless * soldier.maximumHealth);
    EXPECT_FLOAT_EQ(enemy.damage, endless * soldier.attackDamage);
    EXPECT_FLOAT_EQ(enemy.speed, soldier.movementSpeed);
    EXPECT_EQ(enemy.score, soldier.scoreReward);
  }
}

TEST_F(GameManagerBattleTest, PauseHoldsTheScriptWhereItStandsAndResumeContinuesIt) {
  balance->phases = {Phase(2, 1, 0, 10, 0.25f, {{EnemyUnitType::Soldier, 1.0f}}, 2.0f)};
  Configure();
  manager->StartNewGame();
  // Paused with the practice target standing: shooting it later still starts the battle.
  manager->PauseGame();
  Frames(20);
  manager->ResumeGame();
  ASSERT_NE(StandingTarget(), nullptr);
  StandingTarget()->TakeDamage(1.0f);
  Watch(6, false);
  ASSERT_EQ(seen, 1u);

  // Paused between waves: the 2 s wait does not run down while the time scale is 0.
  DefeatAll();
  Watch(2, false);
  ASSERT_EQ(manager->CurrentWave(), 2);
  manager->PauseGame();
  Watch(40, false);
  EXPECT_EQ(seen, 1u);
  EXPECT_EQ(manager->CurrentWave(), 2);
  manager->ResumeGame();
  Watch(10, false);
  EXPECT_EQ(seen, 2u);
}

TEST_F(GameManagerBattleTest, PhasesWithoutWavesAreRewardedAndSkippedOneFrameApart) {
  // The last authored phase has no waves: the endless phases repeat it. Each one is rewarded
  // and skipped, one per frame, so the frame loop goes on (it used to spin within one frame).
  auto empty = Phase(0, 1, 0, 10, 0.25f);
  empty->areaBlastCharges = 1;
  balance->phases = {empty};
  StartWithoutPractice();
  Frames(3);  // the 0.65 s lead-in
  const int phase = manager->CurrentPhase();
  const int charges = manager->AreaBlastCharges();
  ASSERT_GT(phase, 1);
  for (int i = 1; i <= 5; ++i) {
    Frames(1);
    EXPECT_EQ(manager->CurrentPhase(), phase + i);
    EXPECT_EQ(manager->AreaBlastCharges(), charges + i);
  }
  EXPECT_TRUE(Enemies().empty());
  EXPECT_EQ(manager->CurrentWave(), 1);
}

TEST_F(GameManagerBattleTest, WithoutPhasesTheGamePlaysOnEmpty) {
  balance->phases.clear();
  StartWithoutPractice();
  Frames(20);
  EXPECT_EQ(manager->State(), GameState::Playing);
  EXPECT_TRUE(Enemies().empty());
  EXPECT_EQ(manager->EnemiesRemaining(), 0);
}

TEST_F(GameManagerBattleTest, AfterTheBaseIsLostTheEnemiesStayCountedAndTheScriptNeverResumes) {
  balance->phases = {Phase(1, 6, 0, 3, 0.25f)};
  StartWithoutPractice();
  Watch(12, false);
  ASSERT_EQ(seen, 3u);
  baseHealth->TakeDamage(1.0e7f);
  ASSERT_EQ(manager->State(), GameState::GameOver);
  // Three stand, none is queued any more.
  EXPECT_EQ(manager->EnemiesRemaining(), 3);
  DefeatAll();
  Watch(40, false);
  EXPECT_EQ(seen, 3u);
  EXPECT_EQ(manager->EnemiesRemaining(), 0);
}
