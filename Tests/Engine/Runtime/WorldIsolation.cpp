// Worlds are self-contained: each reaches its clocks, routines, physics, random generator, log
// and single-service slots through its own scene. Built as its own program so it can also run under
// ThreadSanitizer without building every other test that way.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <thread>
#include <vector>

#include "Engine/Core/Log.h"
#include "Engine/Physics/RayHit.h"
#include "Engine/Platform/MemoryPreferenceStorage.h"
#include "Engine/Physics/SphereCollider.h"
#include "Engine/Runtime/GameHost.h"
#include "Engine/Runtime/World.h"
#include "Engine/Scene/ComponentRegistry.h"
#include "Engine/Scene/Routine.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"
#include "Scripts/Audio/AudioDirector.h"
#include "Scripts/Core/GameBootstrap.h"
#include "Scripts/Core/GameManager.h"
#include "Support/TestWorld.h"
#include "Scripts/Input/Autoplayer.h"

using namespace Engine;

namespace {

// Uses every per-world service each frame: clocks, random draws, ray casts into its own
// physics, a routine on game time, copies through the component registry and the log.
struct Busy : Component {
  ENGINE_COMPONENT(Busy)
  std::uint64_t checksum = 0;
  int routineSteps = 0;
  int hits = 0;
  std::array<RayHit, 8> buffer{};

  void OnFirstFrame() override { StartRoutine(Tick()); }
  void OnFrame() override {
    Random& random = GetWorld().GetRandom();
    checksum = checksum * 31u + random.NextBits() + Time().FrameCount();
    Vec3 from{random.Range(-1.0f, 1.0f), 0.0f, -10.0f};
    hits += GetWorld().GetPhysics().RayCast(from, {0, 0, 1}, 20.0f, buffer);
    if (Time().FrameCount() % 10 == 0) {
      SceneObject& copy = GetScene().Instantiate(Object());
      GetScene().Destroy(copy);
      Log::Info("busy");
    }
  }

  Routine Tick() {
    for (;;) {
      ++routineSteps;
      co_await WaitSeconds{0.05f};
    }
  }
};

struct Outcome {
  std::uint64_t checksum = 0;
  int routineSteps = 0;
  int hits = 0;
  int logged = 0;
  bool operator==(const Outcome&) const = default;
};

// A world with a target sphere and a Busy component, seeded.
struct BusyWorld {
  explicit BusyWorld(std::uint64_t seed) {
    ComponentRegistry::Register<Busy>();
    world.GetRandom().Seed(seed);
    world.StartWithScene("Busy");
    SceneObject& target = world.GetScene().CreateObject("Target");
    target.AddComponent<SphereCollider>()->SetRadius(1.0f);
    busy = world.GetScene().CreateObject("Busy").AddComponent<Busy>();
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) world.Tick(1.0f / 60.0f);
  }
  Outcome Result() const { return {busy->checksum, busy->routineSteps, busy->hits, log.Count(LogLevel::Info)}; }

  LogCapture log;
  World world{TestSupport::TestWorld::MakeOptions({})};
  Busy* busy = nullptr;
};

constexpr int Frames = 300;

Outcome RunAlone(std::uint64_t seed) {
  BusyWorld w(seed);
  w.Frames(Frames);
  return w.Result();
}

// The whole game from its first scene, played by the autoplayer, as the game program runs it.
struct WholeGame {
  explicit WholeGame(std::uint64_t seed) {
    const ApplicationInfo app = Harrowmark::GameApplication();
    world = MakeWorld(app, {.assets = HARROWMARK_SOURCE_ASSETS,
                            .preferenceStorage = std::make_unique<MemoryPreferenceStorage>(),
                            .seed = seed});
    std::string error;
    loaded = StartGame(*world, app, Harrowmark::InstallGame, {}, error);
  }
  void Frame() {
    player.BeforeFrame(*world);
    world->Tick(1.0f / 60.0f);
  }
  Harrowmark::Autoplayer::Summary Summary() { return player.Summarise(*world); }

  std::unique_ptr<World> world;
  Harrowmark::Autoplayer player;
  bool loaded = false;
};

constexpr int GameFrames = 3600;

void ExpectSameGame(const Harrowmark::Autoplayer::Summary& got, const Harrowmark::Autoplayer::Summary& solo,
                    const char* which) {
  EXPECT_EQ(got.started, solo.started) << which;
  EXPECT_EQ(got.phase, solo.phase) << which;
  EXPECT_EQ(got.wave, solo.wave) << which;
  EXPECT_EQ(got.kills, solo.kills) << which;
  EXPECT_EQ(got.score, solo.score) << which;
  EXPECT_EQ(got.shotsFired, solo.shotsFired) << which;
  EXPECT_EQ(got.shotsHit, solo.shotsHit) << which;
  EXPECT_FLOAT_EQ(got.survivalSeconds, solo.survivalSeconds) << which;
}

Harrowmark::Autoplayer::Summary PlayAlone(std::uint64_t seed) {
  WholeGame game(seed);
  for (int i = 0; i < GameFrames; ++i) game.Frame();
  return game.Summary();
}

}  // namespace

TEST(WorldIsolation, TwoWorldsInterleavedOnOneThreadMatchTheirSoloRuns) {
  const Outcome soloA = RunAlone(1);
  const Outcome soloB = RunAlone(2);
  ASSERT_NE(soloA, soloB) << "different seeds must make different runs, or the test proves nothing";
  BusyWorld a(1);
  BusyWorld b(2);
  for (int i = 0; i < Frames; ++i) {
    a.Frames(1);
    b.Frames(1);
  }
  // Both captures live on this thread and see both worlds' lines.
  EXPECT_EQ(a.busy->checksum, soloA.checksum);
  EXPECT_EQ(b.busy->checksum, soloB.checksum);
  EXPECT_EQ(a.busy->routineSteps, soloA.routineSteps);
  EXPECT_EQ(b.busy->routineSteps, soloB.routineSteps);
  EXPECT_EQ(a.busy->hits, soloA.hits);
  EXPECT_EQ(b.busy->hits, soloB.hits);
}

TEST(WorldIsolation, TwoWholeGamesInterleavedOnOneThreadPlayAsTheyDoAlone) {
  // Once, the audio director kept its instance per thread: the second world's director found the
  // first one, removed its own object and with it that world's game manager, silently.
  const auto soloA = PlayAlone(5);
  const auto soloB = PlayAlone(6);
  ASSERT_TRUE(soloA.started && soloB.started) << "the autoplayer must reach a battle, or the test proves little";
  ASSERT_GT(soloA.shotsFired + soloB.shotsFired, 0);
  WholeGame a(5);
  WholeGame b(6);
  ASSERT_TRUE(a.loaded && b.loaded);
  for (WholeGame* game : {&a, &b}) {
    Harrowmark::AudioDirector* director = Harrowmark::AudioDirector::Instance(*game->world);
    ASSERT_NE(director, nullptr);
    EXPECT_EQ(director->SceneOrNull(), &game->world->GetScene()) << "each world has its own director";
  }
  for (int i = 0; i < GameFrames; ++i) {
    a.Frame();
    b.Frame();
  }
  for (WholeGame* game : {&a, &b}) {
    EXPECT_NE(Harrowmark::AudioDirector::Instance(*game->world), nullptr);
    EXPECT_NE(game->world->GetScene().FindComponent<Harrowmark::GameManager>(), nullptr);
  }
  ExpectSameGame(a.Summary(), soloA, "first world");
  ExpectSameGame(b.Summary(), soloB, "second world");
}

TEST(WorldIsolation, ARoutineStartedFromOutsideAFrameJoinsItsOwnWorld) {
  // Once, a routine started outside any frame went to whichever world was built last; when its
  // component died with world A, world B's next frame resumed freed memory.
  auto a = std::make_unique<BusyWorld>(1);
  BusyWorld b(2);
  auto* extra = a->world.GetScene().CreateObject("Extra").AddComponent<Busy>();
  extra->StartRoutine(extra->Tick());
  EXPECT_EQ(a->world.GetRoutines().CountFor(extra), 1u);
  EXPECT_EQ(b.world.GetRoutines().CountFor(extra), 0u);
  a.reset();
  b.Frames(5);
  EXPECT_GT(b.busy->routineSteps, 0);
}

TEST(WorldIsolation, WorldsOnTwoThreadsShareNothing) {
  const Outcome soloA = RunAlone(3);
  const Outcome soloB = RunAlone(4);
  Outcome threadA;
  Outcome threadB;
  std::thread first([&] { threadA = RunAlone(3); });
  std::thread second([&] { threadB = RunAlone(4); });
  first.join();
  second.join();
  EXPECT_EQ(threadA, soloA);
  EXPECT_EQ(threadB, soloB);
  EXPECT_EQ(threadA.logged, Frames / 10) << "a thread's log capture sees only its own world";
}
