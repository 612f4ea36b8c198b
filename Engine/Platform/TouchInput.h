#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "Engine/Core/Event.h"
#include "Engine/Math/Vec2.h"

namespace Engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

// One finger as seen this frame. Pixels, origin at the screen's bottom-left, y up; `delta` is
// the movement since the previous frame (zero in the frame a touch begins).
struct Touch {
  int fingerId = 0;
  TouchPhase phase = TouchPhase::Began;
  Vec2 position;
  Vec2 delta;
};

class TouchObserver;

// The frame's view of the fingers on the screen. The platform queues raw events whenever they
// arrive; BeginFrame turns them into one consistent snapshot per frame, so every touch is seen
// in its Began frame and again in its Ended or Cancelled frame, even a tap shorter than a
// frame. Tracking is a counted switch: touches exist only while at least one user has it on.
// Fixed storage: nothing here allocates after construction.
class TouchInput {
 public:
  enum class EventKind : std::uint8_t { Down, Move, Up, Cancel, CancelAll };

  static constexpr int MaximumTouches = 10;
  static constexpr int MaximumQueuedEvents = 128;

  // Platform side: events arrive any time between frames.
  void QueueDown(int fingerId, Vec2 position);
  void QueueMove(int fingerId, Vec2 position);
  void QueueUp(int fingerId);
  void QueueCancel(int fingerId);
  // Every finger cancelled, e.g. when the application loses focus.
  void CancelAll();

  // Called by the engine once at the start of each frame: drops touches that ended or were
  // cancelled last frame, applies the queued events, sets phases and deltas, then raises
  // FingerDown for each new touch and FingerUp for each ended or cancelled one.
  void BeginFrame();

  // Game side. Touches keep the order in which their fingers went down.
  int TouchCount() const;
  // An index outside 0..TouchCount()-1 gets a placeholder touch with finger id -1.
  const Touch& GetTouch(int index) const;
  std::span<const Touch> Touches() const;
  Event<const Touch&> FingerDown;
  Event<const Touch&> FingerUp;

  // Enable and Disable nest; tracking is on while more Enables than Disables have been made.
  // While off no touches are reported, no notifications raised and queued events are dropped;
  // turning it on starts with no touches, so fingers already down are not seen.
  void EnableTracking();
  void DisableTracking();
  bool TrackingEnabled() const;

  // Sees every event the platform queues, before any filtering (a session recorder); null
  // for none. Not owned.
  void SetObserver(TouchObserver* value) { observer = value; }
  TouchObserver* Observer() const { return observer; }

 private:
  struct QueuedEvent {
    EventKind kind = EventKind::Down;
    int fingerId = 0;
    Vec2 position;
  };

  struct EventQueue {
    std::array<QueuedEvent, MaximumQueuedEvents> events{};
    int count = 0;
  };

  void Queue(EventKind kind, int fingerId, Vec2 position);
  bool CoalesceMove(int fingerId, Vec2 position);
  void DropFinishedTouches();
  void Apply(const QueuedEvent& event);
  void ApplyDown(const QueuedEvent& event);
  void ApplyEnd(const QueuedEvent& event, TouchPhase phase);
  void ApplyCancelAll();
  void Defer(const QueuedEvent& event);
  bool IsDeferred(int fingerId) const;
  void SetPhasesAndDeltas();
  void RaiseNotifications();
  int Find(int fingerId) const;
  bool AnyEnding() const;
  void Clear();

  std::array<Touch, MaximumTouches> touches{};
  // Per touch, parallel to `touches`: where it was at the end of the previous frame, whether it
  // went down in this frame, and whether an up or cancel has been applied to it this frame.
  std::array<Vec2, MaximumTouches> previousPositions{};
  std::array<bool, MaximumTouches> isNew{};
  std::array<bool, MaximumTouches> isEnding{};
  std::array<TouchPhase, MaximumTouches> endPhases{};
  int touchCount = 0;

  // The platform fills `queues[incoming]`; BeginFrame drains it and defers into the other one.
  std::array<EventQueue, 2> queues{};
  int incoming = 0;

  int trackingCount = 0;
  bool overflowReported = false;
  TouchObserver* observer = nullptr;
};

class TouchObserver {
 public:
  virtual ~TouchObserver() = default;
  virtual void OnTouchQueued(TouchInput::EventKind kind, int fingerId, Vec2 position) = 0;
};

}  // namespace Engine
