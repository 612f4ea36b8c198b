#pragma once
#include <benchmark/benchmark.h>

#include <cstdint>

// Counts every global operator new while linked into a program (benchmarks only).
namespace TestSupport {

std::uint64_t AllocationCount();

// Started just before a benchmark's timed loop: what the loop has allocated since.
class AllocationMeter {
 public:
  AllocationMeter() : before(AllocationCount()) {}
  std::uint64_t Allocations() const { return AllocationCount() - before; }
  // Right after the loop: the allocations per iteration (a frame, in the frame benchmarks) as
  // the counter `name`, counted before the counter itself is stored.
  double Report(benchmark::State& state, const char* name = "allocs_per_frame") const {
    const std::uint64_t allocations = Allocations();
    const double iterations = static_cast<double>(state.iterations());
    const double perIteration = iterations > 0 ? static_cast<double>(allocations) / iterations : 0.0;
    state.counters[name] = perIteration;
    return perIteration;
  }

 private:
  std::uint64_t before;
};

}  // namespace TestSupport
