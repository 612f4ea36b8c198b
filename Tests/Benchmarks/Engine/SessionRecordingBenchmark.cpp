// What recording a session costs a frame: the same world and the same two fingers moving every
// frame, with the recorder on and off. Recording writes into the file's buffer and allocates
// nothing.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "Engine/Platform/MemoryPreferenceStorage.h"
#include "Engine/Runtime/SessionRecording.h"
#include "Engine/Runtime/World.h"
#include "Support/AllocationCounter.h"

using namespace Engine;

namespace {

void FrameWithFingers(benchmark::State& state) {
  const bool recording = state.range(0) != 0;
  WorldOptions options;
  options.preferenceStorage = std::make_unique<MemoryPreferenceStorage>();
  World world(std::move(options));
  world.StartWithScene("Fingers");
  world.GetTouch().EnableTracking();
  SessionRecorder recorder;
  std::string error;
  // A real file: a recording is put in place by a rename, which /dev/null must never get.
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("harrowmark-bench-session-" + std::to_string(::getpid()) + ".txt");
  if (recording && !recorder.Start(world, file, 1, error)) state.SkipWithError(error.c_str());
  world.GetTouch().QueueDown(1, {300, 300});
  world.GetTouch().QueueDown(2, {1500, 500});
  world.Tick(1.0f / 60.0f);
  float x = 0.0f;
  const TestSupport::AllocationMeter meter;
  for (auto _ : state) {
    x = x > 200.0f ? 0.0f : x + 1.5f;
    world.GetTouch().QueueMove(2, {1500 + x, 500 + 0.5f * x});
    world.Tick(1.0f / 60.0f);
  }
  meter.Report(state);
  state.SetLabel(recording ? "recording" : "not recording");
  recorder.Stop();
  std::error_code ec;
  std::filesystem::remove(file, ec);
}
BENCHMARK(FrameWithFingers)->Arg(0)->Arg(1);

}  // namespace
