#pragma once
#include <cstdint>

#include "Engine/Math/Vec2.h"
#include "Engine/Platform/TouchIdMap.h"

namespace Engine {

class TouchInput;

// A platform's pointers as the game's fingers, for every front-end: a pointer (a browser touch
// identifier, the desktop's mouse button or fire key) gets the lowest free finger id when it goes
// down (TouchIdMap), its moves follow, it lifts where it was last and a cancelled one never
// lifts. Positions are screen pixels, origin bottom-left. Fixed storage, no allocation.
class PointerFingers {
 public:
  explicit PointerFingers(TouchInput& touch) : touches(touch) {}

  // A repeated down of a pointer already down is the same finger, and nothing new.
  void Down(std::int64_t pointer, Vec2 at);
  void Move(std::int64_t pointer, Vec2 at);
  // The last position counts: a quick flick may end away from its last move.
  void Up(std::int64_t pointer, Vec2 at);
  // For a pointer that rests where it went down (a held key): it lifts without moving.
  void Up(std::int64_t pointer);
  void Cancel(std::int64_t pointer);
  // Every pointer let go without a lift: the world cancels the touches itself when focus goes.
  void Forget() { ids.Clear(); }
  bool Held(std::int64_t pointer) const { return ids.Find(pointer) != TouchIdMap::NoFinger; }

 private:
  TouchInput& touches;
  TouchIdMap ids;
};

}  // namespace Engine
