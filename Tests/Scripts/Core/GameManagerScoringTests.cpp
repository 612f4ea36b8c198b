/*
 * Scoring is checked on a running game whose battle script is stopped: score and streaks, rewards
 * for kills and supply carriers, the area blast and the effects of a destruction. The fixture
 * rewrites the starter balance to round numbers, configures the manager, starts a game and then
 * stops its routines, in that order. Tests place enemies by hand and damage them; the enemy
 * reports its defeat to the manager, whose counters are then read. The balance records are shared
 * with the manager, so a test can change a reward between two defeats. Starting a new game starts
 * the script again, so a test that goes on scoring must stop it once more.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Engine/Physics/BoxCollider.h"
#include "Engine/Render/Camera.h"
#include "Engine/Scene/SceneObject.h"
#include "Scripts/Core/GameManager.h"
#include "Scripts/Enemies/EnemyUnit.h"
#include "Scripts/Feedback/CameraShake.h"
#include "Scripts/Feedback/PlaceholderExplosion.h"
#include "Scripts/GameTypes.h"
#include "Scripts/Player/PlayerBase.h"
#include "Scripts/Weapons/Projectile.h"
#include "Scripts/Weapons/WeaponController.h"
#include "Support/TestWorld.h"

using Harrowmark::EnemyUnit;
using Harrowmark::EnemyUnitType;
using Harrowmark::GameManager;

namespace {

// Quarter-second frames keep game time exact in binary floats.
constexpr float Step = 0.25f;

// A game in play without its battle script, and a roster made for scoring: a soldier worth 10
// with 100 health, a tank worth 5 with 400 health, and a supply carrier that pays 30 bullets,
// 20 armour and 10 health.
struct ScoringTest : ::testing::Test {
  ScoringTest() {
    Harrowmark::RegisterGameTypes();
    projectileTemplate.AddComponent<Harrowmark::Projectile>();
    heavyImpactTemplate.AddComponent<Harrowmark::PlaceholderExplosion>();
    Engine::Scene& scene = w.GetScene();
    Engine::SceneObject& base = scene.CreateObject("PlayerBase");
    baseHealth = base.AddComponent<Harrowmark::PlayerBase>();
    weapon = base.AddComponent<Harrowmark::WeaponController>();
    weapon->Configure(std::make_shared<Harrowmark::WeaponSettings>(), &projectileTemplate, nullptr, nullptr);
    Engine::SceneObject& camera = scene.CreateObject("Main Camera");
    camera.SetTag(std::string(Engine::Camera::MainCameraTag));
    camera.AddComponent<Engine::Camera>();
    shake = camera.AddComponent<Harrowmark::CameraShake>();

    // The defaults come first: the lines below only adjust phases and unit records that already
    // exist.
    balance->ApplyStarterDefaults();
    // Between the soldier's 100 health and the tank's 400, so one blast defeats the first and
    // leaves the second standing.
    balance->areaBlastDamage = 150.0f;
    // With a phase factor of 1, a score is the unit's reward times the streak multiplier and
    // nothing else.
    for (const auto& phase : balance->phases) phase->scoreMultiplier = 1.0f;
    Unit(EnemyUnitType::Soldier, "Soldier", 10, 100.0f);
    Unit(EnemyUnitType::Tank, "Tank", 5, 400.0f);
    auto& carrier = Unit(EnemyUnitType::SupplyCarrier, "Supply Carrier", 10, 10.0f);
    // Unit has just set the rewards to zero, so they must be filled in after the call, through the
    // reference it returns.
    carrier.bulletReward = 30;
    carrier.armorReward = 20.0f;
    carrier.healthReward = 10.0f;

    manager = scene.CreateObject("[Harrowmark] Game").AddComponent<GameManager>();
    manager->Configure(&base, baseHealth, weapon, balance, &enemyTemplate, &enemyProjectileTemplate,
                       &heavyImpactTemplate, &practiceTargetTemplate, {}, nullptr, shake);
    w.Frames(1, Step);
    manager->StartNewGame();
    // Scoring only: no practice target, no waves.
    manager->StopAllRoutines();
  }

  // Rewrites the first record of the type in place and returns it. Rewards go back to zero on each
  // call, so nothing carries over from an earlier setup.
  Harrowmark::EnemyUnitSettings& Unit(EnemyUnitType type, const char* name, int score, float health) {
    for (const auto& record : balance->enemyUnits) {
      if (record->unitType != type) continue;
      record->displayName = name;
      record->scoreReward = score;
      record->maximumHealth = health;
      record->bulletReward = 0;
      record->armorReward = 0.0f;
      record->healthReward = 0.0f;
      record->crashesWhenDestroyed = false;
      return *record;
    }
    // A fatal assertion needs a void function, so the failure is only recorded here, and some
    // record must still be returned; the list must not be empty.
    ADD_FAILURE() << name;
    return *balance->enemyUnits.front();
  }

  // An enemy placed by hand and adopted by the manager, as the scene's own enemies are.
  EnemyUnit* Place(EnemyUnitType type) {
    Engine::SceneObject& object = w.GetScene().CreateObject("Enemy");
    object.SetPosition({0, 0, 40});
    object.AddComponent<Engine::BoxCollider>();
    auto* enemy = object.AddComponent<EnemyUnit>();
    // Set before registration, so that the manager already sees the right type when it adopts the
    // enemy.
    enemy->unitType = type;
    manager->RegisterPlacedEnemy(enemy);
    return enemy;
  }
  // One defeat: the enemy reports it itself, once, when its health reaches 0.
  int Defeat(EnemyUnitType type) {
    int before = manager->Score();
    // Far above the 10, 100 and 400 health used here, so one hit is enough. The report arrives
    // within this call, and the score can be read on the next line without running a frame.
    Place(type)->TakeDamage(1.0e6f);
    return manager->Score() - before;
  }

  // The templates and the balance are declared before the world because members are destroyed in
  // reverse: the scene goes first, while what its components were given still exists.
  Engine::SceneObject projectileTemplate{"PlayerProjectile"};
  Engine::SceneObject enemyTemplate{"EnemyUnit"};
  Engine::SceneObject enemyProjectileTemplate{"EnemyProjectile"};
  Engine::SceneObject heavyImpactTemplate{"HeavyImpact"};
  Engine::SceneObject practiceTargetTemplate{"PracticeTarget"};
  std::shared_ptr<Harrowmark::GameBalanceSettings> balance = std::make_shared<Harrowmark::GameBalanceSettings>();
  TestSupport::TestWorld w;
  // Raw pointers to components in the world's scene; they are valid only as long as it keeps those
  // objects.
  Harrowmark::PlayerBase* baseHealth = nullptr;
  Harrowmark::WeaponController* weapon = nullptr;
  Harrowmark::CameraShake* shake = nullptr;
  GameManager* manager = nullptr;
};

}  // namespace

// Score gained by streak length, rewards 10 and 5, from the design's table: the multiplier
// grows by 0.1 up to 1.75, halves go to the even neighbour.
TEST_F(ScoringTest, StreakMultiplierTable) {
  // The ninth defeat would multiply by 1.8 but is held at 1.75: 17.5 goes to the even 18, and the
  // tenth gives the same.
  const int reward10[] = {10, 11, 12, 13, 14, 15, 16, 17, 18, 18};
  for (int streak = 1; streak <= 10; ++streak) {
    EXPECT_EQ(Defeat(EnemyUnitType::Soldier), reward10[streak - 1]) << streak;
    EXPECT_EQ(manager->DefeatStreak(), streak);
  }
  EXPECT_EQ(manager->Kills(), 10);

  // A new game also ends the streak; otherwise the first tank would score at the capped multiplier
  // instead of 5.
  manager->StartNewGame();
  manager->StopAllRoutines();
  EXPECT_EQ(manager->Score(), 0);
  // Here the halves fall both ways: 5.5 goes up to 6 and 6.5 down to 6, 7.5 up to 8 and 8.5 down
  // to 8. The cap gives 8.75, so 9.
  const int reward5[] = {5, 6, 6, 6, 7, 8, 8, 8, 9, 9};
  for (int streak = 1; streak <= 10; ++streak) EXPECT_EQ(Defeat(EnemyUnitType::Tank), reward5[streak - 1]) << streak;
}

TEST_F(ScoringTest, TheStreakWindowIsFiveSecondsInclusive) {
  Defeat(EnemyUnitType::Soldier);
  // Twenty steps of 0.25 s add up to exactly 5 with no rounding error, so this tests the limit
  // itself.
  w.Frames(20, Step);  // 5.0 s
  Defeat(EnemyUnitType::Soldier);
  EXPECT_EQ(manager->DefeatStreak(), 2);
  w.Frames(20, Step);
  // The window runs from the latest defeat, so 5.1 s after the second one the streak is lost and
  // the next soldier scores a plain 10.
  w.Frames(1, 0.1f);  // 5.1 s
  EXPECT_EQ(Defeat(EnemyUnitType::Soldier), 10);
  EXPECT_EQ(manager->DefeatStreak(), 1);
}

TEST_F(ScoringTest, EveryFifthKillPaysBulletsAndEveryTenthABlastCharge) {
  // Rewards are measured against the starting reserve, which comes from the weapon's default
  // settings.
  const int reserve = weapon->ReserveBullets();
  for (int i = 0; i < 4; ++i) Defeat(EnemyUnitType::Soldier);
  EXPECT_EQ(weapon->ReserveBullets(), reserve);
  Defeat(EnemyUnitType::Soldier);
  EXPECT_EQ(weapon->ReserveBullets(), reserve + 25);
  // A game starts with one charge, so the fifth kill has added none; the tenth pays both the
  // bullets and the second charge.
  EXPECT_EQ(manager->AreaBlastCharges(), 1);
  for (int i = 0; i < 5; ++i) Defeat(EnemyUnitType::Soldier);
  EXPECT_EQ(weapon->ReserveBullets(), reserve + 50);
  EXPECT_EQ(manager->AreaBlastCharges(), 2);
}

TEST_F(ScoringTest, ASupplyCarrierPaysBulletsArmourAndHealth) {
  // The damage also makes room for the repair: at full armour and health the rewards could not
  // show.
  baseHealth->TakeDamage(150.0f);  // armour 0, health 50
  const int reserve = weapon->ReserveBullets();
  Defeat(EnemyUnitType::SupplyCarrier);
  EXPECT_EQ(weapon->ReserveBullets(), reserve + 30);
  EXPECT_FLOAT_EQ(baseHealth->CurrentArmor(), 20.0f);
  EXPECT_FLOAT_EQ(baseHealth->CurrentHealth(), 60.0f);
  // A type without rewards pays nothing.
  Defeat(EnemyUnitType::Soldier);
  EXPECT_EQ(weapon->ReserveBullets(), reserve + 30);
  EXPECT_FLOAT_EQ(baseHealth->CurrentArmor(), 20.0f);
}

// Any one reward above zero is enough for the carrier to pay what it carries.
TEST_F(ScoringTest, ASupplyCarrierWithSomeRewardsAtZeroStillPaysTheOthers) {
  struct Case {
    int bullets;
    float armour, health;
  };
  baseHealth->TakeDamage(150.0f);  // armour 0, health 50
  // Four cases stay below the fifth kill. One more in this loop would also collect its 25 bullets
  // and upset the exact count.
  for (Case c : {Case{30, 0.0f, 0.0f}, Case{0, 20.0f, 0.0f}, Case{0, 0.0f, 10.0f}, Case{25, 0.0f, 5.0f}}) {
    auto& carrier = Unit(EnemyUnitType::SupplyCarrier, "Supply Carrier", 10, 10.0f);
    carrier.bulletReward = c.bullets;
    carrier.armorReward = c.armour;
    carrier.healthReward = c.health;
    // Read again for each case, since rewards pile up: health goes 50, 60, 65 and armour stays at
    // 20 after the second case.
    const int reserve = weapon->ReserveBullets();
    const float armour = baseHealth->CurrentArmor();
    const float health = baseHealth->CurrentHealth();
    Defeat(EnemyUnitType::SupplyCarrier);
    EXPECT_EQ(weapon->ReserveBullets(), reserve + c.bullets) << c.bullets << ", " << c.armour << ", " << c.health;
    EXPECT_FLOAT_EQ(baseHealth->CurrentArmor(), armour + c.armour) << c.bullets << ", " << c.armour << ", " << c.health;
    EXPECT_FLOAT_EQ(baseHealth->CurrentHealth(), health + c.health) << c.bullets << ", " << c.armour << ", " << c.health;
  }
}

TEST_F(ScoringTest, ReportsAreCountedOnceAndOnlyWhilePlaying) {
  EnemyUnit* enemy = Place(EnemyUnitType::Soldier);
  // The reports are made by hand, without damage, so that the same enemy can be reported twice;
  // the repeat and the null must both be ignored.
  manager->RegisterEnemyDefeated(enemy);
  manager->RegisterEnemyDefeated(enemy);
  manager->RegisterEnemyDefeated(nullptr);
  EXPECT_EQ(manager->Kills(), 1);
  EXPECT_EQ(manager->Score(), 10);

  // An escape drops the enemy: no kill, no score, and the streak goes on past it.
  Defeat(EnemyUnitType::Soldier);
  EnemyUnit* leaving = Place(EnemyUnitType::Soldier);
  manager->RegisterEnemyEscaped(leaving);
  EXPECT_EQ(manager->EnemiesRemaining(), 0);
  // Once escaped, the enemy is no longer the manager's, so a late defeat report for it leaves the
  // kills at 2.
  manager->RegisterEnemyDefeated(leaving);
  EXPECT_EQ(manager->Kills(), 2);
  // Third in the streak: the direct report was the first and the soldier before the escape the
  // second, so 10 times 1.2 gives 12.
  EXPECT_EQ(Defeat(EnemyUnitType::Soldier), 12);

  // After the game is over a defeat removes the enemy and counts nothing.
  EnemyUnit* late = Place(EnemyUnitType::Soldier);
  baseHealth->TakeDamage(1.0e6f);
  ASSERT_EQ(manager->State(), Harrowmark::GameState::GameOver);
  manager->RegisterEnemyDefeated(late);
  // The three kills are those made in play; the late one only leaves the count of remaining
  // enemies.
  EXPECT_EQ(manager->Kills(), 3);
  EXPECT_EQ(manager->EnemiesRemaining(), 0);
}

// Area blast damage 150 against health 100 and 400.
TEST_F(ScoringTest, TheAreaBlastDamagesEveryActiveEnemyOnce) {
  EnemyUnit* soldier = Place(EnemyUnitType::Soldier);
  EnemyUnit* tank = Place(EnemyUnitType::Tank);
  ASSERT_EQ(manager->AreaBlastCharges(), 1);
  manager->UseAreaBlast();
  EXPECT_EQ(manager->AreaBlastCharges(), 0);
  EXPECT_TRUE(soldier->IsDefeated());
  // 400 less one blast of 150; a second hit from the same blast would leave 100.
  EXPECT_FLOAT_EQ(tank->CurrentHealth(), 250.0f);
  EXPECT_EQ(manager->Kills(), 1);
  EXPECT_EQ(manager->Score(), 10);
  EXPECT_EQ(manager->EnemiesRemaining(), 1);
  EXPECT_GE(shake->CurrentStrength(), 0.42f);
  // The small margin allows for 0.3 not being exact in a float.
  EXPECT_GE(shake->RemainingTime(), 0.3f - 1e-6f);
  // Without charges it does nothing.
  manager->UseAreaBlast();
  EXPECT_FLOAT_EQ(tank->CurrentHealth(), 250.0f);
}

TEST_F(ScoringTest, AnAreaBlastOnAnEmptyFieldStillUsesAChargeAndShakes) {
  manager->UseAreaBlast();
  EXPECT_EQ(manager->AreaBlastCharges(), 0);
  EXPECT_GE(shake->CurrentStrength(), 0.42f);
  // Outside Playing nothing happens.
  manager->StartNewGame();
  manager->PauseGame();
  manager->UseAreaBlast();
  EXPECT_EQ(manager->AreaBlastCharges(), 1);
}

TEST_F(ScoringTest, DestructionPlaysTheExplosionAndTheShakeTheSettingsAskFor) {
  Harrowmark::EnemyUnitSettings settings;
  settings.unitColour = {0.2f, 0.4f, 0.6f, 1.0f};
  settings.defeatExplosionSize = 3.0f;
  settings.defeatCameraShakeStrength = 0.5f;
  settings.defeatCameraShakeDuration = 0.4f;
  manager->PlayEnemyDestruction({4, 0, 9}, &settings);
  auto* explosion = w.GetScene().FindComponent<Harrowmark::PlaceholderExplosion>();
  ASSERT_NE(explosion, nullptr);
  EXPECT_EQ(explosion->Object().Position(), (Engine::Vec3{4, 0, 9}));
  EXPECT_EQ(explosion->TargetScale(), (Engine::Vec3{3, 3, 3}));
  EXPECT_FLOAT_EQ(shake->CurrentStrength(), 0.5f);
  // No settings: nothing at all.
  w.GetScene().Destroy(explosion->Object());
  w.Frames(1, Step);
  manager->PlayEnemyDestruction({}, nullptr);
  EXPECT_EQ(w.GetScene().FindComponent<Harrowmark::PlaceholderExplosion>(), nullptr);
}
