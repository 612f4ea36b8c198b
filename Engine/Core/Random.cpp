#include "Engine/Core/Random.h"

#include <chrono>
#include <cmath>

namespace Engine {

namespace {

// PCG32 (XSH RR): 64-bit linear congruential state, permuted 32-bit output. The fixed stream
// is the reference one (sequence 54), so the generator's published test vectors apply.
constexpr std::uint64_t Multiplier = 6364136223846793005ull;
constexpr std::uint64_t Increment = (54ull << 1u) | 1u;

// 2^24 - 1: the largest count of steps whose every multiple is an exact float.
constexpr std::uint32_t UnitSteps = (1u << 24) - 1u;

}  // namespace

Random::Random() {
  Seed(static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
       static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
}

void Random::Seed(std::uint64_t seed) {
  state = 0;
  NextBits();
  state += seed;
  NextBits();
}

std::uint32_t Random::NextBits() {
  std::uint64_t old = state;
  state = old * Multiplier + Increment;
  auto xorShifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
  auto rotation = static_cast<std::uint32_t>(old >> 59u);
  return (xorShifted >> rotation) | (xorShifted << ((32u - rotation) & 31u));
}

float Random::Value() {
  // 24 bits over 2^24 - 1 steps reach 0 and 1 exactly; the division is correctly rounded.
  return static_cast<float>(NextBits() >> 8) / static_cast<float>(UnitSteps);
}

float Random::Range(float minInclusive, float maxInclusive) {
  float lo = minInclusive < maxInclusive ? minInclusive : maxInclusive;
  float hi = minInclusive < maxInclusive ? maxInclusive : minInclusive;
  float v = lo + (hi - lo) * Value();
  // Rounding in the sum may step past the upper bound by one unit.
  return v > hi ? hi : (v < lo ? lo : v);
}

int Random::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
  // Reject the lowest (2^32 mod span) values so every residue is equally likely.
  std::uint32_t threshold = (0u - span) % span;
  std::uint32_t bits = NextBits();
  while (bits < threshold) bits = NextBits();
  return static_cast<int>(static_cast<std::int64_t>(minInclusive) + bits % span);
}

// Rejection from the enclosing square and cube needs no trigonometry, whose last bits differ
// between maths libraries.
Vec2 Random::InsideUnitCircle() {
  for (;;) {
    Vec2 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
    if (p.SqrLength() <= 1.0f) return p;
  }
}

Vec3 Random::InsideUnitSphere() {
  for (;;) {
    Vec3 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
    if (p.SqrLength() <= 1.0f) return p;
  }
}

Vec3 Random::OnUnitSphere() {
  for (;;) {
    Vec3 p = InsideUnitSphere();
    // Points very near the centre have too little direction left to normalise reliably.
    float sqr = p.SqrLength();
    if (sqr >= 1e-4f) return p / std::sqrt(sqr);
  }
}

}  // namespace Engine
