/*
 * Pairs pointers with finger ids through two parallel arrays that are scanned in full, where an
 * entry of `pointers` counts only while its `used` flag is set.
 */
#include "Engine/Platform/TouchIdMap.h"

namespace Engine {

int TouchIdMap::Acquire(std::int64_t pointerId) {
  if (Find(pointerId) != NoFinger) return NoFinger;
  for (int id = 0; id < TouchInput::MaximumTouches; ++id) {
    if (used[id]) continue;
    used[id] = true;
    pointers[id] = pointerId;
    return id;
  }
  return NoFinger;
}

int TouchIdMap::Find(std::int64_t pointerId) const {
  for (int id = 0; id < TouchInput::MaximumTouches; ++id)
    if (used[id] && pointers[id] == pointerId) return id;
  return NoFinger;
}

int TouchIdMap::Release(std::int64_t pointerId) {
  int id = Find(pointerId);
  // With fingers 0 and 1 down, releasing 0 leaves 1 unchanged.
  if (id != NoFinger) used[id] = false;
  return id;
}

void TouchIdMap::Clear() { used.fill(false); }

int TouchIdMap::Count() const {
  int count = 0;
  for (bool u : used) count += u ? 1 : 0;
  return count;
}

}  // namespace Engine
