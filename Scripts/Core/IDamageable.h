#pragma once

namespace Harrowmark {

// Anything the player's shots and the area blast may hurt. The base is not one: enemy shots
// reach it through its own operations.
class IDamageable {
 public:
  virtual ~IDamageable() = default;
  virtual void TakeDamage(float amount) = 0;
};

}  // namespace Harrowmark
