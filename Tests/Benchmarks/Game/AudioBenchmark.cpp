/*
 * Measures a whole world frame while the player's weapon and 20 enemies keep making sound. The
 * benchmark builds a small scene from the shipped assets, wires two driver components to the
 * weapon feedback and audio settings, ticks until the pools settle, then times further ticks. The
 * drivers act from their own frame hooks, so the timed loop holds nothing but the tick.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "Engine/Audio/AudioListener.h"
#include "Engine/Physics/BoxCollider.h"
#include "Engine/Platform/MemoryPreferenceStorage.h"
#include "Engine/Runtime/World.h"
#include "Scripts/Audio/AudioDirector.h"
#include "Scripts/GameTypes.h"
#include "Scripts/Weapons/WeaponFeedback.h"
#include "Support/AllocationCounter.h"

using namespace Harrowmark;

namespace {

// The turret firing at its rate: a shot and an impact per bullet, alternating ground and enemy.
struct SustainedFire : Engine::Component {
  ENGINE_COMPONENT(SustainedFire)
  WeaponFeedback* feedback = nullptr;
  Engine::Collider* ground = nullptr;
  Engine::Collider* target = nullptr;
  float interval = 0.125f;
  float untilNext = 0.0f;
  int shots = 0;
  void OnFrame() override {
    untilNext -= Time().DeltaTime();
    if (untilNext > 0.0f) return;
    // Adding the interval instead of resetting to it carries the overshoot into the next shot, so
    // the average rate holds: 0.125 s is 7.5 frames at 60 a second, giving gaps of 7 and 8 frames.
    untilNext += interval;
    feedback->PlayShot();
    const bool onEnemy = (++shots % 2) == 0;
    // Odd shots hit the ground and even ones the enemy; the last flag is set on shots 10, 20 and
    // so on, every fifth enemy hit.
    feedback->PlayImpact(WeaponHitInfo({0.0f, 0.0f, 40.0f}, {0.0f, 1.0f, 0.0f}, onEnemy ? target : ground, onEnemy,
                                       onEnemy && shots % 10 == 0));
  }
};

// One enemy on the field: its shots land on the base and announce themselves from its side.
struct EnemyFire : Engine::Component {
  ENGINE_COMPONENT(EnemyFire)
  const GameAudioSettings* audio = nullptr;
  float interval = 1.5f;
  float untilNext = 0.0f;
  void OnFrame() override {
    untilNext -= Time().DeltaTime();
    if (untilNext > 0.0f) return;
    untilNext += interval;
    AudioDirector::PlayPoint(GetWorld(), audio->baseHit.get(), Object().Position());
    // The reloaded timer picks the side, with the modulo keeping it from 0 to 3: 1.483 s left
    // gives 14, and so side 2.
    AudioDirector::PlayInterface(GetWorld(),
                                 audio->GetWarning(static_cast<BattlefieldSide>(static_cast<int>(untilNext * 10) % 4)));
  }
};

// Sustained player fire with 20 enemies firing, on the shipped sounds and templates; the
// director's voice release and the feedback's markers and flash run every frame.
void SustainedFireWithTwentyEnemies(benchmark::State& state) {
  RegisterGameTypes();
  Engine::WorldOptions options;
  options.assetsRoot = HARROWMARK_SOURCE_ASSETS;
  options.preferenceStorage = std::make_unique<Engine::MemoryPreferenceStorage>();
  Engine::World world(std::move(options));
  world.StartWithScene("Benchmark");
  Engine::Scene& scene = world.GetScene();
  Engine::Resources& resources = world.GetResources();
  const auto audio = resources.Load<GameAudioSettings>("Settings/GameAudioSettings");
  const auto weapon = resources.Load<WeaponSettings>("Settings/StandardMachineGunSettings");
  auto* marker = resources.LoadTemplate<WeaponImpactEffect>("Prefabs/BulletImpact");
  Engine::SceneObject* flash = resources.LoadTemplate("Prefabs/MuzzleFlash");
  if (!audio || !weapon || !marker || !flash) {
    // SkipWithError only marks the run, so the return is what keeps the null pointers from being
    // used below.
    state.SkipWithError("the shipped audio settings, weapon settings or templates did not load");
    return;
  }

  scene.CreateObject("[Harrowmark] Game").AddComponent<AudioDirector>()->ApplySettings(audio);
  scene.CreateObject("Camera").AddComponent<Engine::AudioListener>();
  Engine::SceneObject& base = scene.CreateObject("PlayerBase");
  Engine::SceneObject& muzzle = scene.CreateObject("Muzzle", &base);
  auto* feedback = base.AddComponent<WeaponFeedback>();
  feedback->Configure(&muzzle, weapon, flash, marker);
  Engine::SceneObject& groundObject = scene.CreateObject("Ground");
  groundObject.SetTag("Ground");
  Engine::SceneObject& enemyObject = scene.CreateObject("Tank");
  enemyObject.SetTag("Metal");
  auto* fire = base.AddComponent<SustainedFire>();
  fire->feedback = feedback;
  fire->ground = groundObject.AddComponent<Engine::BoxCollider>();
  fire->target = enemyObject.AddComponent<Engine::BoxCollider>();
  fire->interval = weapon->SecondsBetweenShots();
  for (int i = 0; i < 20; ++i) {
    Engine::SceneObject& enemy = scene.CreateObject("Enemy");
    enemy.SetPosition({static_cast<float>(i * 6 - 60), 0.0f, 80.0f});
    auto* gun = enemy.AddComponent<EnemyFire>();
    // A raw pointer: the local handle `audio` has to stay in scope past the last tick.
    gun->audio = audio.get();
    // First shots are spread over one full 1.5 s cycle, 20 steps of 0.075 s, so the enemies take
    // turns instead of all firing in one frame.
    gun->untilNext = 0.075f * static_cast<float>(i);
  }

  // Long enough for the pools to reach the size this load needs.
  for (int i = 0; i < 600; ++i) world.Tick(1.0f / 60.0f);
  const TestSupport::AllocationMeter meter;
  for (auto _ : state) world.Tick(1.0f / 60.0f);
  meter.Report(state);
  auto* director = AudioDirector::Instance(world);
  int busy = 0;
  for (const auto& voice : director->Voices()) busy += voice.InUse ? 1 : 0;
  state.counters["voices"] = static_cast<double>(director->Voices().size());
  state.counters["voices_in_use"] = busy;
  state.counters["markers"] = static_cast<double>(feedback->ImpactCount());
  // Counts from the first tick, so the warm-up's shots are in it too.
  state.counters["shots"] = fire->shots;
}

}  // namespace

BENCHMARK(SustainedFireWithTwentyEnemies)->Unit(benchmark::kMicrosecond);
