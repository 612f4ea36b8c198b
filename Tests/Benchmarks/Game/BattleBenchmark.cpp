#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "Engine/Platform/MemoryPreferenceStorage.h"
#include "Engine/Runtime/EngineTypes.h"
#include "Engine/Runtime/World.h"
#include "Scripts/Core/GameBootstrap.h"
#include "Scripts/Core/GameManager.h"
#include "Scripts/Data/GameBalanceSettings.h"
#include "Scripts/Data/WeaponSettings.h"
#include "Scripts/Enemies/EnemyProjectile.h"
#include "Scripts/Enemies/EnemySpawnZone.h"
#include "Scripts/Enemies/EnemyTypeTemplates.h"
#include "Scripts/Enemies/EnemyUnit.h"
#include "Scripts/Feedback/PlaceholderExplosion.h"
#include "Scripts/GameTypes.h"
#include "Scripts/Player/PlayerBase.h"
#include "Scripts/Weapons/WeaponController.h"
#include "Support/AllocationCounter.h"

// The battle at the starter content's fullest: phase 4 ("All Sides") with its cap of 20 enemies
// on the shipped battlefield, routes and templates, every enemy at its position and firing.
namespace {

using namespace Harrowmark;
using Bootstrap = GameBootstrap;

constexpr float Frame = 1.0f / 60.0f;

// The shipped scene and templates around a manager configured as the game does it, with the
// starter balance reshaped: the first three phases have no waves, and phase 4 keeps its cap
// and mix but has waves too long to end, so the field stays full.
struct Battle {
  // `cap`: phase 4's cap on enemies, 20 as shipped.
  explicit Battle(int cap = 20) : world(Options()) {
    Engine::RegisterEngineTypes();
    RegisterGameTypes();
    world.StartWithScene(std::string(Bootstrap::PrototypeSceneName));
    world.LoadScene(Bootstrap::PrototypeSceneName);
    world.Tick(Frame);

    Engine::Scene& scene = world.GetScene();
    Engine::SceneObject* baseObject = scene.Find(Bootstrap::PlayerBaseName);
    auto* baseHealth = baseObject->GetComponent<PlayerBase>();
    if (!baseHealth) baseHealth = baseObject->AddComponent<PlayerBase>();
    // Nobody shoots back here; the base must stand for as long as the measurement runs.
    baseHealth->maximumHealth = 1.0e9f;
    auto* weapon = baseObject->GetComponent<WeaponController>();
    Engine::Resources& resources = world.GetResources();
    weapon->Configure(resources.Load<WeaponSettings>(Bootstrap::WeaponSettingsPath),
                      resources.LoadTemplate(Bootstrap::PlayerProjectilePath),
                      resources.LoadTemplate(Bootstrap::MuzzleFlashPath), nullptr);

    auto reshaped = std::make_shared<GameBalanceSettings>();
    reshaped->ApplyStarterDefaults();
    for (int p = 0; p < 3; ++p) reshaped->phases[p]->wavesInPhase = 0;
    reshaped->phases[3]->startingEnemiesPerWave = 1000000;
    reshaped->phases[3]->maximumActiveEnemies = cap;
    // Supply carriers leave after their stay, which would make room for spawns.
    for (auto& weight : reshaped->phases[3]->enemyWeights)
      if (weight->unitType == EnemyUnitType::SupplyCarrier) weight->weight = 0.0f;

    Engine::SceneObject& routes = scene.Instantiate(*resources.LoadTemplate(Bootstrap::EnemySpawnLocationsPath),
                                                    baseObject->Position(), baseObject->Rotation());
    std::vector<EnemySpawnZone*> zones;
    routes.GetComponentsInChildren(zones);
    Engine::SceneObject& runtime = scene.CreateObject(std::string(Bootstrap::RuntimeObjectName));
    manager = runtime.AddComponent<GameManager>();
    manager->Configure(baseObject, baseHealth, weapon, reshaped, resources.LoadTemplate(Bootstrap::EnemyUnitPath),
                       resources.LoadTemplate(Bootstrap::EnemyProjectilePath),
                       resources.LoadTemplate(Bootstrap::HeavyImpactPath), nullptr, zones, nullptr, nullptr);
    world.Tick(Frame);
    manager->StartNewGame();
    balance = reshaped;
    base = baseHealth;
  }

  static Engine::WorldOptions Options() {
    Engine::WorldOptions options;
    options.assetsRoot = HARROWMARK_SOURCE_ASSETS;
    options.preferenceStorage = std::make_unique<Engine::MemoryPreferenceStorage>();
    return options;
  }

  std::vector<EnemyUnit*> Enemies() {
    std::vector<EnemyUnit*> enemies;
    world.GetScene().FindComponents(enemies);
    return enemies;
  }
  // Until `count` enemies are on the field, everyone has arrived, and shots have been flying for
  // a while.
  bool FillTheField(std::size_t count = 20) {
    for (int i = 0; i < 60 * 240; ++i) {
      world.Tick(Frame);
      if (i % 60 != 0) continue;
      std::vector<EnemyUnit*> enemies = Enemies();
      if (enemies.size() < count) continue;
      bool arrived = true;
      for (EnemyUnit* enemy : enemies) arrived = arrived && enemy->HasReachedAttackStop();
      if (!arrived) continue;
      for (int k = 0; k < 60 * 8; ++k) world.Tick(Frame);
      return true;
    }
    return false;
  }

  // More fighting enemies than the battlefield has attack positions for: in rings around the
  // base, each holding where it stands, facing the base and firing. The rings are the same five
  // at every count, 45 to 57 m out: a unit further out keeps more shots in flight, so a crowd
  // spreading outward as it grows would cost more per unit for that alone. Adopted by the
  // manager as hand-placed units are, in the running phase, so their shots are made ahead too.
  void PlaceMore(int count) {
    const EnemyUnitType types[] = {EnemyUnitType::Soldier, EnemyUnitType::Tank, EnemyUnitType::Gunboat,
                                   EnemyUnitType::Helicopter, EnemyUnitType::Bomber};
    Engine::Scene& scene = world.GetScene();
    Engine::SceneObject* prefab = world.GetResources().LoadTemplate(Bootstrap::EnemyUnitPath);
    const Engine::Vec3 centre = base->Object().Position();
    for (int i = 0; i < count; ++i) {
      float angle = static_cast<float>(i) * 2.399963f;  // the golden angle: an even spread
      float radius = 45.0f + 3.0f * static_cast<float>(i / 5 % 5);  // each type on every ring
      Engine::Vec3 at = centre + Engine::Vec3{std::cos(angle) * radius, 0.0f, std::sin(angle) * radius};
      // Copied as a spawn copies it: the type's own template.
      auto* enemy = scene.Instantiate(typeTemplates.For(*prefab, types[i % 5]), at, Engine::Quat::Identity())
                        .GetComponent<EnemyUnit>();
      enemy->unitType = types[i % 5];
      manager->RegisterPlacedEnemy(enemy);
    }
  }

  // What the frame walks besides the enemies: shots in flight and explosions playing.
  void CountInPlay(benchmark::State& state) {
    std::vector<EnemyProjectile*> shots;
    world.GetScene().FindComponents(shots);
    state.counters["shots_in_flight"] = static_cast<double>(shots.size());
    std::vector<PlaceholderExplosion*> explosions;
    world.GetScene().FindComponents(explosions);
    state.counters["explosions_playing"] = static_cast<double>(explosions.size());
  }

  Engine::World world;
  EnemyTypeTemplates typeTemplates;
  GameManager* manager = nullptr;
  PlayerBase* base = nullptr;
  std::shared_ptr<GameBalanceSettings> balance;
};

// One steady frame: 20 enemies facing the base and firing, shots in flight, no spawn, no defeat.
void BattleFrameAtPhaseFourCap(benchmark::State& state) {
  Battle battle;
  if (!battle.FillTheField()) {
    state.SkipWithError("the field did not fill to the cap of 20");
    return;
  }
  const TestSupport::AllocationMeter meter;
  for (auto _ : state) battle.world.Tick(Frame);
  meter.Report(state);
  state.counters["enemies"] = static_cast<double>(battle.Enemies().size());
  battle.CountInPlay(state);
}

// The steady frame with 5, 20, 80 and 320 enemies: up to the cap of 20 spawned on the shipped
// routes, the rest placed around the base. Growth should be linear in the number of enemies.
void BattleFrameWithEnemies(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Battle battle(std::min(count, 20));
  const bool phaseRuns = battle.FillTheField(static_cast<std::size_t>(std::min(count, 20)));
  if (phaseRuns) battle.PlaceMore(std::max(0, count - 20));
  if (!phaseRuns || !battle.FillTheField(static_cast<std::size_t>(count))) {
    state.SkipWithError("the field did not fill");
    return;
  }
  const TestSupport::AllocationMeter meter;
  for (auto _ : state) battle.world.Tick(Frame);
  meter.Report(state);
  state.counters["enemies"] = static_cast<double>(battle.Enemies().size());
  battle.CountInPlay(state);
}

// A cap of 80 above the shipped battlefield's 57 attack positions: once every position is
// held, each spawn attempt finds no free route. That must cost nothing.
void BattleFrameWithNoFreeRoute(benchmark::State& state) {
  Battle battle(80);
  std::size_t last = 0;
  for (int second = 0; second < 240; ++second) {
    for (int i = 0; i < 60; ++i) battle.world.Tick(Frame);
    std::size_t now = battle.Enemies().size();
    if (second > 20 && now == last) break;
    last = now;
  }
  for (int i = 0; i < 60 * 8; ++i) battle.world.Tick(Frame);
  const TestSupport::AllocationMeter meter;
  for (auto _ : state) battle.world.Tick(Frame);
  meter.Report(state);
  state.counters["enemies"] = static_cast<double>(battle.Enemies().size());
}

// One spawn: an enemy is taken off the field (untimed) and the frame in which the next attempt
// fills its place is timed. The frame's steady share is the benchmark above.
void SpawnFrameAtPhaseFourCap(benchmark::State& state) {
  Battle battle;
  if (!battle.FillTheField()) {
    state.SkipWithError("the field did not fill to the cap of 20");
    return;
  }
  std::uint64_t spawns = 0;
  std::uint64_t allocations = 0;
  for (auto _ : state) {
    std::vector<EnemyUnit*> enemies = battle.Enemies();
    battle.world.GetScene().Destroy(enemies.front()->Object());
    double seconds = 0.0;
    for (int i = 0; i < 600; ++i) {
      const std::size_t count = battle.Enemies().size();
      const std::uint64_t allocationsBefore = TestSupport::AllocationCount();
      const auto start = std::chrono::steady_clock::now();
      battle.world.Tick(Frame);
      const auto end = std::chrono::steady_clock::now();
      const std::uint64_t used = TestSupport::AllocationCount() - allocationsBefore;
      if (battle.Enemies().size() > count) {
        seconds = std::chrono::duration<double>(end - start).count();
        allocations += used;
        ++spawns;
        break;
      }
    }
    state.SetIterationTime(seconds);
  }
  state.counters["allocs_per_spawn_frame"] = spawns ? static_cast<double>(allocations) / static_cast<double>(spawns) : 0.0;
}

}  // namespace

BENCHMARK(BattleFrameAtPhaseFourCap)->Unit(benchmark::kMicrosecond);
BENCHMARK(BattleFrameWithEnemies)->Unit(benchmark::kMicrosecond)->Arg(5)->Arg(20)->Arg(80)->Arg(320);
BENCHMARK(BattleFrameWithNoFreeRoute)->Unit(benchmark::kMicrosecond);
BENCHMARK(SpawnFrameAtPhaseFourCap)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(200);
