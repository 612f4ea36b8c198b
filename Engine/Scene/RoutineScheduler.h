#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Engine/Scene/Routine.h"

namespace Engine {

// The times a wait is measured against, advanced by the frame loop.
struct RoutineClock {
  double gameTime = 0.0;
  double realTime = 0.0;
  std::uint64_t frame = 0;
};

// Owns running routines, each tagged with an owner, and resumes them in start order once a
// frame. Every operation may be called from inside a running routine: a routine stopped while
// it runs is destroyed when it next suspends and never resumes. Routines, once started,
// allocate nothing here until they end.
class RoutineScheduler {
 public:
  RoutineScheduler();
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  // Runs the routine at once until its first wait; 0 when it ended (or was stopped) before.
  RoutineId Start(const void* owner, Routine routine, const RoutineClock& now);
  // The routine never resumes again; its locals, and those of routines nested in it, die.
  void Stop(RoutineId id);
  void StopAll(const void* owner);
  // The owner's routines never resume again but keep their locals until StopAll (an owner
  // being destroyed at the end of the frame).
  void Hold(const void* owner);
  bool IsRunning(RoutineId id) const;
  std::size_t Count() const { return liveCount; }
  std::size_t CountFor(const void* owner) const;
  // Resumes every routine whose wait is over; those started meanwhile wait for the next call.
  void Resume(const RoutineClock& now);

 private:
  enum class State : std::uint8_t { Waiting, Running, StopRequested, Dead };

  struct Entry {
    RoutineId id = 0;
    const void* owner = nullptr;
    Routine::Handle root;
    State state = State::Dead;
    RoutineWait wait = RoutineWait::Frame;
    bool held = false;
    std::uint64_t frame = 0;  // of the suspension: resumes only on a later one
    double deadline = 0.0;
  };

  static constexpr std::size_t None = static_cast<std::size_t>(-1);
  static bool IsDue(const Entry& entry, const RoutineClock& now);

  std::size_t IndexOf(RoutineId id) const;
  void Run(std::size_t index, const RoutineClock& now);
  void Destroy(std::size_t index);
  void Collect();

  // Sorted by id, which is start order. Entries are only marked dead while anything runs, so
  // indices stay valid across a resume; they are erased once the outermost call returns.
  std::vector<Entry> entries;
  RoutineId nextId = 1;
  std::size_t liveCount = 0;
  int depth = 0;  // nesting of calls that run routine code (resumes and frame destruction)
};

}  // namespace Engine
