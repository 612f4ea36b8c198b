#include <benchmark/benchmark.h>

#include <memory>

#include "Engine/Platform/MemoryPreferenceStorage.h"
#include "Engine/Runtime/World.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/InterfaceRaycast.h"
#include "Engine/UI/TextLabel.h"
#include "Engine/UI/Toggle.h"
#include "Scripts/Core/GameBootstrap.h"
#include "Scripts/Core/GameManager.h"
#include "Scripts/Player/PlayerBase.h"
#include "Scripts/UI/GameUI.h"
#include "Support/AllocationCounter.h"

// The heads-up display during play on the shipped game: the readouts rebuilt, and the walk a
// renderer makes over the interface. Allocations are counted over the timed loop.
namespace {

constexpr float FrameSeconds = 1.0f / 60.0f;

struct PlayingGame {
  PlayingGame() : world(Options()) {
    Harrowmark::InstallGame(world);
    world.LoadScene("DefencePrototype");
    world.Tick(FrameSeconds);
    ui = world.GetScene().Find("Game Interface")->GetComponent<Harrowmark::GameUI>();
    manager = world.GetScene().Find("[Harrowmark] Game")->GetComponent<Harrowmark::GameManager>();
    ui->acceptTermsToggle->SetIsOn(true);
    ui->continueFromWelcomeButton->Press();
    ui->newGameButton->Press();
    for (int i = 0; i < 30; ++i) world.Tick(FrameSeconds);
  }
  static Engine::WorldOptions Options() {
    Engine::WorldOptions options;
    options.assetsRoot = Harrowmark::GameApplication().defaultAssets;
    options.preferenceStorage = std::make_unique<Engine::MemoryPreferenceStorage>();
    return options;
  }
  // Armour between two values, so the readouts and bars really change on every refresh.
  void ChangeArmour(std::uint64_t frame) {
    Harrowmark::PlayerBase* base = manager->PlayerBase();
    if (frame % 2 == 0) base->TakeDamage(1.5f);
    else base->RestoreArmor(1.5f);
  }

  Engine::World world;
  Harrowmark::GameUI* ui = nullptr;
  Harrowmark::GameManager* manager = nullptr;
};

// Every readout rebuilt, bars and buttons set, crosshair scaled: what one refresh costs.
void HeadsUpDisplayRefresh(benchmark::State& state) {
  PlayingGame game;
  for (int i = 0; i < 4; ++i) game.ui->RefreshGameInformation();  // buffers at their working size
  std::uint64_t frames = 0;
  const TestSupport::AllocationMeter meter;
  for (auto _ : state) {
    game.ChangeArmour(frames++);
    game.ui->RefreshGameInformation();
  }
  meter.Report(state);
}

// A whole frame of the game while playing, with the display refreshed in every frame (the game
// itself refreshes every sixth).
void PlayingFrameWithRefresh(benchmark::State& state) {
  PlayingGame game;
  std::uint64_t frames = 0;
  const TestSupport::AllocationMeter meter;
  for (auto _ : state) {
    game.ChangeArmour(frames++);
    game.ui->RefreshGameInformation();
    game.world.Tick(FrameSeconds);
  }
  meter.Report(state);
}

// What a renderer does each frame: every drawn graphic in order, with its screen rectangle.
void InterfaceDrawWalk(benchmark::State& state) {
  PlayingGame game;
  int graphics = 0;
  float sink = 0.0f;
  const TestSupport::AllocationMeter meter;
  for (auto _ : state) {
    graphics = 0;
    Engine::ForEachGraphicInDrawOrder(game.world.GetScene(), [&](Engine::Graphic& g, const Engine::Rect& screen) {
      sink += screen.width + g.DrawColor().a;
      ++graphics;
    });
  }
  meter.Report(state);
  benchmark::DoNotOptimize(sink);
  state.counters["graphics"] = graphics;
}

}  // namespace

BENCHMARK(HeadsUpDisplayRefresh)->Unit(benchmark::kNanosecond);
BENCHMARK(PlayingFrameWithRefresh)->Unit(benchmark::kMicrosecond);
BENCHMARK(InterfaceDrawWalk)->Unit(benchmark::kMicrosecond);
