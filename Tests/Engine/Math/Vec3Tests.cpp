/*
 * Checks the vector helpers for direction conventions, degenerate input and exact end points.
 * Results that involve rounding go through ExpectVecNear, while EXPECT_EQ marks those that must
 * match exactly, such as a clamped end or a zero vector.
 */
#include "Engine/Math/Vec3.h"

#include <gtest/gtest.h>

#include "Support/VectorExpect.h"

using Engine::Vec3;

namespace {
// These checks hold to a tighter tolerance than the scene-level ones.
void ExpectVecNear(Vec3 actual, Vec3 expected, float tolerance = 1e-5f) {
  TestSupport::ExpectNear(actual, expected, tolerance);
}
}  // namespace

TEST(Vec3, CrossFollowsTheLeftHandedAxes) {
  // The three products form a cycle, so one swapped axis or sign breaks at least one of them.
  EXPECT_EQ(Engine::Cross(Vec3::Up(), Vec3::Forward()), Vec3::Right());
  EXPECT_EQ(Engine::Cross(Vec3::Forward(), Vec3::Right()), Vec3::Up());
  EXPECT_EQ(Engine::Cross(Vec3::Right(), Vec3::Up()), Vec3::Forward());
  Vec3 a{1, 2, 3};
  Vec3 b{-4, 0.5f, 2};
  EXPECT_EQ(Engine::Cross(a, b), -Engine::Cross(b, a));
  // The product is (2.5, -14, 8.5), and its dot with a is 2.5 - 28 + 25.5 = 0, as perpendicular
  // vectors require.
  EXPECT_FLOAT_EQ(Engine::Dot(Engine::Cross(a, b), a), 0.0f);
}

TEST(Vec3, NormalizedGivesUnitLengthOrZero) {
  ExpectVecNear(Engine::Normalized({3, 0, 4}), {0.6f, 0, 0.8f});
  EXPECT_EQ(Engine::Normalized(Vec3::Zero()), Vec3::Zero());
  // A length of 1e-8 counts as zero, while about 2.2e-4 on the next line must still normalize, so
  // the cutoff lies between them.
  EXPECT_EQ(Engine::Normalized({1e-8f, 0, 0}), Vec3::Zero());
  EXPECT_NEAR(Engine::Normalized({1e-4f, 2e-4f, 0}).Length(), 1.0f, 1e-5f);
}

TEST(Vec3, AngleIsUnsignedAndZeroForZeroVectors) {
  EXPECT_NEAR(Engine::Angle(Vec3::Forward(), Vec3::Right()), 90.0f, 1e-4f);
  EXPECT_NEAR(Engine::Angle(Vec3::Right(), Vec3::Forward()), 90.0f, 1e-4f);
  EXPECT_NEAR(Engine::Angle({1, 1, 0}, {2, 0, 0}), 45.0f, 1e-4f);
  // Rounding can push the cosine just past 1 or -1; it is clamped rather than NaN.
  EXPECT_EQ(Engine::Angle({0.1f, 0.2f, 0.3f}, {0.3f, 0.6f, 0.9f}), 0.0f);
  EXPECT_NEAR(Engine::Angle({0.1f, 0.2f, 0.3f}, {-0.3f, -0.6f, -0.9f}), 180.0f, 1e-3f);
  EXPECT_EQ(Engine::Angle(Vec3::Zero(), Vec3::Up()), 0.0f);
}

TEST(Vec3, MoveTowardsStopsOnTheTarget) {
  ExpectVecNear(Engine::MoveTowards({0, 0, 0}, {10, 0, 0}, 3.0f), {3, 0, 0});
  // The distance is sqrt(1 + 4 + 4) = 3, so this step arrives exactly and must return the target
  // itself, free of rounding.
  EXPECT_EQ(Engine::MoveTowards({0, 0, 0}, {1, 2, 2}, 3.0f), (Vec3{1, 2, 2}));
  EXPECT_EQ(Engine::MoveTowards({0, 0, 0}, {1, 2, 2}, 50.0f), (Vec3{1, 2, 2}));
  // With no distance left there is no direction to divide out, and the result must not become NaN.
  EXPECT_EQ(Engine::MoveTowards({4, 4, 4}, {4, 4, 4}, 0.0f), (Vec3{4, 4, 4}));
}

TEST(Vec3, ProjectOnPlaneRemovesTheNormalPart) {
  ExpectVecNear(Engine::ProjectOnPlane({3, 5, -2}, Vec3::Up()), {3, 0, -2});
  // The dot product is 50 and the squared normal length 100, so half the normal, (0, 5, 0), is
  // removed.
  ExpectVecNear(Engine::ProjectOnPlane({3, 5, -2}, {0, 10, 0}), {3, 0, -2});  // normal need not be unit
  ExpectVecNear(Engine::ProjectOnPlane({1, 1, 0}, {1, 1, 0}), Vec3::Zero());
  // A zero normal defines no plane, so the vector comes back unchanged.
  EXPECT_EQ(Engine::ProjectOnPlane({3, 5, -2}, Vec3::Zero()), (Vec3{3, 5, -2}));
}

TEST(Vec3, LerpClampsAndLerpUnclampedExtrapolates) {
  Vec3 a{0, 10, 0};
  Vec3 b{10, 20, -10};
  ExpectVecNear(Engine::Lerp(a, b, 0.25f), {2.5f, 12.5f, -2.5f});
  EXPECT_EQ(Engine::Lerp(a, b, -1.0f), a);
  EXPECT_EQ(Engine::Lerp(a, b, 2.0f), b);
  // With t = 2 the y value is 10 + 2 * 10 = 30, past the end at 20.
  ExpectVecNear(Engine::LerpUnclamped(a, b, 2.0f), {20, 30, -20});
}

TEST(Vec3, ComponentsByIndexAndPerComponentHelpers) {
  Vec3 v{1, -2, 3};
  EXPECT_EQ(v[0], 1.0f);
  EXPECT_EQ(v[1], -2.0f);
  EXPECT_EQ(v[2], 3.0f);
  // Indexing has to return a reference to the component, so that writing through it changes y.
  v[1] = 7;
  EXPECT_EQ(v.y, 7.0f);
  EXPECT_EQ(Engine::Scale({1, 2, 3}, {4, 5, -6}), (Vec3{4, 10, -18}));
  EXPECT_EQ(Engine::Min({1, 5, -3}, {2, 4, -4}), (Vec3{1, 4, -4}));
  EXPECT_EQ(Engine::Max({1, 5, -3}, {2, 4, -4}), (Vec3{2, 5, -3}));
  EXPECT_FLOAT_EQ(Engine::Distance({1, 2, 3}, {4, 6, 3}), 5.0f);
}
