#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <cmath>
#include <string>
#include <vector>

#include "Engine/Math/MathUtil.h"
#include "Engine/Render/Camera.h"
#include "Engine/Platform/MemoryPreferenceStorage.h"
#include "Engine/Render/FontAtlas.h"
#include "Engine/Runtime/FramePainter.h"
#include "Engine/Render/InterfaceBatch.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/Runtime/OffscreenCapture.h"
#include "Engine/Render/RenderList.h"
#include "Engine/Render/TrailRenderer.h"
#include "Engine/Runtime/World.h"
#include "Engine/Scene/Scene.h"
#include "Engine/UI/InterfacePress.h"
#include "Scripts/Core/GameBootstrap.h"
#include "Support/AllocationCounter.h"

using namespace Engine;

namespace {

// Flies its object round a loop in real time, so the scene stays busy at any time scale.
struct Orbit : Component {
  ENGINE_COMPONENT(Orbit)
  Vec3 centre;
  float radius = 10.0f;
  float height = 3.0f;
  float speed = 1.0f;
  float phase = 0.0f;
  void OnFrame() override {
    phase += speed * GetWorld().GetTime().RealDeltaTime();
    Object().SetPosition(centre + Vec3{std::cos(phase) * radius, height + std::sin(phase * 3.0f), std::sin(phase) * radius});
  }
};

// The shipped battlefield as phase 4 holds it at its cap of 20 active enemies (or as many as
// asked: 320 for the growth with the battle's size): the units (copies of the enemy template,
// its game behaviour switched off), 30 player shots and 20 enemy shots with their trails, 16
// impact markers, the muzzle flash and two explosions.
struct BusyBattle {
  explicit BusyBattle(int enemies = 20) : world(Options()) {
    Harrowmark::InstallGame(world);
    world.LoadScene(Harrowmark::GameApplication().firstScene);
    world.Tick(1.0f / 60.0f);
    // Into the battle as a player gets there, so the heads-up display is what is drawn.
    Press("Game Interface/Welcome/Welcome Card/Accept Terms");
    Press("Game Interface/Welcome/Welcome Card/Continue");
    Press("Game Interface/Main Menu/Safe Area/Buttons/New Game");
    Scene& scene = world.GetScene();
    Resources& resources = world.GetResources();
    auto place = [&](const char* path, int count, float radius, float height, float speed, Vec3 scale) {
      SceneObject* original = resources.LoadTemplate(path);
      if (!original) return;
      for (int i = 0; i < count; ++i) {
        SceneObject& copy = scene.Instantiate(*original);
        copy.SetLocalScale(scale);
        for (const auto& c : copy.Components())
          if (!dynamic_cast<MeshRenderer*>(c.get()) && !dynamic_cast<TrailRenderer*>(c.get())) c->SetEnabled(false);
        copy.SetActive(true);
        auto* orbit = copy.AddComponent<Orbit>();
        orbit->centre = {0, 0, 40};
        orbit->radius = radius + static_cast<float>(i % 5) * 6.0f;
        orbit->height = height;
        orbit->speed = speed * (i % 2 ? 1.0f : -1.0f);
        orbit->phase = static_cast<float>(i) * 0.7f;
      }
    };
    place("Prefabs/EnemyUnit", enemies, 20.0f, 0.5f, 0.05f, {2, 2, 3});
    place("Prefabs/PlayerProjectile", 30, 15.0f, 4.0f, 2.0f, {0.12f, 0.12f, 0.12f});
    place("Prefabs/EnemyProjectile", 20, 25.0f, 3.0f, 1.5f, {0.3f, 0.3f, 0.3f});
    place("Prefabs/BulletImpact", 16, 18.0f, 0.3f, 0.0f, {0.2f, 0.2f, 0.2f});
    place("Prefabs/MuzzleFlash", 1, 0.5f, 2.3f, 0.0f, {0.35f, 0.35f, 0.6f});
    place("Prefabs/HeavyImpact", 2, 12.0f, 1.0f, 0.0f, {3, 3, 3});
    // Long enough for every trail to fill up.
    for (int i = 0; i < 30; ++i) world.Tick(1.0f / 60.0f);
  }
  void Press(const char* path) {
    Vec2 point;
    std::string reason;
    if (!FindPressPoint(world.GetScene(), path, point, reason)) return;
    world.GetTouch().QueueDown(ScriptedPressFingerId, point);
    world.Tick(1.0f / 60.0f);
    world.GetTouch().QueueUp(ScriptedPressFingerId);
    world.Tick(1.0f / 60.0f);
  }
  static WorldOptions Options() {
    WorldOptions o;
    o.assetsRoot = Harrowmark::GameApplication().defaultAssets;
    o.preferenceStorage = std::make_unique<MemoryPreferenceStorage>();
    o.screenWidth = 1280;
    o.screenHeight = 720;
    return o;
  }
  World world;
};

void Counters(benchmark::State& state, const RenderStats& stats) {
  state.counters["draw_calls"] = stats.drawCalls;
  state.counters["state_changes"] = stats.stateChanges;
  state.counters["bytes_uploaded"] = static_cast<double>(stats.bytesUploaded);
  state.counters["items"] = stats.itemsDrawn;
}

// The draw list alone: walking the scene, culling, sorting, building trail ribbons.
void GatherDrawList(benchmark::State& state) {
  BusyBattle battle(static_cast<int>(state.range(0)));
  RenderList list;
  list.Gather(battle.world.GetScene(), 0.0, 1280, 720);
  const TestSupport::AllocationMeter meter;
  for (auto _ : state) list.Gather(battle.world.GetScene(), battle.world.GetTime().gameTime, 1280, 720);
  meter.Report(state);
  state.counters["opaque"] = static_cast<double>(list.Opaque().size());
  state.counters["transparent"] = static_cast<double>(list.Transparent().size());
  state.counters["trail_vertices"] = static_cast<double>(list.TrailVertices().size());
}

// The camera turning a little each frame, as it does while the player aims; with `battleGoesOn`
// the battle also goes on between frames (outside the timing), so every unit, shot and effect
// moves and each moved renderer is placed again as well.
void GatherWhileTurning(benchmark::State& state, bool battleGoesOn) {
  BusyBattle battle(static_cast<int>(state.range(0)));
  Scene& scene = battle.world.GetScene();
  Camera* camera = Camera::Main(scene);
  if (!camera) {
    state.SkipWithError("the battle has no main camera");
    return;
  }
  SceneObject& eye = camera->Object();
  const Quat rest = eye.LocalRotation();
  RenderList list;
  list.Gather(scene, 0.0, 1280, 720);
  int frame = 0;
  // Allocations are counted only without the world's tick in the loop.
  const TestSupport::AllocationMeter meter;
  for (auto _ : state) {
    if (battleGoesOn) {
      state.PauseTiming();
      battle.world.Tick(1.0f / 60.0f);
    }
    eye.SetLocalRotation(rest * Quat::Euler(0.0f, (++frame & 1) ? 0.2f : -0.2f, 0.0f));
    if (battleGoesOn) state.ResumeTiming();
    list.Gather(scene, battle.world.GetTime().gameTime, 1280, 720);
  }
  if (!battleGoesOn) meter.Report(state);
  state.counters["opaque"] = static_cast<double>(list.Opaque().size());
}

void GatherWhileAiming(benchmark::State& state) { GatherWhileTurning(state, false); }
void GatherWhileAimingInBattle(benchmark::State& state) { GatherWhileTurning(state, true); }

// The interface's triangles alone: every canvas, image, fill, outline and glyph of the
// heads-up display laid out again.
void BuildInterfaceBatch(benchmark::State& state) {
  BusyBattle battle;
  FontAtlas font;
  std::string error;
  if (!font.Load(FontAtlas::DefaultFontFile(), error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  InterfaceBatch batch;
  batch.Build(battle.world.GetScene(), &font);
  const TestSupport::AllocationMeter meter;
  for (auto _ : state) batch.Build(battle.world.GetScene(), &font);
  meter.Report(state);
  state.counters["vertices"] = static_cast<double>(batch.Vertices().size());
  state.counters["glyphs"] = batch.GlyphsDrawn();
}

// The capture's painter once it has drawn the world a first time; null (the benchmark skipped
// with the reason) when no context could be made.
FramePainter* StartPainter(benchmark::State& state, OffscreenCapture& capture, Engine::World& world) {
  Picture image;
  std::string error;
  if (!capture.Render(world, image, error)) {
    state.SkipWithError(error.c_str());
    return nullptr;
  }
  return capture.Painter();
}

// One whole painted frame at 1280 x 720 on the offscreen context, waited for to the end
// (glFinish), so the time is the frame time of the software renderer; the world's frame is
// not in it. `interface` shows or hides the interface on top.
void PaintFrame(benchmark::State& state, bool interface) {
  BusyBattle battle(static_cast<int>(state.range(0)));
  OffscreenCapture capture;
  FramePainter* started = StartPainter(state, capture, battle.world);
  if (!started) return;
  FramePainter& painter = *started;
  painter.SetInterfaceVisible(interface);
  for (int i = 0; i < 3; ++i) painter.Paint(battle.world, 1280, 720);
  glFinish();
  const TestSupport::AllocationMeter meter;
  for (auto _ : state) {
    painter.Paint(battle.world, 1280, 720);
    glFinish();
  }
  meter.Report(state);
  Counters(state, painter.Stats());
  state.counters["interface_vertices"] =
      interface ? static_cast<double>(painter.Interface().Batch().Vertices().size()) : 0.0;
}

// The same frame while everything flies on: the world ticks between frames (outside the
// timing), so the instances of every moving unit, shot and effect go up again each frame.
void PaintMovingBattle(benchmark::State& state) {
  BusyBattle battle(static_cast<int>(state.range(0)));
  OffscreenCapture capture;
  FramePainter* started = StartPainter(state, capture, battle.world);
  if (!started) return;
  FramePainter& painter = *started;
  for (int i = 0; i < 3; ++i) {
    battle.world.Tick(1.0f / 60.0f);
    painter.Paint(battle.world, 1280, 720);
  }
  glFinish();
  std::size_t bytes = 0;
  int frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    battle.world.Tick(1.0f / 60.0f);
    state.ResumeTiming();
    painter.Paint(battle.world, 1280, 720);
    glFinish();
    bytes += painter.Stats().bytesUploaded;
    ++frames;
  }
  Counters(state, painter.Stats());
  state.counters["bytes_uploaded"] = frames > 0 ? static_cast<double>(bytes) / frames : 0.0;
}

void PaintBattleWithInterface(benchmark::State& state) { PaintFrame(state, true); }
void PaintBattleWithoutInterface(benchmark::State& state) { PaintFrame(state, false); }

}  // namespace

// The argument is the number of enemies on the field.
BENCHMARK(GatherDrawList)->Arg(20)->Arg(320)->Unit(benchmark::kMicrosecond);
BENCHMARK(GatherWhileAiming)->Arg(20)->Arg(320)->Unit(benchmark::kMicrosecond);
BENCHMARK(GatherWhileAimingInBattle)->Arg(20)->Arg(320)->Unit(benchmark::kMicrosecond);
BENCHMARK(BuildInterfaceBatch)->Unit(benchmark::kMicrosecond);
BENCHMARK(PaintBattleWithInterface)->Arg(20)->Arg(320)->Unit(benchmark::kMillisecond);
BENCHMARK(PaintBattleWithoutInterface)->Arg(20)->Arg(320)->Unit(benchmark::kMillisecond);
BENCHMARK(PaintMovingBattle)->Arg(20)->Arg(320)->Unit(benchmark::kMillisecond);
