// The balance simulator's speed: an autoplayed battle on the shipped content, measured in
// simulated seconds per wall-clock second on one core (goal: at least 1,000, a frame in under
// about 17 microseconds), with the heap allocations of its frames.
#include <benchmark/benchmark.h>

#include <memory>

#include "Engine/Platform/MemoryPreferenceStorage.h"
#include "Engine/Runtime/GameHost.h"
#include "Engine/Runtime/World.h"
#include "Scripts/Core/GameBootstrap.h"
#include "Support/AllocationCounter.h"
#include "Scripts/Input/Autoplayer.h"

namespace {

constexpr float Step = 1.0f / 60.0f;

struct AutoplayedBattle {
  AutoplayedBattle() {
    const Engine::ApplicationInfo app = Harrowmark::GameApplication();
    world = Engine::MakeWorld(app,
                              {.preferenceStorage = std::make_unique<Engine::MemoryPreferenceStorage>(), .seed = 17});
    std::string error;
    Engine::StartGame(*world, app, Harrowmark::InstallGame, {}, error);
  }
  bool Frame() {
    if (!player.BeforeFrame(*world)) return false;
    world->Tick(Step);
    return true;
  }
  std::unique_ptr<Engine::World> world;
  Harrowmark::Autoplayer player;
};

void SimulatedBattle(benchmark::State& state) {
  auto battle = std::make_unique<AutoplayedBattle>();
  // Past the menus and the practice target, into the phases.
  for (int i = 0; i < 60 * 40; ++i) battle->Frame();
  const TestSupport::AllocationMeter meter;
  for (auto _ : state) {
    if (!battle->Frame()) {
      state.PauseTiming();
      battle = std::make_unique<AutoplayedBattle>();
      state.ResumeTiming();
    }
  }
  meter.Report(state);
  state.counters["simulated_seconds_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * Step, benchmark::Counter::kIsRate);
}
BENCHMARK(SimulatedBattle)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace
