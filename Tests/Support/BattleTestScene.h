#pragma once
#include <memory>
#include <string>
#include <vector>

#include "Engine/Runtime/EngineTypes.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"
#include "Scripts/Core/GameManager.h"
#include "Scripts/Data/GameBalanceSettings.h"
#include "Scripts/Data/PhaseSettings.h"
#include "Scripts/Data/WeaponSettings.h"
#include "Scripts/Enemies/EnemyAttackSlot.h"
#include "Scripts/Enemies/EnemyProjectile.h"
#include "Scripts/Enemies/EnemySpawnZone.h"
#include "Scripts/Enemies/EnemyUnit.h"
#include "Scripts/Enemies/PracticeTarget.h"
#include "Scripts/Feedback/CameraShake.h"
#include "Scripts/Feedback/PlaceholderExplosion.h"
#include "Scripts/GameTypes.h"
#include "Scripts/Player/PlayerBase.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/Weapons/WeaponController.h"
#include "Support/TestWorld.h"

namespace TestSupport {

// A battle in code: a sturdy base with a weapon, a bare interface, the four templates as the
// game loads them, routes built per test, and a configured manager through its first frame.
// Quarter-second frames keep game time exact in binary floats.
struct BattleTestScene {
  static constexpr float Step = 0.25f;

  BattleTestScene() {
    // Copies of templates are made by registered type.
    Engine::RegisterEngineTypes();
    Harrowmark::RegisterGameTypes();
    enemyTemplate.AddComponent<Harrowmark::EnemyUnit>();
    enemyProjectileTemplate.AddComponent<Harrowmark::EnemyProjectile>();
    heavyImpactTemplate.AddComponent<Harrowmark::PlaceholderExplosion>();
    practiceTargetTemplate.AddComponent<Harrowmark::PracticeTarget>();

    Engine::Scene& scene = w.GetScene();
    base = &scene.CreateObject("PlayerBase");
    baseHealth = base->AddComponent<Harrowmark::PlayerBase>();
    // Enemies shoot back in every test; the base must outlast the ones that are not about it.
    baseHealth->maximumHealth = 1.0e6f;
    weapon = base->AddComponent<Harrowmark::WeaponController>();
    weapon->Configure(std::make_shared<Harrowmark::WeaponSettings>(), &playerProjectileTemplate, nullptr, nullptr);
    ui = scene.CreateObject("Game Interface").AddComponent<Harrowmark::GameUI>();
    routes = &scene.CreateObject("Enemy Spawn Locations");
    runtime = &scene.CreateObject("[Harrowmark] Game");
    manager = runtime->AddComponent<Harrowmark::GameManager>();
    balance->ApplyStarterDefaults();
  }

  // A phase with the given pacing and mix; rewards and multipliers keep the record defaults.
  static std::shared_ptr<Harrowmark::PhaseSettings> Phase(
      int waves, int starting, int extra, int cap, float spawnDelay,
      std::vector<std::pair<Harrowmark::EnemyUnitType, float>> weights = {{Harrowmark::EnemyUnitType::Soldier, 1.0f}},
      float waveDelay = 1.0f) {
    auto phase = std::make_shared<Harrowmark::PhaseSettings>();
    phase->displayName = "Test Phase";
    phase->wavesInPhase = waves;
    phase->startingEnemiesPerWave = starting;
    phase->extraEnemiesEachWave = extra;
    phase->maximumActiveEnemies = cap;
    phase->secondsBetweenSpawns = spawnDelay;
    phase->secondsBetweenWaves = waveDelay;
    for (auto [type, weight] : weights)
      phase->enemyWeights.push_back(std::make_shared<Harrowmark::EnemySpawnWeight>(Harrowmark::EnemySpawnWeight{type, weight}));
    return phase;
  }

  // A route far from the base with one spawn location and `slots` positions in one chain.
  Harrowmark::EnemySpawnZone* AddRoute(Harrowmark::BattlefieldSide side, std::vector<Harrowmark::EnemyUnitType> types,
                                       Engine::Vec3 spawn, int slots,
                                       Harrowmark::EnemyTravelMode style = Harrowmark::EnemyTravelMode::Ground,
                                       float spacing = 4.0f) {
    Engine::Scene& scene = w.GetScene();
    Engine::SceneObject& route = scene.CreateObject("Route", routes);
    auto* zone = route.AddComponent<Harrowmark::EnemySpawnZone>();
    zone->side = side;
    zone->allowedUnitTypes = std::move(types);
    Engine::SceneObject& location = scene.CreateObject("Spawn", &route);
    location.SetPosition(spawn);
    zone->spawnLocations.emplace_back(&location);
    Harrowmark::EnemyAttackSlot* previous = nullptr;
    for (int i = 0; i < slots; ++i) {
      Engine::SceneObject& object = scene.CreateObject("Slot " + std::to_string(i + 1), &route);
      // Close to the spawn location: units arrive within a frame or two.
      object.SetPosition(spawn + Engine::Vec3{static_cast<float>(i) * 2.0f * spacing, 0.0f, 0.0f});
      auto* slot = object.AddComponent<Harrowmark::EnemyAttackSlot>();
      slot->Configure(style, 1, spacing, {});
      if (previous) previous->nextPositions.emplace_back(slot);
      else zone->attackTreeRoots.emplace_back(slot);
      previous = slot;
    }
    zones.push_back(zone);
    return zone;
  }

  void Configure(bool withPracticeTarget = true) {
    manager->Configure(base, baseHealth, weapon, balance, &enemyTemplate, &enemyProjectileTemplate,
                       &heavyImpactTemplate, withPracticeTarget ? &practiceTargetTemplate : nullptr, zones, ui,
                       shake);
    w.Frames(1, Step);
  }
  // A new game without practice target: the first phase begins 0.65 s later.
  void StartWithoutPractice() {
    Configure(false);
    manager->StartNewGame();
  }
  void Frames(int count) { w.Frames(count, Step); }
  float GameTime() { return static_cast<float>(w.world.GetTime().gameTime); }

  std::vector<Harrowmark::EnemyUnit*> Enemies() {
    std::vector<Harrowmark::EnemyUnit*> enemies;
    w.GetScene().FindComponents(enemies);
    return enemies;
  }
  // Defeats every standing enemy, as the player's shots would.
  void DefeatAll() {
    for (Harrowmark::EnemyUnit* enemy : Enemies()) {
      enemy->TakeDamage(1.0e9f);
      if (!enemy->IsPendingDestroy() && !enemy->IsCrashing()) w.GetScene().Destroy(enemy->Object());
    }
  }

  Engine::SceneObject playerProjectileTemplate{"PlayerProjectile"};
  Engine::SceneObject enemyTemplate{"EnemyUnit"};
  Engine::SceneObject enemyProjectileTemplate{"EnemyProjectile"};
  Engine::SceneObject heavyImpactTemplate{"HeavyImpact"};
  Engine::SceneObject practiceTargetTemplate{"PracticeTarget"};
  std::shared_ptr<Harrowmark::GameBalanceSettings> balance = std::make_shared<Harrowmark::GameBalanceSettings>();
  TestWorld w;
  Engine::SceneObject* base = nullptr;
  Harrowmark::PlayerBase* baseHealth = nullptr;
  Harrowmark::WeaponController* weapon = nullptr;
  Harrowmark::GameUI* ui = nullptr;
  Engine::SceneObject* routes = nullptr;
  std::vector<Harrowmark::EnemySpawnZone*> zones;
  Engine::SceneObject* runtime = nullptr;
  Harrowmark::GameManager* manager = nullptr;
  Harrowmark::CameraShake* shake = nullptr;  // none unless a test adds one
};

}  // namespace TestSupport
