#include "Engine/Scene/RoutineScheduler.h"

#include <algorithm>
#include <cmath>

#include "Engine/Core/Log.h"

namespace Engine {

namespace {
// Enough for every routine of a battle and its interface without growing during play.
constexpr std::size_t ReservedRoutines = 64;
}  // namespace

RoutineScheduler::RoutineScheduler() { entries.reserve(ReservedRoutines); }

RoutineScheduler::~RoutineScheduler() {
  ++depth;
  // Re-reads the size: a dying routine's locals may start others, which must die too.
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].state == State::Waiting) {
      --liveCount;
      Destroy(i);
    } else if (entries[i].state != State::Dead) {
      // Only reachable when the scheduler is destroyed from inside one of its routines.
      Log::Error("RoutineScheduler destroyed while one of its routines runs; its frame is leaked");
    }
  }
}

RoutineId RoutineScheduler::Start(const void* owner, Routine routine, const RoutineClock& now) {
  if (!routine.Valid()) {
    Log::Error("RoutineScheduler cannot start an empty routine");
    return 0;
  }
  const RoutineId id = nextId++;
  Entry entry;
  entry.id = id;
  entry.owner = owner;
  entry.root = routine.Release();
  entry.state = State::Running;
  entries.push_back(entry);
  ++liveCount;

  const std::size_t index = entries.size() - 1;
  ++depth;
  Run(index, now);
  --depth;
  const bool waiting = entries[index].state == State::Waiting;
  Collect();
  return waiting ? id : 0;
}

void RoutineScheduler::Stop(RoutineId id) {
  const std::size_t index = IndexOf(id);
  if (index == None) return;
  Entry& entry = entries[index];
  if (entry.state == State::Running) {
    entry.state = State::StopRequested;
    --liveCount;
  } else if (entry.state == State::Waiting) {
    --liveCount;
    ++depth;
    Destroy(index);
    --depth;
  }
  Collect();
}

void RoutineScheduler::StopAll(const void* owner) {
  ++depth;
  // Routines started by dying locals meanwhile are new and keep running.
  const std::size_t count = entries.size();
  for (std::size_t i = 0; i < count; ++i) {
    Entry& entry = entries[i];
    if (entry.owner != owner) continue;
    if (entry.state == State::Running) {
      entry.state = State::StopRequested;
      --liveCount;
    } else if (entry.state == State::Waiting) {
      --liveCount;
      Destroy(i);
    }
  }
  --depth;
  Collect();
}

void RoutineScheduler::Hold(const void* owner) {
  for (Entry& entry : entries)
    if (entry.owner == owner) entry.held = true;
}

bool RoutineScheduler::IsRunning(RoutineId id) const {
  const std::size_t index = IndexOf(id);
  return index != None && (entries[index].state == State::Waiting || entries[index].state == State::Running);
}

std::size_t RoutineScheduler::CountFor(const void* owner) const {
  return static_cast<std::size_t>(std::count_if(entries.begin(), entries.end(), [owner](const Entry& e) {
    return e.owner == owner && (e.state == State::Waiting || e.state == State::Running);
  }));
}

void RoutineScheduler::Resume(const RoutineClock& now) {
  if (depth > 0) {
    Log::Error("RoutineScheduler::Resume called from inside a routine; ignored");
    return;
  }
  ++depth;
  const std::size_t count = entries.size();
  for (std::size_t i = 0; i < count; ++i) {
    Entry& entry = entries[i];
    if (entry.state != State::Waiting || entry.held || !IsDue(entry, now)) continue;
    entry.state = State::Running;
    Run(i, now);
  }
  --depth;
  Collect();
}

bool RoutineScheduler::IsDue(const Entry& entry, const RoutineClock& now) {
  if (now.frame <= entry.frame) return false;
  switch (entry.wait) {
    case RoutineWait::Frame: return true;
    case RoutineWait::GameSeconds: return now.gameTime >= entry.deadline;
    case RoutineWait::RealSeconds: return now.realTime >= entry.deadline;
  }
  return true;
}

std::size_t RoutineScheduler::IndexOf(RoutineId id) const {
  auto it = std::lower_bound(entries.begin(), entries.end(), id,
                             [](const Entry& e, RoutineId value) { return e.id < value; });
  if (it == entries.end() || it->id != id || it->state == State::Dead) return None;
  return static_cast<std::size_t>(it - entries.begin());
}

// Steps the chain until it suspends on a wait or ends. Entering or leaving a nested routine
// suspends one frame and asks for the next to be stepped at once; that hand-over is also
// where a stop requested meanwhile takes effect. The root's promise stays put while the
// entry runs, because nothing destroys a running chain.
void RoutineScheduler::Run(std::size_t index, const RoutineClock& now) {
  Routine::Promise& root = entries[index].root.promise();
  do {
    root.transfer = false;
    root.leaf.resume();
  } while (root.transfer && entries[index].state == State::Running);

  Entry& entry = entries[index];
  if (entry.state == State::StopRequested) {
    Destroy(index);
    return;
  }
  if (entry.root.done()) {
    --liveCount;
    Destroy(index);
    return;
  }
  entry.state = State::Waiting;
  entry.wait = root.waitKind;
  entry.frame = now.frame;
  // NaN would never compare as due; it waits like 0 instead.
  const double seconds = std::isnan(root.waitSeconds) ? 0.0 : static_cast<double>(root.waitSeconds);
  switch (root.waitKind) {
    case RoutineWait::Frame: entry.deadline = 0.0; break;
    case RoutineWait::GameSeconds: entry.deadline = now.gameTime + seconds; break;
    case RoutineWait::RealSeconds: entry.deadline = now.realTime + seconds; break;
  }
}

// The entry is marked dead before any local's destructor runs, so those destructors see a
// consistent scheduler and may call back into it.
void RoutineScheduler::Destroy(std::size_t index) {
  Entry& entry = entries[index];
  entry.state = State::Dead;
  Routine::Handle root = std::exchange(entry.root, nullptr);
  Routine::DestroyChain(root);
}

void RoutineScheduler::Collect() {
  if (depth > 0) return;
  std::erase_if(entries, [](const Entry& e) { return e.state == State::Dead; });
}

}  // namespace Engine
