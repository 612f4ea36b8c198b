#pragma once
#include <cstdint>
#include <exception>
#include <utility>

#include "Engine/Core/Coroutine.h"

namespace Engine {

using RoutineId = std::uint64_t;  // 0 means none

// What a routine may co_await. Every wait, however short, resumes on a later frame, so a loop
// of waits can never hold up the frame it runs in.
struct WaitFrame {};
// Game time: frozen while the time scale is 0.
struct WaitSeconds {
  float seconds = 0.0f;
};
// Real time: runs on while the game is paused.
struct WaitRealSeconds {
  float seconds = 0.0f;
};

enum class RoutineWait : std::uint8_t { Frame, GameSeconds, RealSeconds };

// The return type of a routine coroutine. It starts suspended and owns its frame until it is
// handed to a RoutineScheduler (or awaited by another routine, which then owns it). Inside a
// routine, `co_await OtherRoutine(...)` runs the other one nested: its first steps run at
// once, and the outer routine continues only when it has ended. An exception that escapes a
// nested routine is rethrown in the routine awaiting it. Parameters taken by reference must
// outlive the routine, as with any coroutine.
class Routine {
 public:
  class Promise;
  using promise_type = Promise;
  using Handle = coro::coroutine_handle<Promise>;

  Routine() = default;
  Routine(Routine&& other) noexcept : handle(other.Release()) {}
  Routine& operator=(Routine&& other) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  bool Valid() const { return static_cast<bool>(handle); }

 private:
  friend class RoutineScheduler;
  explicit Routine(Handle h) : handle(h) {}
  Handle Release() { return std::exchange(handle, nullptr); }
  // Innermost frame first, so a nested routine never outlives locals of the one awaiting it.
  static void DestroyChain(Handle frame);

  Handle handle;
};

// A root routine and the routines nested in it form a chain; the root's promise keeps the
// chain's state: which frame to resume next and what that frame is waiting for.
class Routine::Promise {
 public:
  struct WaitAwaiter {
    RoutineWait kind;
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Handle frame) const noexcept {
      Promise& chain = *frame.promise().root;
      chain.leaf = frame;
      chain.waitKind = kind;
      chain.waitSeconds = seconds;
    }
    void await_resume() const noexcept {}
  };

  // Suspends the outer frame and asks the scheduler to step straight into the nested one.
  struct NestedAwaiter {
    Routine nested;
    Promise* outer = nullptr;
    bool await_ready() const noexcept { return !nested.Valid(); }
    void await_suspend(Handle frame) noexcept;
    void await_resume();
  };

  // A nested routine hands control back to the frame awaiting it; a root just stops.
  struct FinalAwaiter {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Handle frame) const noexcept {
      Promise& self = frame.promise();
      if (!self.parent) return;
      self.root->leaf = self.parent;
      self.root->transfer = true;
    }
    void await_resume() const noexcept {}
  };

  Promise() = default;
  Promise(const Promise&) = delete;
  Promise& operator=(const Promise&) = delete;
  ~Promise();

  Routine get_return_object() noexcept {
    leaf = Handle::from_promise(*this);
    return Routine(leaf);
  }
  coro::suspend_always initial_suspend() const noexcept { return {}; }
  FinalAwaiter final_suspend() const noexcept { return {}; }
  void return_void() const noexcept {}
  void unhandled_exception();

  WaitAwaiter await_transform(WaitFrame) noexcept { return {RoutineWait::Frame, 0.0f}; }
  WaitAwaiter await_transform(WaitSeconds wait) noexcept {
    return {RoutineWait::GameSeconds, wait.seconds};
  }
  WaitAwaiter await_transform(WaitRealSeconds wait) noexcept {
    return {RoutineWait::RealSeconds, wait.seconds};
  }
  NestedAwaiter await_transform(Routine&& nested) noexcept { return {std::move(nested), nullptr}; }
  // Anything else (another awaitable, a Routine lvalue without std::move) is refused.
  template <class T>
  void await_transform(T&&) = delete;

 private:
  friend class Routine;
  friend class RoutineScheduler;

  Promise* root = this;
  Handle leaf;    // root only: the frame to resume next
  Handle parent;  // the frame awaiting this one, if nested
  Handle child;   // the nested frame this one awaits; owned
  bool transfer = false;  // root only: step into `leaf` again before the chain counts as suspended
  RoutineWait waitKind = RoutineWait::Frame;
  float waitSeconds = 0.0f;
  std::exception_ptr failure;  // nested only: handed to the awaiting frame
};

}  // namespace Engine
