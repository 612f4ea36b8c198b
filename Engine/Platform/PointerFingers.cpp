/*
 * Translates platform pointers into finger ids and queues the matching touch events. The id map
 * alone records which pointers are down: Down takes an id, both forms of Up and Cancel give it
 * back, and events for a pointer without one are dropped.
 */
#include "Engine/Platform/PointerFingers.h"

#include "Engine/Platform/TouchInput.h"

namespace Engine {

void PointerFingers::Down(std::int64_t pointer, Vec2 at) {
  int finger = ids.Acquire(pointer);
  if (finger != TouchIdMap::NoFinger) touches.QueueDown(finger, at);
}

void PointerFingers::Move(std::int64_t pointer, Vec2 at) {
  int finger = ids.Find(pointer);
  if (finger != TouchIdMap::NoFinger) touches.QueueMove(finger, at);
}

void PointerFingers::Up(std::int64_t pointer, Vec2 at) {
  int finger = ids.Find(pointer);
  if (finger == TouchIdMap::NoFinger) return;
  // The move is queued before the lift, so the touch ends at `at` and not at its previous
  // position.
  touches.QueueMove(finger, at);
  touches.QueueUp(ids.Release(pointer));
}

void PointerFingers::Up(std::int64_t pointer) {
  int finger = ids.Release(pointer);
  if (finger != TouchIdMap::NoFinger) touches.QueueUp(finger);
}

void PointerFingers::Cancel(std::int64_t pointer) {
  int finger = ids.Release(pointer);
  if (finger != TouchIdMap::NoFinger) touches.QueueCancel(finger);
}

}  // namespace Engine
