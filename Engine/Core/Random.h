#pragma once
#include <cstdint>

#include "Engine/Math/Vec2.h"
#include "Engine/Math/Vec3.h"

namespace Engine {

// A world's shared pseudo-random generator (PCG32). It starts seeded from the clock; tests and
// the headless runner seed it for repeatable runs, the game never does. The generator and every
// mapping onto floats and points use only integer arithmetic and correctly rounded float
// operations, so one seed gives the same sequence on every compiler and platform. Each world
// owns one, so worlds on different threads share nothing.
class Random {
 public:
  Random();  // seeded from the clock
  explicit Random(std::uint64_t seed) { Seed(seed); }

  void Seed(std::uint64_t seed);
  // Uniform 32 random bits; every other draw is built on these.
  std::uint32_t NextBits();
  // Uniform in [0, 1], both ends possible.
  float Value();
  // Uniform in the closed range; the bounds may come in either order.
  float Range(float minInclusive, float maxInclusive);
  // Uniform in [min, max); min when the range is empty.
  int Range(int minInclusive, int maxExclusive);
  // Uniform over the unit disc, edge included.
  Vec2 InsideUnitCircle();
  // Uniform over the unit ball, surface included.
  Vec3 InsideUnitSphere();
  // Uniform over the unit sphere's surface; always of length 1.
  Vec3 OnUnitSphere();

 private:
  std::uint64_t state = 0;
};

}  // namespace Engine
