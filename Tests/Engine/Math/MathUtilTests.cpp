/*
 * Checks the scalar helpers for angles in degrees, interpolation and saturating integer addition,
 * mostly at wrap points, range ends and degenerate input.
 */
#include "Engine/Math/MathUtil.h"

#include <gtest/gtest.h>

TEST(MathUtil, DeltaAngleIsTheShortestSignedTurn) {
  struct Case {
    float from;
    float to;
    float expected;
  };
  // From 10 to 350 the raw difference is 340, which is shorter as -20. An exact half turn comes
  // out as +180.
  const Case cases[] = {{10, 350, -20}, {350, 10, 20}, {0, 180, 180}, {0, 540, 180},
                        {0, 725, 5},    {-170, 170, -20}, {90, -270, 0}};
  for (const Case& c : cases) EXPECT_NEAR(Engine::DeltaAngle(c.from, c.to), c.expected, 1e-4f) << c.from << "->" << c.to;
}

TEST(MathUtil, WrapAngleKeepsItsRange) {
  struct Case {
    float in;
    float to360;
    float to180;
  };
  // -180 maps to 180, so the signed range excludes its lower end. Adding 360 to -1e-8 rounds to
  // exactly 360 in float, which the strict check below rejects.
  const Case cases[] = {{-30, 330, -30}, {360, 0, 0}, {720.5f, 0.5f, 0.5f}, {190, 190, -170},
                        {180, 180, 180}, {-180, 180, 180}, {-1e-8f, 0, 0}};
  for (const Case& c : cases) {
    EXPECT_NEAR(Engine::WrapAngle360(c.in), c.to360, 1e-4f) << c.in;
    EXPECT_NEAR(Engine::WrapAngle180(c.in), c.to180, 1e-4f) << c.in;
    EXPECT_LT(Engine::WrapAngle360(c.in), 360.0f);
  }
}

TEST(MathUtil, InterpolationHelpersClamp) {
  EXPECT_EQ(Engine::Lerp(2, 4, 1.5f), 4.0f);
  EXPECT_EQ(Engine::LerpUnclamped(2, 4, 1.5f), 5.0f);
  EXPECT_EQ(Engine::InverseLerp(2, 4, 3), 0.5f);
  EXPECT_EQ(Engine::InverseLerp(2, 4, 9), 1.0f);
  EXPECT_EQ(Engine::InverseLerp(3, 3, 3), 0.0f);  // degenerate range
  EXPECT_EQ(Engine::MoveTowards(0.0f, 10.0f, 4.0f), 4.0f);
  EXPECT_EQ(Engine::MoveTowards(0.0f, -3.0f, 4.0f), -3.0f);
  // The same gap of 0.001 passes near 1000 and fails near 1, so the tolerance grows with the
  // values.
  EXPECT_TRUE(Engine::Approximately(1000.0f, 1000.001f));
  EXPECT_FALSE(Engine::Approximately(1.0f, 1.001f));
}

TEST(MathUtil, SaturatingAddStopsAtTheEndsOfInt) {
  struct Case {
    int a;
    int b;
    int expected;
  };
  constexpr int Max = 2147483647;
  // Written this way because 2147483648 does not fit in an int before negation.
  constexpr int Min = -Max - 1;
  // Max - 10 + 10 and 2147483000 + 647 land exactly on the limit without clamping; adding 11 goes
  // one past it.
  const Case cases[] = {{2, 3, 5},          {-2, -3, -5},         {Max, 1, Max},       {Max, Max, Max},
                        {Min, -1, Min},     {Min, Min, Min},      {Max, Min, -1},      {Max - 10, 10, Max},
                        {Max - 10, 11, Max}, {Min + 10, -11, Min}, {2147483000, 647, Max}};
  for (const Case& c : cases) EXPECT_EQ(Engine::SaturatingAdd(c.a, c.b), c.expected) << c.a << " + " << c.b;
}
