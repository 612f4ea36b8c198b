#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "Engine/Platform/MemoryPreferenceStorage.h"
#include "Engine/Runtime/EngineTypes.h"
#include "Engine/Runtime/World.h"
#include "Scripts/Core/GameBootstrap.h"
#include "Scripts/Core/GameManager.h"
#include "Scripts/Data/GameBalanceSettings.h"
#include "Scripts/Enemies/EnemyUnit.h"
#include "Scripts/GameTypes.h"
#include "Scripts/Player/PlayerBase.h"
#include "Support/AllocationCounter.h"

// Twenty enemies of phase 4's mix on their way in over the shipped battlefield: the frames in
// which the ground units follow the terrain (up to five ray casts each a frame against the
// height field), the sea units ride in and the aircraft fly straight.
namespace {

using namespace Harrowmark;
using Bootstrap = GameBootstrap;

constexpr float Frame = 1.0f / 60.0f;

struct Approach {
  Approach() : world(Options()) {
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
    manager->Configure(base, baseHealth, nullptr, balance, nullptr, nullptr, nullptr, nullptr, {}, nullptr, nullptr);
    world.Tick(Frame);
    // A game in play without its battle script, so that nothing spawns or ends: started as
    // the player starts one, then the script's routines stopped.
    manager->StartNewGame();
    manager->StopAllRoutines();

    // From far out toward positions near the base, slowed so none arrives while measured.
    struct Placement {
      EnemyUnitType type;
      Engine::Vec3 from;
      Engine::Vec3 to;
    };
    const Placement placements[] = {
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
    const auto phase = balance->GetPhaseSettings(4);
    for (const Placement& p : placements) {
      EnemyUnit* unit = scene.Instantiate(*unitTemplate, p.from, Engine::Quat::Identity()).GetComponent<EnemyUnit>();
      unit->speedMultiplier = 0.1f;
      unit->Configure(manager, baseHealth, balance, p.type, BattlefieldSide::Road, p.to, nullptr, phase, 1.0f);
      units.push_back(unit);
    }
    // Past the first frames, in which every container reaches its working size.
    for (int i = 0; i < 30; ++i) world.Tick(Frame);
  }

  static Engine::WorldOptions Options() {
    Engine::WorldOptions options;
    options.assetsRoot = HARROWMARK_SOURCE_ASSETS;
    options.preferenceStorage = std::make_unique<Engine::MemoryPreferenceStorage>();
    return options;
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
  Approach approach;
  if (approach.Approaching() != 20) {
    state.SkipWithError("not every enemy is on its way in");
    return;
  }
  std::uint64_t frames = 0;
  const std::uint64_t before = TestSupport::AllocationCount();
  for (auto _ : state) {
    approach.world.Tick(Frame);
    ++frames;
  }
  const std::uint64_t allocations = TestSupport::AllocationCount() - before;
  state.counters["approaching"] = static_cast<double>(approach.Approaching());
  state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
}

}  // namespace

// 3000 frames are 50 s of game time: at a tenth of their speed none of them arrives.
BENCHMARK(EnemiesApproachingFrame)->Unit(benchmark::kMicrosecond)->Iterations(3000);
