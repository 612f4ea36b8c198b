#include "Engine/Platform/TouchInput.h"

#include "Engine/Core/Log.h"

namespace Engine {

namespace {

const Touch NoTouch{-1, TouchPhase::Cancelled, {}, {}};

}  // namespace

void TouchInput::QueueDown(int fingerId, Vec2 position) { Queue(EventKind::Down, fingerId, position); }

void TouchInput::QueueMove(int fingerId, Vec2 position) { Queue(EventKind::Move, fingerId, position); }

void TouchInput::QueueUp(int fingerId) { Queue(EventKind::Up, fingerId, {}); }

void TouchInput::QueueCancel(int fingerId) { Queue(EventKind::Cancel, fingerId, {}); }

void TouchInput::CancelAll() { Queue(EventKind::CancelAll, 0, {}); }

void TouchInput::Queue(EventKind kind, int fingerId, Vec2 position) {
  if (observer) observer->OnTouchQueued(kind, fingerId, position);
  if (!TrackingEnabled()) return;
  // A platform reports many moves per frame; only the last position of each run matters.
  if (kind == EventKind::Move && CoalesceMove(fingerId, position)) return;
  EventQueue& queue = queues[incoming];
  if (queue.count == MaximumQueuedEvents) {
    if (kind == EventKind::CancelAll) {
      // Every finger ends cancelled anyway; losing this event instead would leave fingers stuck.
      queue.count = 0;
    } else {
      if (!overflowReported) {
        Log::Warning("TouchInput: more touch events than one frame can hold; dropping the rest");
        overflowReported = true;
      }
      return;
    }
  }
  queue.events[queue.count++] = QueuedEvent{kind, fingerId, position};
}

bool TouchInput::CoalesceMove(int fingerId, Vec2 position) {
  EventQueue& queue = queues[incoming];
  for (int i = queue.count - 1; i >= 0; --i) {
    QueuedEvent& event = queue.events[i];
    if (event.kind == EventKind::CancelAll) return false;
    if (event.fingerId != fingerId) continue;
    if (event.kind != EventKind::Move) return false;
    event.position = position;
    return true;
  }
  return false;
}

void TouchInput::BeginFrame() {
  if (!TrackingEnabled()) return;
  DropFinishedTouches();
  EventQueue& draining = queues[incoming];
  incoming ^= 1;
  queues[incoming].count = 0;
  for (int i = 0; i < draining.count; ++i) Apply(draining.events[i]);
  draining.count = 0;
  SetPhasesAndDeltas();
  RaiseNotifications();
}

void TouchInput::DropFinishedTouches() {
  int kept = 0;
  for (int i = 0; i < touchCount; ++i) {
    if (touches[i].phase == TouchPhase::Ended || touches[i].phase == TouchPhase::Cancelled) continue;
    touches[kept] = touches[i];
    previousPositions[kept] = touches[i].position;
    isNew[kept] = false;
    isEnding[kept] = false;
    ++kept;
  }
  touchCount = kept;
}

// An event that cannot show this frame without hiding an earlier state waits for the next
// frame, and so does every later event of that finger, to keep their order.
void TouchInput::Apply(const QueuedEvent& event) {
  if (event.kind == EventKind::CancelAll) {
    ApplyCancelAll();
    return;
  }
  if (IsDeferred(event.fingerId)) {
    Defer(event);
    return;
  }
  switch (event.kind) {
    case EventKind::Down:
      ApplyDown(event);
      break;
    case EventKind::Move: {
      int index = Find(event.fingerId);
      if (index >= 0 && !isEnding[index]) touches[index].position = event.position;
      break;
    }
    case EventKind::Up:
      ApplyEnd(event, TouchPhase::Ended);
      break;
    case EventKind::Cancel:
      ApplyEnd(event, TouchPhase::Cancelled);
      break;
    case EventKind::CancelAll:
      break;
  }
}

void TouchInput::ApplyDown(const QueuedEvent& event) {
  int index = Find(event.fingerId);
  if (index >= 0) {
    // The same finger down again after lifting this frame is a new touch: it begins next frame.
    // Down for a finger that is still down is only a move.
    if (isEnding[index]) {
      Defer(event);
    } else {
      touches[index].position = event.position;
    }
    return;
  }
  if (touchCount < MaximumTouches) {
    touches[touchCount] = Touch{event.fingerId, TouchPhase::Began, event.position, {}};
    previousPositions[touchCount] = event.position;
    isNew[touchCount] = true;
    isEnding[touchCount] = false;
    ++touchCount;
    return;
  }
  // Full: wait for a slot that frees next frame; with none, the extra finger is not tracked,
  // and its later events find no touch and are ignored.
  if (AnyEnding()) Defer(event);
}

void TouchInput::ApplyEnd(const QueuedEvent& event, TouchPhase phase) {
  int index = Find(event.fingerId);
  if (index < 0 || isEnding[index]) return;
  // A tap shorter than a frame still shows as Began first.
  if (isNew[index]) {
    Defer(event);
    return;
  }
  isEnding[index] = true;
  endPhases[index] = phase;
}

void TouchInput::ApplyCancelAll() {
  // Touches that began this frame, and fingers whose events wait for the next frame, are
  // cancelled there: the cancel-all waits with them, and so does everything queued after it.
  bool repeatNextFrame = queues[incoming].count > 0;
  for (int i = 0; i < touchCount; ++i) {
    if (isEnding[i]) continue;
    if (isNew[i]) {
      repeatNextFrame = true;
    } else {
      isEnding[i] = true;
      endPhases[i] = TouchPhase::Cancelled;
    }
  }
  if (repeatNextFrame) Defer(QueuedEvent{EventKind::CancelAll, 0, {}});
}

void TouchInput::Defer(const QueuedEvent& event) {
  // Each drained event is deferred at most once, so the other queue cannot overflow; the check
  // only keeps the array bound obvious.
  EventQueue& next = queues[incoming];
  if (next.count < MaximumQueuedEvents) next.events[next.count++] = event;
}

bool TouchInput::IsDeferred(int fingerId) const {
  const EventQueue& next = queues[incoming];
  for (int i = 0; i < next.count; ++i) {
    if (next.events[i].kind == EventKind::CancelAll || next.events[i].fingerId == fingerId) return true;
  }
  return false;
}

void TouchInput::SetPhasesAndDeltas() {
  for (int i = 0; i < touchCount; ++i) {
    Touch& touch = touches[i];
    if (isNew[i]) {
      touch.phase = TouchPhase::Began;
      touch.delta = {};
    } else if (isEnding[i]) {
      touch.phase = endPhases[i];
      touch.delta = touch.position - previousPositions[i];
    } else if (touch.position != previousPositions[i]) {
      touch.phase = TouchPhase::Moved;
      touch.delta = touch.position - previousPositions[i];
    } else {
      touch.phase = TouchPhase::Stationary;
      touch.delta = {};
    }
  }
}

// A handler may switch tracking off (the game leaving play), which clears the touches: the
// loops re-check the count and the switch after every call.
void TouchInput::RaiseNotifications() {
  for (int i = 0; i < touchCount && TrackingEnabled(); ++i) {
    if (isNew[i]) FingerDown.Raise(touches[i]);
  }
  for (int i = 0; i < touchCount && TrackingEnabled(); ++i) {
    if (isEnding[i]) FingerUp.Raise(touches[i]);
  }
}

int TouchInput::Find(int fingerId) const {
  for (int i = 0; i < touchCount; ++i) {
    if (touches[i].fingerId == fingerId) return i;
  }
  return -1;
}

bool TouchInput::AnyEnding() const {
  for (int i = 0; i < touchCount; ++i) {
    if (isEnding[i]) return true;
  }
  return false;
}

int TouchInput::TouchCount() const { return touchCount; }

const Touch& TouchInput::GetTouch(int index) const {
  if (index < 0 || index >= touchCount) return NoTouch;
  return touches[static_cast<std::size_t>(index)];
}

std::span<const Touch> TouchInput::Touches() const { return {touches.data(), static_cast<std::size_t>(touchCount)}; }

void TouchInput::EnableTracking() {
  if (trackingCount == 0) Clear();
  ++trackingCount;
}

void TouchInput::DisableTracking() {
  if (trackingCount == 0) {
    Log::Warning("TouchInput: tracking switched off more often than on");
    return;
  }
  if (--trackingCount == 0) Clear();
}

bool TouchInput::TrackingEnabled() const { return trackingCount > 0; }

void TouchInput::Clear() {
  touchCount = 0;
  queues[0].count = 0;
  queues[1].count = 0;
}

}  // namespace Engine
