#pragma once
#include <array>
#include <cstdint>

#include "Engine/Platform/TouchInput.h"

namespace Engine {

// Turns the pointer identifiers a platform reports (browser touch identifiers can be any
// number, the mouse has none) into the small finger ids the game sees: the lowest id not in
// use, 0 for the first finger down, reused once its finger lifts, as phones number fingers.
// Fixed storage, no allocation.
class TouchIdMap {
 public:
  static constexpr int NoFinger = -1;

  // The finger id for a pointer that went down; NoFinger when every id is taken or the pointer
  // is already down (a repeated down is the same finger).
  int Acquire(std::int64_t pointerId);
  // The finger id of a pointer that is down, else NoFinger.
  int Find(std::int64_t pointerId) const;
  // Frees the pointer's finger id and returns it (NoFinger if it was not down).
  int Release(std::int64_t pointerId);
  void Clear();
  int Count() const;

 private:
  std::array<std::int64_t, TouchInput::MaximumTouches> pointers{};
  std::array<bool, TouchInput::MaximumTouches> used{};
};

}  // namespace Engine
