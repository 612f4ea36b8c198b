#include <benchmark/benchmark.h>

#include <memory>
#include <span>
#include <vector>

#include "Engine/Platform/MemoryPreferenceStorage.h"
#include "Engine/Runtime/EngineTypes.h"
#include "Engine/Runtime/World.h"
#include "Scripts/Core/GameBootstrap.h"
#include "Scripts/Core/GameManager.h"
#include "Scripts/Data/GameBalanceSettings.h"
#include "Scripts/Enemies/EnemyProjectile.h"
#include "Scripts/Enemies/EnemyTypeTemplates.h"
#include "Scripts/Enemies/EnemyUnit.h"
#include "Scripts/GameTypes.h"
#include "Scripts/Player/PlayerBase.h"
#include "Support/AllocationCounter.h"

// Twenty enemies on the shipped battlefield: phase 4's mix on its way in, the ground units
// following the terrain (up to five ray casts each a frame against the height field), the sea
// units riding in and the aircraft flying straight; and twenty in position, firing.
namespace {

using namespace Harrowmark;
using Bootstrap = GameBootstrap;

constexpr float Frame = 1.0f / 60.0f;

struct Placement {
  EnemyUnitType type;
  Engine::Vec3 from;
  Engine::Vec3 to;
};

// From far out toward positions near the base, slowed so none arrives while measured.
constexpr Placement Approaching[] = {
    {EnemyUnitType::Soldier, {100.0f, 0.0f, 8.0f}, {30.0f, 0.0f, 8.0f}},
    {EnemyUnitType::Soldier, {110.0f, 0.0f, 12.0f}, {36.0f, 0.0f, 12.0f}},
    {EnemyUnitType::Tank, {120.0f, 0.0f, 10.0f}, {44.0f, 0.0f, 10.0f}},
    {EnemyUnitType::Tank, {130.0f, 0.0f, 10.0f}, {50.0f, 0.0f, 10.0f}},
    {EnemyUnitType::Soldier, {0.0f, 0.0f, 110.0f}, {0.0f, 0.0f, 34.0f}},
    {EnemyUnitType::Soldier, {-20.0f, 0.0f, 115.0f}, {-10.0f, 0.0f, 36.0f}},
    {EnemyUnitType::Tank, {20.0f, 0.0f, 115.0f}, {12.0f, 0.0f, 40.0f}},
    {EnemyUnitType::SupplyCarrier, {-30.0f, 0.0f, 100.0f}, {-18.0f, 0.0f, 44.0f}},
    {EnemyUnitType::PatrolBoat, {0.0f, 0.0f, -110.0f}, {0.0f, 0.0f, -34.0f}},
    {EnemyUnitType::PatrolBoat, {-35.0f, 0.0f, -100.0f}, {-20.0f, 0.0f, -38.0f}},
    {EnemyUnitType::Gunboat, {35.0f, 0.0f, -100.0f}, {20.0f, 0.0f, -40.0f}},
    {EnemyUnitType::Gunboat, {-60.0f, 0.0f, -120.0f}, {-30.0f, 0.0f, -48.0f}},
    {EnemyUnitType::Warship, {60.0f, 0.0f, -130.0f}, {30.0f, 0.0f, -55.0f}},
    {EnemyUnitType::Warship, {0.0f, 0.0f, -150.0f}, {0.0f, 0.0f, -60.0f}},
    {EnemyUnitType::Jet, {-160.0f, 0.0f, 20.0f}, {-35.0f, 0.0f, 12.0f}},
    {EnemyUnitType::Jet, {-170.0f, 0.0f, 40.0f}, {-40.0f, 0.0f, 28.0f}},
    {EnemyUnitType::Helicopter, {-150.0f, 0.0f, 0.0f}, {-45.0f, 0.0f, 2.0f}},
    {EnemyUnitType::Helicopter, {0.0f, 0.0f, 140.0f}, {12.0f, 0.0f, 60.0f}},
    {EnemyUnitType::Bomber, {-160.0f, 0.0f, -10.0f}, {-55.0f, 0.0f, 20.0f}},
    {EnemyUnitType::Bomber, {-180.0f, 0.0f, 30.0f}, {-60.0f, 0.0f, 34.0f}},
};

// Units of the light types at their positions from the start (spawned on them), firing.
constexpr Placement Firing[] = {
    {EnemyUnitType::Soldier, {30.0f, 0.0f, 8.0f}, {30.0f, 0.0f, 8.0f}},
    {EnemyUnitType::Soldier, {36.0f, 0.0f, 12.0f}, {36.0f, 0.0f, 12.0f}},
    {EnemyUnitType::Soldier, {0.0f, 0.0f, 34.0f}, {0.0f, 0.0f, 34.0f}},
    {EnemyUnitType::Soldier, {-10.0f, 0.0f, 36.0f}, {-10.0f, 0.0f, 36.0f}},
    {EnemyUnitType::Soldier, {12.0f, 0.0f, 40.0f}, {12.0f, 0.0f, 40.0f}},
    {EnemyUnitType::PatrolBoat, {0.0f, 0.0f, -34.0f}, {0.0f, 0.0f, -34.0f}},
    {EnemyUnitType::PatrolBoat, {-20.0f, 0.0f, -38.0f}, {-20.0f, 0.0f, -38.0f}},
    {EnemyUnitType::PatrolBoat, {20.0f, 0.0f, -40.0f}, {20.0f, 0.0f, -40.0f}},
    {EnemyUnitType::PatrolBoat, {-30.0f, 0.0f, -48.0f}, {-30.0f, 0.0f, -48.0f}},
    {EnemyUnitType::PatrolBoat, {30.0f, 0.0f, -55.0f}, {30.0f, 0.0f, -55.0f}},
    {EnemyUnitType::Jet, {-35.0f, 0.0f, 12.0f}, {-35.0f, 0.0f, 12.0f}},
    {EnemyUnitType::Jet, {-40.0f, 0.0f, 28.0f}, {-40.0f, 0.0f, 28.0f}},
    {EnemyUnitType::Jet, {-45.0f, 0.0f, 2.0f}, {-45.0f, 0.0f, 2.0f}},
    {EnemyUnitType::Jet, {-55.0f, 0.0f, 20.0f}, {-55.0f, 0.0f, 20.0f}},
    {EnemyUnitType::Jet, {-60.0f, 0.0f, 34.0f}, {-60.0f, 0.0f, 34.0f}},
    {EnemyUnitType::Helicopter, {12.0f, 0.0f, 60.0f}, {12.0f, 0.0f, 60.0f}},
    {EnemyUnitType::Helicopter, {-12.0f, 0.0f, 60.0f}, {-12.0f, 0.0f, 60.0f}},
    {EnemyUnitType::Helicopter, {0.0f, 0.0f, 70.0f}, {0.0f, 0.0f, 70.0f}},
    {EnemyUnitType::Helicopter, {-24.0f, 0.0f, 66.0f}, {-24.0f, 0.0f, 66.0f}},
    {EnemyUnitType::Helicopter, {24.0f, 0.0f, 66.0f}, {24.0f, 0.0f, 66.0f}},
};

struct EnemyField {
  explicit EnemyField(std::span<const Placement> placements, float speedMultiplier) : world(Options()) {
    Engine::RegisterEngineTypes();
    RegisterGameTypes();
    world.StartWithScene(std::string(Bootstrap::PrototypeSceneName));
    world.LoadScene(Bootstrap::PrototypeSceneName);
    world.Tick(Frame);

    Engine::Scene& scene = world.GetScene();
    Engine::SceneObject* base = scene.Find(Bootstrap::PlayerBaseName);
    auto* baseHealth = base->GetComponent<PlayerBase>();
    auto balance = std::make_shared<GameBalanceSettings>();
    balance->ApplyStarterDefaults();
    Engine::SceneObject& runtime = scene.CreateObject(std::string(Bootstrap::RuntimeObjectName));
    auto* manager = runtime.AddComponent<GameManager>();
    const Engine::SceneObject* unitTemplate = world.GetResources().LoadTemplate(Bootstrap::EnemyUnitPath);
    // A game in play whose battle script has no phases to run, so that nothing spawns; the
    // units themselves are configured with the starter balance.
    manager->Configure(base, baseHealth, nullptr, std::make_shared<GameBalanceSettings>(), nullptr,
                       world.GetResources().LoadTemplate(Bootstrap::EnemyProjectilePath), nullptr, nullptr, {}, nullptr,
                       nullptr);
    world.Tick(Frame);
    baseHealth->maximumHealth = 1.0e9f;
    manager->StartNewGame();

    const auto phase = balance->GetPhaseSettings(4);
    // Copied as a spawn copies them: each type's own template.
    EnemyTypeTemplates typeTemplates;
    for (const Placement& p : placements) {
      EnemyUnit* unit = scene.Instantiate(typeTemplates.For(*unitTemplate, p.type), p.from, Engine::Quat::Identity())
                            .GetComponent<EnemyUnit>();
      unit->speedMultiplier = speedMultiplier;
      unit->Configure(manager, baseHealth, balance, p.type, BattlefieldSide::Road, p.to, nullptr, phase, 1.0f);
      units.push_back(unit);
    }
    // Past the first two seconds, in which every container reaches its working size and the
    // battle script, finding no phase, has ended.
    for (int i = 0; i < 120; ++i) world.Tick(Frame);
  }

  static Engine::WorldOptions Options() {
    Engine::WorldOptions options;
    options.assetsRoot = HARROWMARK_SOURCE_ASSETS;
    options.preferenceStorage = std::make_unique<Engine::MemoryPreferenceStorage>();
    return options;
  }
  int Arrived() const {
    int count = 0;
    for (EnemyUnit* unit : units) count += unit->IsAlive() && unit->HasReachedAttackStop() ? 1 : 0;
    return count;
  }
  int Approaching() const {
    int count = 0;
    for (EnemyUnit* unit : units) count += unit->IsAlive() && !unit->HasReachedAttackStop() ? 1 : 0;
    return count;
  }

  Engine::World world;
  std::vector<EnemyUnit*> units;
};

// One frame of the whole world with twenty enemies approaching: no spawn, no defeat, no shot.
void EnemiesApproachingFrame(benchmark::State& state) {
  EnemyField approach(Approaching, 0.1f);
  if (approach.Approaching() != 20) {
    state.SkipWithError("not every enemy is on its way in");
    return;
  }
  const TestSupport::AllocationMeter meter;
  for (auto _ : state) approach.world.Tick(Frame);
  meter.Report(state);
  state.counters["approaching"] = static_cast<double>(approach.Approaching());
}

// One frame with twenty enemies of the light types in position and firing: shots launched from
// the pool, flying and landing every frame, no spawn, no defeat. Heavy shots add an explosion
// instantiated per impact, which the battle benchmark measures with the rest of the battle.
void EnemiesFiringFrame(benchmark::State& state) {
  EnemyField field(Firing, 1.0f);
  // Every unit has arrived and fired for half a minute: the pool, which grows whenever more
  // shots fly at once than ever before, is near its largest.
  for (int i = 0; i < 60 * 30; ++i) field.world.Tick(Frame);
  if (field.Arrived() != 20) {
    state.SkipWithError("not every enemy is in position");
    return;
  }
  std::vector<EnemyProjectile*> shots;
  field.world.GetScene().FindComponents(shots, /*includeInactive=*/true);
  const std::size_t pooledBefore = shots.size();
  std::uint64_t shotsSeen = 0;
  const TestSupport::AllocationMeter meter;
  for (auto _ : state) field.world.Tick(Frame);
  meter.Report(state);
  shots.clear();
  field.world.GetScene().FindComponents(shots, /*includeInactive=*/true);
  for (EnemyProjectile* shot : shots) shotsSeen += shot->IsLaunched() ? 1 : 0;
  state.counters["pooled_shots"] = static_cast<double>(shots.size());
  // New shots made while measured: each is one instantiation, the only allocation expected.
  state.counters["pool_growth"] = static_cast<double>(shots.size() - pooledBefore);
  state.counters["in_flight"] = static_cast<double>(shotsSeen);
}

}  // namespace

// 3000 frames are 50 s of game time: at a tenth of their speed none of them arrives.
BENCHMARK(EnemiesApproachingFrame)->Unit(benchmark::kMicrosecond)->Iterations(3000);
BENCHMARK(EnemiesFiringFrame)->Unit(benchmark::kMicrosecond);
