#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Engine/Core/Log.h"
#include "Engine/Physics/BoxCollider.h"
#include "Engine/Platform/MemoryPreferenceStorage.h"
#include "Engine/Render/Camera.h"
#include "Engine/Runtime/World.h"
#include "Scripts/Audio/AudioDirector.h"
#include "Scripts/Core/GameBootstrap.h"
#include "Scripts/Core/GameLayers.h"
#include "Scripts/Core/GameManager.h"
#include "Scripts/Data/GameAudioSettings.h"
#include "Scripts/Data/GameBalanceSettings.h"
#include "Scripts/Data/WeaponSettings.h"
#include "Scripts/Enemies/EnemySpawnZone.h"
#include "Scripts/Enemies/EnemyTypeTemplates.h"
#include "Scripts/Enemies/EnemyUnit.h"
#include "Scripts/Enemies/PracticeTarget.h"
#include "Scripts/GameTypes.h"
#include "Scripts/Player/PlayerBase.h"
#include "Scripts/Player/TurretAimController.h"
#include "Scripts/Weapons/WeaponController.h"
#include "Scripts/Weapons/WeaponImpactEffect.h"
#include "Support/AllocationCounter.h"

using namespace Engine;
using Harrowmark::GameBootstrap;
using Harrowmark::GameLayers;

namespace {

constexpr float Frame60 = 1.0f / 60.0f;

// A game in play on the shipped templates and sounds, without the interface: the base fires with the
// trigger held, a shot every frame that the pool allows, every shot flying its full
// lifetime up over the field, so the 56 of the pool stay in flight; `enemyCount` enemies stand
// beside the line of fire, out of its way, and shoot at the base.
// `ring`: the enemies stand behind the base at 30 to 70 m instead of in rows beside the line of
// fire, so that each one's distance, and so its shots' flight, is the same however many there are.
struct WeaponFrameScene {
  explicit WeaponFrameScene(int enemyCount, bool ring = false) : world(MakeOptions()) {
    Harrowmark::RegisterGameTypes();
    world.StartWithScene("Benchmark");
    Scene& scene = world.GetScene();
    Resources& resources = world.GetResources();

    SceneObject& ground = scene.CreateObject("Ground");
    ground.SetLayer(GameLayers::Terrain);
    ground.SetPosition({0, -0.5f, 0});
    // Wide enough for the rows of 320 enemies.
    ground.AddComponent<BoxCollider>()->SetSize({1000, 1, 1000});

    SceneObject& base = scene.CreateObject(std::string(GameBootstrap::PlayerBaseName));
    base.SetLayer(GameLayers::Player);
    auto* health = base.AddComponent<Harrowmark::PlayerBase>();
    health->maximumHealth = 1.0e9f;  // the base must outlast any run
    weapon = base.AddComponent<Harrowmark::WeaponController>();
    auto* turret = base.AddComponent<Harrowmark::TurretAimController>();
    SceneObject& yaw = scene.CreateObject("Turret Yaw", &base);
    yaw.SetLocalPosition({0, 2.3f, 0});
    SceneObject& pitch = scene.CreateObject("Turret Pitch", &yaw);
    SceneObject& muzzle = scene.CreateObject("Muzzle", &pitch);
    muzzle.SetLocalPosition({0, 0, 1.85f});
    SceneObject& camera = scene.CreateObject("Main Camera", &pitch);
    camera.SetTag(std::string(Camera::MainCameraTag));
    camera.SetLocalPosition({0, 0.9f, -3.2f});
    camera.AddComponent<Camera>()->SetFarClipPlane(600.0f);
    turret->yawPivot = &yaw;
    turret->pitchPivot = &pitch;
    weapon->muzzlePoint = &muzzle;
    weapon->aimController = turret;
    weapon->aimCamera = camera.GetComponent<Camera>();
    // 30 degrees up: the crosshair sees only sky, and every shot flies out its lifetime.
    turret->ApplyAimDelta({0.0f, 30.0f / turret->pitchDegreesPerScreen});

    auto settings = std::make_shared<Harrowmark::WeaponSettings>(
        *resources.Load<Harrowmark::WeaponSettings>(GameBootstrap::WeaponSettingsPath));
    // Faster than the frame rate: whenever a shot returns, the next leaves in the following frame.
    settings->shotsPerSecond = 120.0f;
    settings->magazineSize = 100000000;
    settings->preparedProjectiles = 56;
    settings->maximumProjectiles = 56;
    weapon->Configure(settings, resources.LoadTemplate(GameBootstrap::PlayerProjectilePath),
                      resources.LoadTemplate(GameBootstrap::MuzzleFlashPath),
                      resources.LoadTemplate<Harrowmark::WeaponImpactEffect>(GameBootstrap::BulletImpactPath));

    auto balance = resources.Load<Harrowmark::GameBalanceSettings>(GameBootstrap::GameBalanceSettingsPath);
    SceneObject& runtime = scene.CreateObject(std::string(GameBootstrap::RuntimeObjectName));
    // The shipped sounds: every shot, impact and reload plays through the director's voices.
    runtime.AddComponent<Harrowmark::AudioDirector>()->ApplySettings(
        resources.Load<Harrowmark::GameAudioSettings>(GameBootstrap::GameAudioSettingsPath));
    manager = runtime.AddComponent<Harrowmark::GameManager>();
    manager->Configure(&base, health, weapon, balance, resources.LoadTemplate(GameBootstrap::EnemyUnitPath),
                       resources.LoadTemplate(GameBootstrap::EnemyProjectilePath),
                       resources.LoadTemplate(GameBootstrap::HeavyImpactPath),
                       resources.LoadTemplate(GameBootstrap::PracticeTargetPath), {}, nullptr, nullptr);
    world.Tick(Frame60);
    manager->StartNewGame();
    // The battle script is not measured here: no practice target, no waves.
    manager->StopAllRoutines();
    std::vector<Harrowmark::PracticeTarget*> targets;
    scene.FindComponents(targets);
    for (auto* target : targets) scene.Destroy(target->Object());

    // Fighting types that stay and shoot, in rows beside the line of fire.
    const Harrowmark::EnemyUnitType types[] = {
        Harrowmark::EnemyUnitType::Soldier, Harrowmark::EnemyUnitType::Tank, Harrowmark::EnemyUnitType::Gunboat,
        Harrowmark::EnemyUnitType::Helicopter, Harrowmark::EnemyUnitType::Bomber};
    SceneObject* enemyTemplate = resources.LoadTemplate(GameBootstrap::EnemyUnitPath);
    // Copied as a spawn copies them: each type's own template.
    Harrowmark::EnemyTypeTemplates typeTemplates;
    for (int i = 0; i < enemyCount; ++i) {
      float side = i % 2 == 0 ? 1.0f : -1.0f;
      Vec3 position{side * (25.0f + 5.0f * static_cast<float>(i / 2 % 5)), 0.0f, 20.0f + 12.0f * static_cast<float>(i / 10)};
      if (ring) {
        // The golden angle spreads them evenly over the half circle behind the base.
        float angle = 3.14159265f + std::fmod(static_cast<float>(i) * 2.399963f, 3.14159265f);
        float radius = 30.0f + 10.0f * static_cast<float>(i % 5);
        position = {std::cos(angle) * radius, 0.0f, std::sin(angle) * radius};
      }
      auto* enemy = scene.Instantiate(typeTemplates.For(*enemyTemplate, types[i % 5]), position, Quat::Identity())
                        .GetComponent<Harrowmark::EnemyUnit>();
      enemy->Configure(manager, health, balance, types[i % 5], Harrowmark::BattlefieldSide::Lowland, position, nullptr,
                       balance->GetPhaseSettings(1), 1.0f);
      enemies.emplace_back(enemy);
    }
    weapon->SetTriggerHeld(true);
  }

  static WorldOptions MakeOptions() {
    WorldOptions options;
    options.assetsRoot = HARROWMARK_SOURCE_ASSETS;
    options.preferenceStorage = std::make_unique<MemoryPreferenceStorage>();
    return options;
  }

  int LivingEnemies() const {
    int alive = 0;
    for (const auto& enemy : enemies) alive += enemy && enemy->IsAlive() ? 1 : 0;
    return alive;
  }

  LogCapture log;
  World world;
  Harrowmark::GameManager* manager = nullptr;
  Harrowmark::WeaponController* weapon = nullptr;
  std::vector<Ref<Harrowmark::EnemyUnit>> enemies;
};

void MeasureWeaponFrame(benchmark::State& state, int enemyCount, bool ring = false) {
  WeaponFrameScene game(enemyCount, ring);
  // Four seconds: the pool fills, the first shots expire and are fired again. A crowd's shot
  // pool takes longer to reach the number its shots keep in flight.
  const int warmUpFrames = enemyCount > 20 ? 60 * 30 : 240;
  for (int i = 0; i < warmUpFrames; ++i) game.world.Tick(Frame60);
  std::size_t leastInFlight = game.weapon->ActiveProjectileCount();
  int shotsBefore = game.weapon->ShotsFired();
  const TestSupport::AllocationMeter meter;
  for (auto _ : state) {
    game.world.Tick(Frame60);
    leastInFlight = std::min(leastInFlight, game.weapon->ActiveProjectileCount());
  }
  meter.Report(state);
  const double frames = static_cast<double>(state.iterations());
  state.counters["least_in_flight"] = static_cast<double>(leastInFlight);
  state.counters["shots_per_frame"] = frames > 0 ? (game.weapon->ShotsFired() - shotsBefore) / frames : 0.0;
  state.counters["enemies"] = game.LivingEnemies();
  // Proof that the enemies fought: what the base lost to their shots over the whole run.
  const Harrowmark::PlayerBase& base = *game.manager->PlayerBase();
  state.counters["base_damage"] = (base.MaximumArmor() - base.CurrentArmor()) + (base.MaximumHealth() - base.CurrentHealth());
  state.counters["errors"] = game.log.Count(LogLevel::Error);
}

void WeaponFrameAtPoolCapWith20Enemies(benchmark::State& state) { MeasureWeaponFrame(state, 20); }
void WeaponFrameAtPoolCapAlone(benchmark::State& state) { MeasureWeaponFrame(state, 0); }
// Growth with the battle's size, from 5 to 320 enemies at the same distances.
void WeaponFrameAtPoolCapWithEnemies(benchmark::State& state) {
  MeasureWeaponFrame(state, static_cast<int>(state.range(0)), true);
}

}  // namespace

BENCHMARK(WeaponFrameAtPoolCapWith20Enemies)->Unit(benchmark::kMicrosecond);
BENCHMARK(WeaponFrameAtPoolCapAlone)->Unit(benchmark::kMicrosecond);
BENCHMARK(WeaponFrameAtPoolCapWithEnemies)->Unit(benchmark::kMicrosecond)->Arg(5)->Arg(20)->Arg(80)->Arg(320);
