/*
 * Checks the coroutine scheduler's behaviour on a clock that advances only when a test says so, so
 * no real time passes. Small coroutines write step counts, flags and trace strings through
 * references into the test's locals. The tests start them, advance the clock and resume, then
 * compare what was written. Because Stop and StopAll may be called from outside, from inside a
 * running routine or from a nested one, many cases pin down when the coroutine frame is destroyed
 * relative to the call. Helpers that leave a mark in their destructor make that moment visible.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Engine/Core/Log.h"
#include "Engine/Scene/Routine.h"
#include "Engine/Scene/RoutineScheduler.h"

using Engine::Routine;
using Engine::RoutineClock;
using Engine::RoutineId;
using Engine::WaitFrame;
using Engine::WaitRealSeconds;
using Engine::WaitSeconds;

namespace {

using Trace = std::vector<std::string>;

// Placed as a local in a coroutine, it shows when the coroutine's frame is torn down. Copying is
// deleted because a dying copy would set the flag while the original is still alive.
struct DestructionFlag {
  explicit DestructionFlag(bool& flag_) : flag(&flag_) {}
  DestructionFlag(const DestructionFlag&) = delete;
  DestructionFlag& operator=(const DestructionFlag&) = delete;
  ~DestructionFlag() { *flag = true; }
  // Not owned: the bool must outlive the coroutine that holds this object.
  bool* flag;
};

// Writes its mark into the shared trace instead of a flag, so a test can check the order of
// destruction against other steps and other locals.
struct DestructionNote {
  DestructionNote(Trace& trace_, std::string note_) : trace(&trace_), note(std::move(note_)) {}
  DestructionNote(const DestructionNote&) = delete;
  DestructionNote& operator=(const DestructionNote&) = delete;
  ~DestructionNote() { trace->push_back(note); }
  Trace* trace;
  std::string note;
};

// Runs code from within a destructor, which lets a test call the scheduler while a routine is
// being destroyed. The callback must be set and must not throw, since an exception leaving a
// destructor ends the program.
struct DestructionCallback {
  explicit DestructionCallback(std::function<void()> callback_) : callback(std::move(callback_)) {}
  DestructionCallback(const DestructionCallback&) = delete;
  DestructionCallback& operator=(const DestructionCallback&) = delete;
  ~DestructionCallback() { callback(); }
  std::function<void()> callback;
};

// Stamps an entry with the frame at the moment of the call: "inner end" written in frame 2 becomes
// "inner end@2".
std::string At(const std::string& what, const RoutineClock& clock) {
  return what + "@" + std::to_string(clock.frame);
}

// The count goes up before the wait, so steps equals one for the start plus one per resume. The
// wait is taken by value and lives in the coroutine frame, where the same object is awaited again
// on each pass.
template <class Wait>
Routine LoopOn(Wait wait, int& steps) {
  for (;;) {
    ++steps;
    co_await wait;
  }
}

// An ordinary function, not a coroutine: it hands on the routine that LoopOn creates, so no extra
// nesting level arises.
Routine LoopFrames(int& steps) { return LoopOn(WaitFrame{}, steps); }

Routine LoopFramesWithLocal(int& steps, bool& destroyed) {
  // Constructed only once the body begins to run, so a routine dropped before its start would
  // leave the flag untouched.
  DestructionFlag flag(destroyed);
  for (;;) {
    ++steps;
    co_await WaitFrame{};
  }
}

// Reads the clock through a reference after the wait, so it must be given the very clock the test
// advances. Until the wait ends, frame keeps the value the test put there.
template <class Wait>
Routine RecordResumeFrame(Wait wait, const RoutineClock& clock, std::uint64_t& frame) {
  co_await wait;
  frame = clock.frame;
}

// Waits before it writes, so starting it leaves no trace and each resume adds one entry. The name
// is held by value because the coroutine outlives the call that made it.
Routine Named(Trace& trace, std::string name) {
  for (;;) {
    co_await WaitFrame{};
    trace.push_back(name);
  }
}

// The note is a local, so its entry follows "inner end" when the body finishes, and appears
// without "inner end" when the routine is destroyed during a wait.
Routine Inner(Trace& trace, const RoutineClock& clock, int frames) {
  DestructionNote note(trace, "inner local destroyed");
  trace.push_back(At("inner begin", clock));
  // With frames = 2 and a start in frame 0, the waits end in frames 1 and 2, giving "inner end@2".
  // With 0 the routine finishes without suspending.
  for (int i = 0; i < frames; ++i) co_await WaitFrame{};
  trace.push_back(At("inner end", clock));
}

// Has no wait of its own, so its two entries carry the same frames as the beginning and end of
// Inner.
Routine Middle(Trace& trace, const RoutineClock& clock, int innerFrames) {
  trace.push_back(At("middle begin", clock));
  co_await Inner(trace, clock, innerFrames);
  trace.push_back(At("middle end", clock));
}

Routine Outer(Trace& trace, const RoutineClock& clock, int innerFrames) {
  DestructionNote note(trace, "outer local destroyed");
  trace.push_back(At("outer begin", clock));
  co_await Middle(trace, clock, innerFrames);
  trace.push_back(At("outer end", clock));
  // Adds one wait in the outermost routine itself, which shows that it can still suspend and
  // resume normally after its nested routine has ended.
  co_await WaitFrame{};
  trace.push_back(At("outer after", clock));
}

// With framesFirst = 0 the exception is thrown during Start; with 1 it is thrown from the first
// Resume in a later frame.
Routine Throws(std::string message, int framesFirst) {
  for (int i = 0; i < framesFirst; ++i) co_await WaitFrame{};
  throw std::runtime_error(message);
}

// Only the addresses of these two serve, as distinct owner keys; their values are not read.
int ownerA = 0;
int ownerB = 0;

// A scheduler on a hand-advanced clock. Each test declares it after the state its routines
// touch, so routines still running at the end die while that state is alive.
struct Frames {
  // The clock moves before Resume is called, so a wait begun in the previous frame sees a new
  // frame number. Passing different steps would let game time and real time drift apart.
  void Next(double gameStep = 1.0 / 60.0, double realStep = 1.0 / 60.0) {
    ++clock.frame;
    clock.gameTime += gameStep;
    clock.realTime += realStep;
    scheduler.Resume(clock);
  }

  // Declared before the scheduler and therefore destroyed after it: routines still waiting at the
  // end may hold references to this clock.
  RoutineClock clock;
  Engine::RoutineScheduler scheduler;
};

TEST(RoutineScheduler, StartRunsUntilTheFirstWait) {
  int steps = 0;
  Trace trace;
  Frames frames;
  Engine::RoutineScheduler& scheduler = frames.scheduler;
  // Start runs the body synchronously up to its first wait, which is why one step is already
  // counted before any Resume.
  const RoutineId id = scheduler.Start(&ownerA, LoopFrames(steps), frames.clock);
  EXPECT_NE(id, 0u);
  EXPECT_EQ(steps, 1);
  EXPECT_TRUE(scheduler.IsRunning(id));
  EXPECT_EQ(scheduler.Count(), 1u);
  EXPECT_EQ(scheduler.CountFor(&ownerA), 1u);
  EXPECT_EQ(scheduler.CountFor(&ownerB), 0u);

  // A routine that finishes within Start leaves nothing to refer to, so the result is 0 and the
  // count stays at the one routine from above.
  EXPECT_EQ(scheduler.Start(&ownerA, Inner(trace, frames.clock, 0), frames.clock), 0u);
  EXPECT_EQ(trace, (Trace{"inner begin@0", "inner end@0", "inner local destroyed"}));
  EXPECT_EQ(scheduler.Count(), 1u);
}

// A wait gives up at least the rest of the current frame, whatever its duration. Zero, negative
// and NaN durations behave like a plain frame wait.
TEST(RoutineScheduler, EveryWaitResumesOnALaterFrame) {
  struct Case {
    const char* name;
    std::function<Routine(int&)> make;
  };
  // Every ordered comparison with NaN is false, so a due time computed from it could leave a
  // routine waiting forever. This case pins that it resumes in the next frame instead.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {"frame", [](int& s) { return LoopOn(WaitFrame{}, s); }},
      {"game 0", [](int& s) { return LoopOn(WaitSeconds{0.0f}, s); }},
      {"game negative", [](int& s) { return LoopOn(WaitSeconds{-1.0f}, s); }},
      {"game NaN", [nan](int& s) { return LoopOn(WaitSeconds{nan}, s); }},
      {"real 0", [](int& s) { return LoopOn(WaitRealSeconds{0.0f}, s); }},
      {"real negative", [](int& s) { return LoopOn(WaitRealSeconds{-3.0f}, s); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int steps = 0;
    Engine::RoutineScheduler scheduler;
    RoutineClock now;
    scheduler.Start(nullptr, c.make(steps), now);
    ASSERT_EQ(steps, 1);
    // Time passing within the frame of the suspension does not count.
    now.gameTime += 10.0;
    now.realTime += 10.0;
    // Still frame 0, although 10 seconds have passed on both clocks: the frame number alone holds
    // the routine back.
    scheduler.Resume(now);
    EXPECT_EQ(steps, 1);
    ++now.frame;
    scheduler.Resume(now);
    EXPECT_EQ(steps, 2);
    // The routine has just suspended again in frame 1, so a second Resume with the same frame must
    // not run it.
    scheduler.Resume(now);
    EXPECT_EQ(steps, 2);
  }
}

TEST(RoutineScheduler, TimedWaitsFollowTheirOwnClock) {
  struct Case {
    const char* name;
    std::function<Routine(const RoutineClock&, std::uint64_t&)> make;
    double gameStep;
    double realStep;
    std::uint64_t expectedFrames;  // 0: still waiting after 40 frames
  };
  // The steps are exact binary fractions, so sums meet the due time without rounding: four steps
  // of 0.25 make exactly 1.0. A step of 2.0 overshoots a 0.5 second wait and still resumes in the
  // first frame. A clock that stands still keeps its own waits pending while the other clock runs
  // on.
  const Case cases[] = {
      {"game 1 s", [](const RoutineClock& c, std::uint64_t& f) { return RecordResumeFrame(WaitSeconds{1.0f}, c, f); },
       0.25, 0.25, 4},
      {"game 1 s, time scale 0",
       [](const RoutineClock& c, std::uint64_t& f) { return RecordResumeFrame(WaitSeconds{1.0f}, c, f); }, 0.0, 0.25, 0},
      {"game 0.5 s, long frame",
       [](const RoutineClock& c, std::uint64_t& f) { return RecordResumeFrame(WaitSeconds{0.5f}, c, f); }, 2.0, 2.0, 1},
      {"real 1 s, paused",
       [](const RoutineClock& c, std::uint64_t& f) { return RecordResumeFrame(WaitRealSeconds{1.0f}, c, f); }, 0.0,
       0.25, 4},
      {"real 1 s, real clock stalled",
       [](const RoutineClock& c, std::uint64_t& f) { return RecordResumeFrame(WaitRealSeconds{1.0f}, c, f); }, 0.25,
       0.0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Waits count from the moment of suspension, not from zero.
    RoutineClock now{.gameTime = 7.0, .realTime = 30.0, .frame = 100};
    std::uint64_t resumedAt = 0;
    Engine::RoutineScheduler scheduler;
    scheduler.Start(nullptr, c.make(now, resumedAt), now);
    // Ends at the first resume or after 40 frames. At 0.25 per frame that is 10 seconds, far
    // beyond the longest wait in the table.
    for (int i = 0; i < 40 && resumedAt == 0; ++i) {
      ++now.frame;
      now.gameTime += c.gameStep;
      now.realTime += c.realStep;
      scheduler.Resume(now);
    }
    // A resume in frame 104 gives 104 - 100 = 4. Zero is handled apart because the unsigned
    // subtraction would wrap around.
    EXPECT_EQ(resumedAt == 0 ? 0 : resumedAt - 100, c.expectedFrames);
  }
}

TEST(RoutineScheduler, NestedRoutinesStartAtOnceAndTheOuterWaitsForThem) {
  Trace trace;
  Frames frames;
  const RoutineId id = frames.scheduler.Start(&ownerA, Outer(trace, frames.clock, 2), frames.clock);
  EXPECT_EQ(trace, (Trace{"outer begin@0", "middle begin@0", "inner begin@0"}));
  frames.Next();
  // Frame 1 ends only the first of Inner's two waits, so nothing new is written.
  EXPECT_EQ(trace.size(), 3u);
  frames.Next();
  // The end of Inner continues Middle and then Outer within the same Resume, so all three end
  // entries carry frame 2. Outer then stops at its own wait.
  EXPECT_EQ(trace, (Trace{"outer begin@0", "middle begin@0", "inner begin@0", "inner end@2", "inner local destroyed",
                          "middle end@2", "outer end@2"}));
  EXPECT_TRUE(frames.scheduler.IsRunning(id));
  frames.Next();
  EXPECT_EQ(trace.back(), "outer local destroyed");
  // The body finishes in frame 3 and its local dies in that same Resume, just after the last
  // entry.
  EXPECT_EQ(trace[trace.size() - 2], "outer after@3");
  EXPECT_FALSE(frames.scheduler.IsRunning(id));
  EXPECT_EQ(frames.scheduler.Count(), 0u);
}

TEST(RoutineScheduler, NestedRoutineThatNeverWaitsContinuesTheOuterAtOnce) {
  Trace trace;
  Frames frames;
  // With no waits inside, the whole chain runs through within Start until Outer reaches its own
  // wait, so every entry is stamped with frame 0.
  frames.scheduler.Start(&ownerA, Outer(trace, frames.clock, 0), frames.clock);
  EXPECT_EQ(trace, (Trace{"outer begin@0", "middle begin@0", "inner begin@0", "inner end@0", "inner local destroyed",
                          "middle end@0", "outer end@0"}));
}

TEST(RoutineScheduler, StoppedRoutineIsDestroyedAndNeverResumes) {
  int steps = 0;
  bool destroyed = false;
  Frames frames;
  const RoutineId id = frames.scheduler.Start(&ownerA, LoopFramesWithLocal(steps, destroyed), frames.clock);
  frames.Next();
  ASSERT_EQ(steps, 2);
  // Called from outside any routine, Stop destroys the coroutine before it returns, so the flag
  // can be checked on the next line.
  frames.scheduler.Stop(id);
  EXPECT_TRUE(destroyed);
  EXPECT_FALSE(frames.scheduler.IsRunning(id));
  EXPECT_EQ(frames.scheduler.Count(), 0u);
  frames.Next();
  frames.Next();
  EXPECT_EQ(steps, 2);
  frames.scheduler.Stop(id);  // stopping twice is harmless
  frames.scheduler.Stop(0);
}

// The id names the outermost routine, and stopping it takes down the chain it awaits. The
// innermost local dies first, while the outer frame still exists, and no "end" entry appears
// because code behind a wait is not run.
TEST(RoutineScheduler, StoppingAnOuterRoutineDestroysItsNestedOneFirst) {
  Trace trace;
  Frames frames;
  const RoutineId id = frames.scheduler.Start(&ownerA, Outer(trace, frames.clock, 5), frames.clock);
  frames.Next();
  frames.scheduler.Stop(id);
  EXPECT_EQ(trace, (Trace{"outer begin@0", "middle begin@0", "inner begin@0", "inner local destroyed",
                          "outer local destroyed"}));
  // Six more frames outlast Inner's five waits, so a leftover resume would show up in the trace.
  for (int i = 0; i < 6; ++i) frames.Next();
  EXPECT_EQ(trace.size(), 5u);
}

// The id is taken by reference because its value exists only after Start returns. It may be read
// only after the first wait, when the test has stored it.
Routine StopsItself(Engine::RoutineScheduler& scheduler, const RoutineId& self, bool& destroyed, Trace& trace) {
  DestructionFlag flag(destroyed);
  co_await WaitFrame{};
  // The routine stops counting as running at once, but its frame must stay alive while its own
  // code is executing. Destruction waits until the next co_await.
  scheduler.Stop(self);
  trace.push_back(scheduler.IsRunning(self) ? "still running" : "stopped");
  trace.push_back(destroyed ? "destroyed while running" : "alive until its wait");
  co_await WaitFrame{};
  trace.push_back("resumed after its stop");
}

TEST(RoutineScheduler, RoutineStoppingItselfEndsAtItsNextWait) {
  RoutineId id = 0;
  bool destroyed = false;
  Trace trace;
  Frames frames;
  id = frames.scheduler.Start(&ownerA, StopsItself(frames.scheduler, id, destroyed, trace), frames.clock);
  frames.Next();
  EXPECT_EQ(trace, (Trace{"stopped", "alive until its wait"}));
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(frames.scheduler.Count(), 0u);
  frames.Next();
  EXPECT_EQ(trace.size(), 2u);
}

Routine StopsOwnerAfterAFrame(Engine::RoutineScheduler& scheduler, const void* owner, const bool& otherDestroyed,
                              Trace& trace) {
  co_await WaitFrame{};
  // Destroys the owner's other, suspended routines during the call. The caller itself lives on to
  // its next wait, yet is already left out of the count.
  scheduler.StopAll(owner);
  trace.push_back(otherDestroyed ? "other destroyed at once" : "other still alive");
  trace.push_back("count " + std::to_string(scheduler.CountFor(owner)));
  co_await WaitFrame{};
  trace.push_back("resumed after its stop");
}

// The game's "stop every routine on the manager", called from inside one of them.
TEST(RoutineScheduler, StopAllFromInsideOneOfTheOwnersRoutines) {
  Trace trace;
  bool otherDestroyed = false;
  int otherSteps = 0;
  int foreignSteps = 0;
  Frames frames;
  Engine::RoutineScheduler& scheduler = frames.scheduler;
  scheduler.Start(&ownerA, StopsOwnerAfterAFrame(scheduler, &ownerA, otherDestroyed, trace), frames.clock);
  // Started later, so due later in the same Resume: once stopped it must not run.
  scheduler.Start(&ownerA, LoopFramesWithLocal(otherSteps, otherDestroyed), frames.clock);
  scheduler.Start(&ownerB, LoopFrames(foreignSteps), frames.clock);
  frames.Next();
  EXPECT_EQ(trace, (Trace{"other destroyed at once", "count 0"}));
  // The single step comes from Start; the stop arrived before this routine's turn in the Resume.
  EXPECT_EQ(otherSteps, 1);
  // One step from Start and one from this Resume: a stop for one owner leaves routines of another
  // untouched.
  EXPECT_EQ(foreignSteps, 2);
  EXPECT_EQ(scheduler.CountFor(&ownerA), 0u);
  EXPECT_EQ(scheduler.CountFor(&ownerB), 1u);
  frames.Next();
  EXPECT_EQ(trace.size(), 2u);
  EXPECT_EQ(foreignSteps, 3);
}

Routine RestartsItsOwner(Engine::RoutineScheduler& scheduler, const RoutineClock& clock, const void* owner,
                         int& replacementSteps, Trace& trace) {
  co_await WaitFrame{};
  scheduler.StopAll(owner);
  // The stop covers only routines that exist when StopAll is called. The replacement has the same
  // owner as the caller, which is still waiting to be destroyed, but must not be taken down with
  // it.
  scheduler.Start(owner, LoopFrames(replacementSteps), clock);
  co_await WaitFrame{};
  trace.push_back("resumed after its stop");
}

// A new game begun from inside the old game's script: the old script dies, the new one runs.
TEST(RoutineScheduler, RoutineStartedAfterStopAllFromInsideSurvives) {
  int replacementSteps = 0;
  Trace trace;
  Frames frames;
  frames.scheduler.Start(&ownerA, RestartsItsOwner(frames.scheduler, frames.clock, &ownerA, replacementSteps, trace),
                         frames.clock);
  frames.Next();
  // Counts the first step, run inside Start. The Resume in progress does not give the new routine
  // a second one.
  EXPECT_EQ(replacementSteps, 1);
  EXPECT_EQ(frames.scheduler.CountFor(&ownerA), 1u);
  frames.Next();
  EXPECT_EQ(replacementSteps, 2);
  EXPECT_TRUE(trace.empty());
}

// Awaited rather than started, so it has no id or owner of its own in the scheduler. Stopping the
// owner must reach it through the outer routine that awaits it.
Routine StopsOwnerWhenResumed(Engine::RoutineScheduler& scheduler, const void* owner, Trace& trace) {
  DestructionNote note(trace, "inner local destroyed");
  co_await WaitFrame{};
  scheduler.StopAll(owner);
  trace.push_back("inner stopped its owner");
  co_await WaitFrame{};
  trace.push_back("inner resumed after its stop");
}

Routine AwaitsOwnerStopper(Engine::RoutineScheduler& scheduler, const void* owner, Trace& trace) {
  DestructionNote note(trace, "outer local destroyed");
  co_await StopsOwnerWhenResumed(scheduler, owner, trace);
  trace.push_back("outer continued after its stop");
}

// The stop is requested deep in the chain and takes effect at the inner routine's next wait. Both
// frames are then destroyed, inner before outer, and neither continues.
TEST(RoutineScheduler, StopAllFromInsideANestedRoutineEndsTheWholeChain) {
  Trace trace;
  Frames frames;
  frames.scheduler.Start(&ownerA, AwaitsOwnerStopper(frames.scheduler, &ownerA, trace), frames.clock);
  frames.Next();
  EXPECT_EQ(trace, (Trace{"inner stopped its owner", "inner local destroyed", "outer local destroyed"}));
  frames.Next();
  EXPECT_EQ(trace.size(), 3u);
  EXPECT_EQ(frames.scheduler.Count(), 0u);
}

// Asks for the stop and ends at once, without a wait in which the stop could take effect.
Routine StopsThenReturns(Engine::RoutineScheduler& scheduler, const RoutineId* self, const void* owner,
                         bool waitFirst, Trace& trace) {
  if (waitFirst) co_await WaitFrame{};
  // A non-null self selects stopping by id; otherwise the stop goes by owner. The pointer is
  // followed only here, so with waitFirst set the id has been stored by then.
  if (self) scheduler.Stop(*self);
  else scheduler.StopAll(owner);
  trace.push_back("inner asked for the stop");
}

// The nested routine ends normally after asking for the stop, so control would ordinarily come
// back here. The entry after the co_await would reveal that the chain carried on despite the stop.
Routine AwaitsStopThenReturn(Engine::RoutineScheduler& scheduler, const RoutineId* self, const void* owner,
                             bool waitFirst, Trace& trace) {
  DestructionNote note(trace, "outer local destroyed");
  co_await StopsThenReturns(scheduler, self, owner, waitFirst, trace);
  trace.push_back("outer continued after its stop");
  co_await WaitFrame{};
  trace.push_back("outer resumed after its stop");
}

// The hand-back from a nested routine that ended is where the stop takes effect: by its
// owner from the first steps that Start runs, and by its owner or its id from a later Resume
// (the id is known only once Start has returned).
TEST(RoutineScheduler, StopFromANestedRoutineThatReturnsAtOnceEndsTheChain) {
  struct Case {
    bool byId;
    bool waitFirst;
  };
  for (Case c : {Case{false, false}, Case{false, true}, Case{true, true}}) {
    Trace trace;
    RoutineId id = 0;
    Frames frames;
    id = frames.scheduler.Start(
        &ownerA, AwaitsStopThenReturn(frames.scheduler, c.byId ? &id : nullptr, &ownerA, c.waitFirst, trace),
        frames.clock);
    if (!c.waitFirst) {
      EXPECT_EQ(id, 0u) << "stopped within Start, nothing is left to name";
    }
    for (int i = 0; i < 3; ++i) frames.Next();
    EXPECT_EQ(trace, (Trace{"inner asked for the stop", "outer local destroyed"}))
        << "by id " << c.byId << ", wait first " << c.waitFirst;
    EXPECT_EQ(frames.scheduler.Count(), 0u);
  }
}

// Its second wait keeps the starter itself alive past the start, so both routines are present in
// the following frame.
Routine StartsAnother(Engine::RoutineScheduler& scheduler, const RoutineClock& startClock, int& startedSteps,
                      RoutineId& startedId) {
  co_await WaitFrame{};
  startedId = scheduler.Start(nullptr, LoopFrames(startedSteps), startClock);
  co_await WaitFrame{};
}

TEST(RoutineScheduler, RoutineStartedDuringResumeWaitsForTheNextOne) {
  int startedSteps = 0;
  RoutineId startedId = 0;
  // Even a start stamped with an older frame must not be picked up by the running Resume.
  const RoutineClock staleClock;
  Frames frames;
  frames.scheduler.Start(&ownerA, StartsAnother(frames.scheduler, staleClock, startedSteps, startedId), frames.clock);
  frames.Next();
  EXPECT_EQ(startedSteps, 1);
  EXPECT_TRUE(frames.scheduler.IsRunning(startedId));
  frames.Next();
  EXPECT_EQ(startedSteps, 2);
}

// Stops the starter in its first steps, which run while the starter is still inside its call to
// Start.
Routine StopsItsStarter(Engine::RoutineScheduler& scheduler, const RoutineId& starter, int& steps) {
  scheduler.Stop(starter);
  for (;;) {
    ++steps;
    co_await WaitFrame{};
  }
}

// Here the stop comes from another routine, but this one is still on the call stack beneath it.
// Destroying its frame then would leave Start returning into freed memory, so it must survive
// until its next wait.
Routine StartsItsOwnStopper(Engine::RoutineScheduler& scheduler, const RoutineClock& clock, const RoutineId& self,
                            int& stopperSteps, bool& destroyed, Trace& trace) {
  DestructionFlag flag(destroyed);
  co_await WaitFrame{};
  scheduler.Start(nullptr, StopsItsStarter(scheduler, self, stopperSteps), clock);
  trace.push_back(destroyed ? "destroyed under the call" : "continues to its wait");
  co_await WaitFrame{};
  trace.push_back("resumed after its stop");
}

TEST(RoutineScheduler, RoutineStartedFromARoutineMayStopIt) {
  RoutineId id = 0;
  int stopperSteps = 0;
  bool destroyed = false;
  Trace trace;
  Frames frames;
  id = frames.scheduler.Start(
      &ownerA, StartsItsOwnStopper(frames.scheduler, frames.clock, id, stopperSteps, destroyed, trace), frames.clock);
  frames.Next();
  EXPECT_EQ(trace, (Trace{"continues to its wait"}));
  EXPECT_TRUE(destroyed);
  frames.Next();
  EXPECT_EQ(trace.size(), 1u);
  // One step inside Start and one in the second frame: the stopper outlives the routine that
  // started it.
  EXPECT_EQ(stopperSteps, 2);
}

// Removing "b" must neither reorder the rest nor let a newcomer take its place in the order: "d"
// and "e" come after "c".
TEST(RoutineScheduler, ResumeFollowsStartOrder) {
  Trace trace;
  Frames frames;
  Engine::RoutineScheduler& scheduler = frames.scheduler;
  scheduler.Start(nullptr, Named(trace, "a"), frames.clock);
  const RoutineId b = scheduler.Start(nullptr, Named(trace, "b"), frames.clock);
  scheduler.Start(nullptr, Named(trace, "c"), frames.clock);
  frames.Next();
  scheduler.Stop(b);
  scheduler.Start(nullptr, Named(trace, "d"), frames.clock);
  scheduler.Start(nullptr, Named(trace, "e"), frames.clock);
  // Drops the first frame's entries, so the comparison covers only the order after the stop and
  // the two new starts.
  trace.clear();
  frames.Next();
  EXPECT_EQ(trace, (Trace{"a", "c", "d", "e"}));
}

TEST(RoutineScheduler, ExceptionIsLoggedAndEndsOnlyThatRoutine) {
  Engine::LogCapture log;
  int steps = 0;
  Frames frames;
  Engine::RoutineScheduler& scheduler = frames.scheduler;
  scheduler.Start(nullptr, LoopFrames(steps), frames.clock);
  // The exception does not leave Start: it is logged, and the routine counts as ended, hence the
  // 0.
  EXPECT_EQ(scheduler.Start(nullptr, Throws("jammed at start", 0), frames.clock), 0u);
  const RoutineId later = scheduler.Start(nullptr, Throws("jammed later", 1), frames.clock);
  EXPECT_EQ(log.Count(Engine::LogLevel::Error), 1);
  EXPECT_TRUE(log.Contains("jammed at start"));
  frames.Next();
  EXPECT_EQ(log.Count(Engine::LogLevel::Error), 2);
  EXPECT_TRUE(log.Contains("jammed later"));
  EXPECT_FALSE(scheduler.IsRunning(later));
  EXPECT_EQ(scheduler.Count(), 1u);
  frames.Next();
  // One step from Start and one from each of the two frames, so the failures beside it cost this
  // routine nothing.
  EXPECT_EQ(steps, 3);
}

// The exception thrown in the nested routine comes out of the co_await, where an ordinary try
// block can catch it.
Routine AwaitsThrower(Trace& trace, bool catchIt) {
  DestructionNote note(trace, "outer local destroyed");
  if (catchIt) {
    try {
      co_await Throws("nested jam", 1);
    } catch (const std::runtime_error& error) {
      trace.push_back(std::string("caught ") + error.what());
    }
  } else {
    co_await Throws("nested jam", 1);
  }
  // Placed after the try block because C++ does not allow co_await inside a catch handler.
  co_await WaitFrame{};
  trace.push_back("outer continued");
}

// A caught exception counts as handled: nothing is logged and the outer routine runs on in the
// next frame. Left uncaught, it ends the outer routine too and is logged once, not once per
// routine it passes through.
TEST(RoutineScheduler, NestedExceptionReachesTheAwaitingRoutine) {
  {
    Engine::LogCapture log;
    Trace trace;
    Frames frames;
    frames.scheduler.Start(nullptr, AwaitsThrower(trace, true), frames.clock);
    frames.Next();
    frames.Next();
    EXPECT_EQ(trace, (Trace{"caught nested jam", "outer continued", "outer local destroyed"}));
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0);
  }
  {
    Engine::LogCapture log;
    Trace trace;
    Frames frames;
    frames.scheduler.Start(nullptr, AwaitsThrower(trace, false), frames.clock);
    frames.Next();
    EXPECT_EQ(trace, (Trace{"outer local destroyed"}));
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains("nested jam"));
    EXPECT_EQ(frames.scheduler.Count(), 0u);
  }
}

Routine HoldsCallback(std::function<void()> onDestroyed) {
  DestructionCallback callback(std::move(onDestroyed));
  for (;;) co_await WaitFrame{};
}

TEST(RoutineScheduler, DyingLocalsMayCallBackIntoTheScheduler) {
  RoutineId second = 0;
  bool secondDestroyed = false;
  int startedSteps = 0;
  Frames frames;
  Engine::RoutineScheduler& scheduler = frames.scheduler;
  // Runs while StopAll is at work: it stops a routine that the same StopAll also covers, then
  // starts a new one for the same owner. The captures are by reference, since second receives its
  // id only afterwards.
  scheduler.Start(&ownerA, HoldsCallback([&] {
                    scheduler.Stop(second);
                    scheduler.Start(&ownerA, LoopFrames(startedSteps), frames.clock);
                  }),
                  frames.clock);
  second = scheduler.Start(&ownerA, HoldsCallback([&] { secondDestroyed = true; }), frames.clock);
  // Enough to outgrow the reserved storage, so starting from a dying local moves the entries.
  for (int i = 0; i < 64; ++i) scheduler.Start(&ownerB, LoopFrames(startedSteps), frames.clock);
  // Discards the 64 first steps counted by the starts above, so the later checks see only what
  // follows.
  startedSteps = 0;
  scheduler.StopAll(&ownerA);
  EXPECT_TRUE(secondDestroyed);
  EXPECT_FALSE(scheduler.IsRunning(second));
  EXPECT_EQ(scheduler.CountFor(&ownerA), 1u);  // the one started while dying is new
  EXPECT_EQ(startedSteps, 1);
  frames.Next();
  // The routine started by the dying local has taken two steps, one in Start and one here; the 64
  // others took one each.
  EXPECT_EQ(startedSteps, 2 + 64);
}

Routine ResumesItsScheduler(Engine::RoutineScheduler& scheduler, const RoutineClock& clock, bool& continued) {
  co_await WaitFrame{};
  // A Resume inside a Resume is refused with a logged error and returns, so the routine goes on to
  // its end.
  scheduler.Resume(clock);
  continued = true;
}

TEST(RoutineScheduler, MisuseIsReportedAndIgnored) {
  Engine::LogCapture log;
  bool continued = false;
  Frames frames;
  // A default-constructed Routine holds no coroutine; Start logs an error and returns 0 for it.
  Routine empty;
  EXPECT_EQ(frames.scheduler.Start(nullptr, std::move(empty), frames.clock), 0u);
  EXPECT_EQ(log.Count(Engine::LogLevel::Error), 1);

  frames.scheduler.Start(nullptr, ResumesItsScheduler(frames.scheduler, frames.clock, continued), frames.clock);
  frames.Next();
  EXPECT_EQ(log.Count(Engine::LogLevel::Error), 2);
  EXPECT_TRUE(log.Contains("Resume called from inside a routine"));
  EXPECT_TRUE(continued);
}

TEST(RoutineScheduler, DestructorDestroysEveryRemainingRoutine) {
  bool plainDestroyed = false;
  Trace trace;
  int steps = 0;
  {
    Frames frames;
    frames.scheduler.Start(nullptr, LoopFramesWithLocal(steps, plainDestroyed), frames.clock);
    // Ten inner waits keep the whole chain suspended when the scope ends, so the destructor has
    // nested frames to destroy, inner first.
    frames.scheduler.Start(nullptr, Outer(trace, frames.clock, 10), frames.clock);
  }
  EXPECT_TRUE(plainDestroyed);
  ASSERT_GE(trace.size(), 2u);
  EXPECT_EQ(trace[trace.size() - 2], "inner local destroyed");
  EXPECT_EQ(trace.back(), "outer local destroyed");
}

// The shared pointer is moved into the coroutine's frame as a parameter, so its lifetime shows the
// lifetime of the frame, even if the body never runs.
Routine HoldsShared(std::shared_ptr<int> shared, int& steps) {
  ++steps;
  co_await WaitFrame{};
  ++*shared;
}

TEST(Routine, StartsSuspendedAndFreesItsFrameWhenDropped) {
  auto shared = std::make_shared<int>(0);
  std::weak_ptr<int> watch = shared;
  int steps = 0;
  {
    Routine routine = HoldsShared(std::move(shared), steps);
    EXPECT_TRUE(routine.Valid());
    EXPECT_EQ(steps, 0);
    // The move hands over the coroutine and leaves the source empty. The frame itself stays alive,
    // as the weak pointer confirms below.
    Routine moved = std::move(routine);
    EXPECT_FALSE(routine.Valid());  // NOLINT(bugprone-use-after-move)
    EXPECT_TRUE(moved.Valid());
    EXPECT_FALSE(watch.expired());
  }
  EXPECT_EQ(steps, 0);
  // Dropping the last handle frees a coroutine that was never started, along with its parameters.
  EXPECT_TRUE(watch.expired());
}

// Awaiting a Routine without a coroutine does not suspend, so this one finishes within Start and
// yields 0.
Routine AwaitsEmpty(Trace& trace) {
  Routine empty;
  co_await std::move(empty);
  trace.push_back("continued past an empty routine");
}

TEST(Routine, AwaitingAnEmptyRoutineContinuesAtOnce) {
  Trace trace;
  Engine::RoutineScheduler scheduler;
  EXPECT_EQ(scheduler.Start(nullptr, AwaitsEmpty(trace), RoutineClock{}), 0u);
  EXPECT_EQ(trace, (Trace{"continued past an empty routine"}));
}

}  // namespace
