/*
 * Times one scheduler pass over 200 endless coroutines, driven by a clock advanced by hand with no
 * world around it, and reports allocations and routine steps per second.
 */
#include <benchmark/benchmark.h>

#include <cstdint>

#include "Engine/Scene/RoutineScheduler.h"
#include "Support/AllocationCounter.h"

namespace {

constexpr int RoutineCount = 200;

// Each resumption writes through the reference, so the counter has to outlive the routine's last
// step.
Engine::Routine LoopFrames(std::uint64_t& steps) {
  for (;;) {
    ++steps;
    co_await Engine::WaitFrame{};
  }
}

// One frame's Resume of a steady crowd of routines, each waiting a frame at a time.
void RoutineSchedulerResume(benchmark::State& state) {
  std::uint64_t steps = 0;
  Engine::RoutineClock clock;
  Engine::RoutineScheduler scheduler;
  for (int i = 0; i < RoutineCount; ++i) scheduler.Start(nullptr, LoopFrames(steps), clock);

  const TestSupport::AllocationMeter meter;
  for (auto _ : state) {
    ++clock.frame;
    clock.gameTime += 1.0 / 60.0;
    clock.realTime += 1.0 / 60.0;
    scheduler.Resume(clock);
  }
  meter.Report(state);

  benchmark::DoNotOptimize(steps);
  state.counters["routines"] = benchmark::Counter(static_cast<double>(scheduler.Count()));
  // One iteration counts as 200 items, one per routine.
  state.SetItemsProcessed(state.iterations() * RoutineCount);
}
BENCHMARK(RoutineSchedulerResume);

}  // namespace
