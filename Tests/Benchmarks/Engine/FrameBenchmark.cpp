#include <benchmark/benchmark.h>

#include "Engine/Math/MathUtil.h"
#include "Engine/Platform/MemoryPreferenceStorage.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/Runtime/World.h"
#include "Scripts/Enemies/EnemyTypeTemplates.h"
#include "Scripts/GameTypes.h"
#include "Support/AllocationCounter.h"

using namespace Engine;

namespace {

// Typical per-frame work: move, turn, read another object's placement.
struct Mover : Component {
  ENGINE_COMPONENT(Mover)
  float speed = 1.0f;
  void OnFrame() override {
    SceneObject& o = Object();
    o.SetLocalPosition(o.LocalPosition() + Vec3{0, 0, speed * Time().DeltaTime()});
  }
};

struct Spinner : Component {
  ENGINE_COMPONENT(Spinner)
  void OnFrame() override { Object().SetLocalRotation(Object().LocalRotation() * Quat::Euler(0, 1, 0)); }
};

struct Watcher : Component {
  ENGINE_COMPONENT(Watcher)
  Ref<SceneObject> target;
  float distance = 0.0f;
  void OnAfterFrame() override {
    if (SceneObject* t = target.Get()) distance = Distance(t->Position(), Object().Position());
  }
};

struct Ticker : Component {
  ENGINE_COMPONENT(Ticker)
  int frames = 0;
  Routine Count() {
    for (;;) {
      ++frames;
      co_await WaitFrame{};
    }
  }
  void OnFirstFrame() override { StartRoutine(Count()); }
};

// 500 active objects (100 roots with four children each) carrying 2,000 components.
void BuildScene(Scene& scene) {
  for (int r = 0; r < 100; ++r) {
    SceneObject& root = scene.CreateObject("Unit");
    root.AddComponent<Mover>();
    root.AddComponent<Spinner>();
    root.AddComponent<MeshRenderer>();
    root.AddComponent<Ticker>();
    for (int c = 0; c < 4; ++c) {
      SceneObject& child = scene.CreateObject("Part", &root);
      child.SetLocalPosition({0, 1, static_cast<float>(c)});
      child.AddComponent<MeshRenderer>();
      child.AddComponent<Spinner>();
      child.AddComponent<Watcher>()->target = Ref<SceneObject>(&root);
      child.AddComponent<Mover>()->speed = 0.0f;
    }
  }
}

// The same 500 objects (100 roots with four children each), each carrying four idle
// components: the engine's own per-frame share.
struct Idle : Component {
  ENGINE_COMPONENT(Idle)
  void OnFrame() override {}
};

void BuildIdleScene(Scene& scene) {
  for (int r = 0; r < 100; ++r) {
    SceneObject& root = scene.CreateObject("Unit");
    for (int k = 0; k < 4; ++k) root.AddComponent<Idle>();
    for (int c = 0; c < 4; ++c) {
      SceneObject& child = scene.CreateObject("Part", &root);
      for (int k = 0; k < 4; ++k) child.AddComponent<Idle>();
    }
  }
}

// Times one frame of the scene `build` makes, after a few frames for first-frame hooks and
// routine starts, and counts the heap allocations per frame.
void MeasureFrames(benchmark::State& state, void (*build)(Scene&)) {
  WorldOptions options;
  options.preferenceStorage = std::make_unique<MemoryPreferenceStorage>();
  World world(std::move(options));
  world.StartWithScene("Benchmark");
  build(world.GetScene());
  for (int i = 0; i < 3; ++i) world.Tick(1.0f / 60.0f);
  const TestSupport::AllocationMeter meter;
  for (auto _ : state) world.Tick(1.0f / 60.0f);
  meter.Report(state);
  state.counters["objects"] = 500;
  state.counters["components"] = static_cast<double>(world.GetScene().LiveComponentCount());
}

void WorldFrame(benchmark::State& state) { MeasureFrames(state, BuildScene); }
void EngineOverheadFrame(benchmark::State& state) { MeasureFrames(state, BuildIdleScene); }

// One spawn of the shared enemy template as the game does it: a placed copy of the type's own
// template (the shared one with only that type's model), the types in turn, with its creation
// hooks, destroyed again at the frame's end so the scene stays the same size. Each spawn gets
// its frame (of an otherwise empty scene), as spawns come one a frame at most.
void EnemySpawn(benchmark::State& state) {
  Harrowmark::RegisterGameTypes();
  WorldOptions options;
  options.assetsRoot = HARROWMARK_SOURCE_ASSETS;
  options.preferenceStorage = std::make_unique<MemoryPreferenceStorage>();
  World world(std::move(options));
  world.StartWithScene("Benchmark");
  const SceneObject* original = world.GetResources().LoadTemplate("Prefabs/EnemyUnit");
  if (!original) {
    state.SkipWithError("Prefabs/EnemyUnit could not be loaded");
    return;
  }
  Scene& scene = world.GetScene();
  // Each type's template is made at its first spawn; these are the spawns after that.
  Harrowmark::EnemyTypeTemplates templates;
  constexpr int Types = static_cast<int>(EnumNames<Harrowmark::EnemyUnitType>::names.size());
  for (int t = 0; t < Types; ++t) templates.For(*original, static_cast<Harrowmark::EnemyUnitType>(t));
  int next = 0;
  const TestSupport::AllocationMeter meter;
  for (auto _ : state) {
    const auto type = static_cast<Harrowmark::EnemyUnitType>(next++ % Types);
    SceneObject& copy = scene.Instantiate(templates.For(*original, type), Vec3{10, 0, 20}, Quat::Euler(0, 90, 0));
    benchmark::DoNotOptimize(&copy);
    scene.Destroy(copy);
    world.Tick(1.0f / 60.0f);
  }
  meter.Report(state, "allocs_per_spawn");
}

}  // namespace

BENCHMARK(EnemySpawn)->Unit(benchmark::kMicrosecond);
BENCHMARK(WorldFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(EngineOverheadFrame)->Unit(benchmark::kMicrosecond);
