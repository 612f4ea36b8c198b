/*
 * Tests the random generator first by its raw bits and then by the values derived from them. Every
 * test owns its generator and seeds it before drawing, so the statistical checks see the same
 * sequence on every run and do not fail by chance. Each draw advances the state, so adding or
 * reordering draws changes all the values that follow. The distribution tests count or sum many
 * draws and compare the result with the uniform expectation.
 */
#include "Engine/Core/Random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

using Engine::Random;
using Engine::Vec2;
using Engine::Vec3;

TEST(Random, MatchesTheGeneratorsPublishedVectors) {
  Random random;
  // Seed 42 on stream 54: the reference output, identical on every platform.
  random.Seed(42);
  const std::uint32_t expected[] = {0xa15c02b7u, 0x7b47f409u, 0xba1d3330u, 0x83d2f293u, 0xbfa4784bu, 0xcbed606eu};
  for (std::uint32_t value : expected) EXPECT_EQ(random.NextBits(), value);
}

TEST(Random, SameSeedRepeatsEveryKindOfDraw) {
  Random random;
  // Reseeding inside the lambda must reset all state, since the same generator serves every call.
  // Each run yields 20 * 8 = 160 floats that have to match exactly.
  auto draw = [&random](std::uint64_t seed) {
    random.Seed(seed);
    std::vector<float> values;
    for (int i = 0; i < 20; ++i) {
      values.push_back(random.Value());
      values.push_back(random.Range(-3.0f, 7.0f));
      values.push_back(static_cast<float>(random.Range(0, 1000)));
      Vec2 c = random.InsideUnitCircle();
      Vec3 s = random.OnUnitSphere();
      values.insert(values.end(), {c.x, c.y, s.x, s.y, s.z});
    }
    return values;
  };
  EXPECT_EQ(draw(7), draw(7));
  EXPECT_NE(draw(7), draw(8));
}

TEST(Random, ValueStaysInTheUnitIntervalAndIsUniform) {
  Random random;
  random.Seed(1);
  constexpr int Draws = 20000;
  int buckets[10] = {};
  double sum = 0.0;
  for (int i = 0; i < Draws; ++i) {
    float v = random.Value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
    sum += v;
    // Value may return exactly 1, which would index bucket 10, so it is counted in the last one.
    // 0.37 goes to bucket 3.
    ++buckets[v >= 1.0f ? 9 : static_cast<int>(v * 10.0f)];
  }
  EXPECT_NEAR(sum / Draws, 0.5, 0.01);
  for (int count : buckets) EXPECT_NEAR(count, Draws / 10, 150);
}

TEST(Random, FloatRangeIsClosedAndAcceptsReversedBounds) {
  Random random;
  random.Seed(2);
  // Both start outside the range on the wrong side, so the first draw replaces them.
  float lowest = 100.0f;
  float highest = -100.0f;
  for (int i = 0; i < 5000; ++i) {
    float v = random.Range(4.0f, -2.0f);  // reversed on purpose
    ASSERT_GE(v, -2.0f);
    ASSERT_LE(v, 4.0f);
    lowest = std::fmin(lowest, v);
    highest = std::fmax(highest, v);
  }
  EXPECT_LT(lowest, -1.9f);
  EXPECT_GT(highest, 3.9f);
  EXPECT_EQ(random.Range(2.5f, 2.5f), 2.5f);
  // A span whose rounded sum could overshoot still respects its bounds.
  for (int i = 0; i < 1000; ++i) {
    float v = random.Range(0.1f, 0.3f);
    ASSERT_GE(v, 0.1f);
    ASSERT_LE(v, 0.3f);
  }
}

TEST(Random, IntRangeIsHalfOpen) {
  Random random;
  random.Seed(3);
  struct Case {
    int min;
    int max;
  };
  const Case cases[] = {{0, 1}, {0, 3}, {-5, 5}, {10, 17}};
  for (const Case& c : cases) {
    // One counter per possible value, indexed by distance from min: for -5 to 5 there are 10, and
    // -5 uses index 0. The fatal bounds checks below must come before that indexing.
    std::vector<int> seen(static_cast<std::size_t>(c.max - c.min), 0);
    for (int i = 0; i < 3000; ++i) {
      int v = random.Range(c.min, c.max);
      ASSERT_GE(v, c.min);
      ASSERT_LT(v, c.max);
      ++seen[static_cast<std::size_t>(v - c.min)];
    }
    const int expected = 3000 / (c.max - c.min);
    // For 10..17 the expected count is 3000 / 7 = 428, with a tolerance of 107 + 10 = 117.
    for (int count : seen) EXPECT_NEAR(count, expected, expected / 4 + 10) << c.min << ".." << c.max;
  }
}

TEST(Random, IntRangeHandlesEmptyAndExtremeRanges) {
  Random random;
  random.Seed(4);
  EXPECT_EQ(random.Range(5, 5), 5);
  // An empty or reversed integer range returns its first argument, unlike the float version, which
  // accepts the bounds in either order.
  EXPECT_EQ(random.Range(5, 2), 5);
  EXPECT_EQ(random.Range(INT_MAX, INT_MIN), INT_MAX);
  bool sawNegative = false;
  bool sawPositive = false;
  for (int i = 0; i < 200; ++i) {
    // The width here is 4294967295, which overflows int, so it cannot be computed as a signed
    // difference.
    int v = random.Range(INT_MIN, INT_MAX);
    ASSERT_LT(v, INT_MAX);
    sawNegative |= v < 0;
    sawPositive |= v > 0;
  }
  EXPECT_TRUE(sawNegative && sawPositive);
  EXPECT_EQ(random.Range(INT_MAX - 1, INT_MAX), INT_MAX - 1);
}

TEST(Random, DiscAndBallPointsAreInsideAndUniform) {
  Random random;
  // Uniform over area (volume): a quarter (an eighth) of the points lie within half the radius.
  random.Seed(5);
  constexpr int Draws = 20000;
  int discInner = 0;
  int ballInner = 0;
  Vec3 ballSum;
  for (int i = 0; i < Draws; ++i) {
    Vec2 d = random.InsideUnitCircle();
    Vec3 b = random.InsideUnitSphere();
    ASSERT_LE(d.SqrLength(), 1.0f);
    ASSERT_LE(b.SqrLength(), 1.0f);
    discInner += d.Length() < 0.5f;
    ballInner += b.Length() < 0.5f;
    ballSum += b;
  }
  // Choosing the radius uniformly would put half the points in the inner part, so this catches a
  // missing area or volume correction.
  EXPECT_NEAR(static_cast<double>(discInner) / Draws, 0.25, 0.015);
  EXPECT_NEAR(static_cast<double>(ballInner) / Draws, 0.125, 0.012);
  EXPECT_NEAR((ballSum / Draws).Length(), 0.0f, 0.02f);
}

TEST(Random, SpherePointsHaveUnitLengthAndNoPreferredSide) {
  Random random;
  random.Seed(6);
  constexpr int Draws = 20000;
  Vec3 sum;
  int upper = 0;
  for (int i = 0; i < Draws; ++i) {
    Vec3 p = random.OnUnitSphere();
    ASSERT_NEAR(p.Length(), 1.0f, 1e-5f);
    sum += p;
    upper += p.y > 0.5f;
  }
  // Opposite directions cancel, so a mean far from zero would reveal a favoured side.
  EXPECT_NEAR((sum / Draws).Length(), 0.0f, 0.02f);
  // A uniform sphere puts a quarter of its area above y = 0.5.
  EXPECT_NEAR(static_cast<double>(upper) / Draws, 0.25, 0.015);
}
