#include "Engine/Math/Quat.h"

#include <gtest/gtest.h>

#include "Support/VectorExpect.h"

#include <cmath>

#include "Engine/Math/MathUtil.h"

using Engine::Quat;
using Engine::Vec3;

namespace {

// These checks hold to a tighter tolerance than the scene-level ones.
void ExpectVecNear(Vec3 actual, Vec3 expected, float tolerance = 1e-5f) {
  TestSupport::ExpectNear(actual, expected, tolerance);
}

// Two quaternions are the same rotation when they move two independent axes alike; this
// also accepts q and -q, which are one rotation.
void ExpectSameRotation(Quat actual, Quat expected, float tolerance = 1e-5f) {
  ExpectVecNear(actual * Vec3::Forward(), expected * Vec3::Forward(), tolerance);
  ExpectVecNear(actual * Vec3::Up(), expected * Vec3::Up(), tolerance);
}

void ExpectUnitAndOrthonormal(Quat q) {
  EXPECT_NEAR(std::sqrt(Engine::Dot(q, q)), 1.0f, 1e-5f);
  EXPECT_NEAR(Engine::Dot(q.Forward(), q.Up()), 0.0f, 1e-5f);
  EXPECT_NEAR(Engine::Dot(q.Forward(), q.Right()), 0.0f, 1e-5f);
  ExpectVecNear(Engine::Cross(q.Up(), q.Forward()), q.Right());
}

const float S30 = 0.5f;
const float C30 = std::sqrt(3.0f) / 2.0f;

}  // namespace

TEST(Quat, PositiveAnglesFollowTheAxisConventions) {
  // Positive X tilts forward downward; positive Y turns it right seen from above.
  ExpectVecNear(Quat::Euler(30, 0, 0) * Vec3::Forward(), {0, -S30, C30});
  ExpectVecNear(Quat::Euler(0, 30, 0) * Vec3::Forward(), {S30, 0, C30});
  // Positive Z rolls right toward up.
  ExpectVecNear(Quat::Euler(0, 0, 30) * Vec3::Right(), {C30, S30, 0});
  ExpectVecNear(Quat::AngleAxis(90, Vec3::Up()) * Vec3::Forward(), Vec3::Right());
  ExpectVecNear(Quat::AngleAxis(90, Vec3::Right() * 5.0f) * Vec3::Forward(), Vec3::Down());
  ExpectSameRotation(Quat::AngleAxis(45, Vec3::Zero()), Quat::Identity());
}

TEST(Quat, EulerAppliesZThenXThenY) {
  // Tilt down then turn: still straight down. (Turn first would leave it pointing right.)
  ExpectVecNear(Quat::Euler(90, 90, 0) * Vec3::Forward(), Vec3::Down());
  // Roll up onto left, then turn: left swings to forward. (Turn first would leave it left.)
  ExpectVecNear(Quat::Euler(0, 90, 90) * Vec3::Up(), Vec3::Forward());
  Quat composed = Quat::Euler(0, 50, 0) * Quat::Euler(20, 0, 0) * Quat::Euler(0, 0, -35);
  ExpectSameRotation(Quat::Euler(20, 50, -35), composed);
  ExpectSameRotation(Quat::Euler(Vec3{20, 50, -35}), composed);
}

TEST(Quat, EulerAnglesRoundTripIntoZeroTo360) {
  struct Case {
    Vec3 in;
    Vec3 out;
  };
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 0}},         {{30, 45, 60}, {30, 45, 60}},    {{-30, -45, -60}, {330, 315, 300}},
      {{89, 179, -179}, {89, 179, 181}}, {{-89, 270, 10}, {271, 270, 10}}, {{12.5f, 400, 0}, {12.5f, 40, 0}},
      {{0, 180, 0}, {0, 180, 0}},     {{45, 0, 180}, {45, 0, 180}},
  };
  for (const Case& c : cases) {
    Vec3 e = Quat::Euler(c.in).EulerAngles();
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_GE(e[axis], 0.0f);
      EXPECT_LT(e[axis], 360.0f);
      EXPECT_NEAR(Engine::DeltaAngle(e[axis], c.out[axis]), 0.0f, 1e-3f) << c.in.x << " " << c.in.y << " " << c.in.z;
    }
  }
}

TEST(Quat, EulerAnglesOfAnyRotationRebuildIt) {
  // Beyond +-90 on X, or straight up or down, the angles differ but the rotation is the same;
  // just short of +-90, where Y and Z nearly share an axis, it must stay the same too.
  const Vec3 inputs[] = {{120, 10, 20}, {90, 30, 20},  {-90, 30, 20},      {180, 0, 0},       {270, 45, 45},
                         {89.75f, 10, 40}, {89.9f, -70, 120}, {89.99f, 10, 40}, {-89.95f, 200, -15}, {89.999f, 5, 5}};
  for (Vec3 in : inputs) {
    Quat q = Quat::Euler(in);
    Vec3 e = q.EulerAngles();
    ExpectSameRotation(Quat::Euler(e), q, 1e-5f);
    EXPECT_TRUE(e.x <= 90.0f || e.x >= 270.0f) << e.x;
  }
  // Straight up or down the roll is folded into the turn.
  EXPECT_EQ(Quat::Euler(90, 30, 20).EulerAngles().z, 0.0f);
  EXPECT_NEAR(Quat::Euler(-90, 30, 20).EulerAngles().x, 270.0f, 1e-3f);
}

TEST(Quat, LookRotationPointsForwardWithUpNearTheHint) {
  ExpectSameRotation(Quat::LookRotation(Vec3::Forward()), Quat::Identity());
  ExpectSameRotation(Quat::LookRotation(Vec3::Right()), Quat::Euler(0, 90, 0));
  ExpectSameRotation(Quat::LookRotation({0, -1, 1}), Quat::Euler(45, 0, 0));
  ExpectSameRotation(Quat::LookRotation(Vec3::Forward(), Vec3::Right()), Quat::Euler(0, 0, -90));
  ExpectSameRotation(Quat::LookRotation(Vec3::Forward(), {0, 5, 0}), Quat::Identity());

  const Vec3 directions[] = {{3, 1, -2}, {0, 0.2f, -1}, {-1, -4, 0.5f}};
  for (Vec3 d : directions) {
    Quat q = Quat::LookRotation(d, Vec3::Up());
    ExpectUnitAndOrthonormal(q);
    ExpectVecNear(q.Forward(), Engine::Normalized(d));
    EXPECT_NEAR(q.Right().y, 0.0f, 1e-5f);  // no roll
    EXPECT_GT(q.Up().y, 0.0f);
  }
}

TEST(Quat, LookRotationSurvivesDegenerateInput) {
  ExpectSameRotation(Quat::LookRotation(Vec3::Zero()), Quat::Identity());
  // Forward along up or a zero up leave the roll free, but forward must still be exact.
  const Vec3 cases[][2] = {{Vec3::Up(), Vec3::Up()}, {Vec3::Down(), Vec3::Up()}, {{1, 2, 3}, Vec3::Zero()},
                           {{2, 0, 0}, {-7, 0, 0}}};
  for (const auto& c : cases) {
    Quat q = Quat::LookRotation(c[0], c[1]);
    ExpectUnitAndOrthonormal(q);
    ExpectVecNear(q.Forward(), Engine::Normalized(c[0]));
  }
}

TEST(Quat, RotatesVectorsAndComposes) {
  Quat a = Quat::Euler(10, 70, -20);
  Quat b = Quat::AngleAxis(33, {1, 2, 3});
  Vec3 v{0.3f, -2, 5};
  ExpectVecNear((a * b) * v, a * (b * v));
  ExpectVecNear(a.Inverse() * (a * v), v);
  EXPECT_NEAR((a * v).Length(), v.Length(), 1e-5f);
  ExpectVecNear(a.Forward(), a * Vec3::Forward());
  ExpectVecNear(a.Right(), a * Vec3::Right());
  ExpectVecNear(a.Up(), a * Vec3::Up());
  ExpectVecNear(Quat::Identity() * v, v);
}

TEST(Quat, FromToRotationMapsOneDirectionOntoAnother) {
  const Vec3 cases[][2] = {{Vec3::Forward(), Vec3::Right()}, {{1, 2, 3}, {-3, 0.5f, 2}},
                           {Vec3::Forward(), Vec3::Back()},  {Vec3::Right(), Vec3::Left()},
                           {{0, 4, 0}, {0, 1, 0}}};
  for (const auto& c : cases) {
    Quat q = Quat::FromToRotation(c[0], c[1]);
    ExpectVecNear(q * Engine::Normalized(c[0]), Engine::Normalized(c[1]));
    EXPECT_NEAR(std::sqrt(Engine::Dot(q, q)), 1.0f, 1e-5f);
  }
  ExpectSameRotation(Quat::FromToRotation(Vec3::Zero(), Vec3::Up()), Quat::Identity());
}

TEST(Quat, AngleBetweenRotations) {
  EXPECT_NEAR(Engine::Angle(Quat::Euler(0, 30, 0), Quat::Euler(0, 90, 0)), 60.0f, 1e-2f);
  EXPECT_NEAR(Engine::Angle(Quat::Identity(), Quat::Euler(0, 0, 180)), 180.0f, 1e-2f);
  // Equal and nearly equal rotations keep their precision.
  Quat q = Quat::Euler(20, 40, 60);
  EXPECT_NEAR(Engine::Angle(q, q), 0.0f, 1e-3f);
  EXPECT_NEAR(Engine::Angle(q, Quat{-q.x, -q.y, -q.z, -q.w}), 0.0f, 1e-3f);
  EXPECT_NEAR(Engine::Angle(q, q * Quat::Euler(0, 0.01f, 0)), 0.01f, 1e-3f);
}

TEST(Quat, SlerpHitsBothEndsAndTheMiddle) {
  Quat a = Quat::Euler(0, 0, 0);
  Quat b = Quat::Euler(0, 90, 0);
  ExpectSameRotation(Engine::Slerp(a, b, 0.0f), a);
  ExpectSameRotation(Engine::Slerp(a, b, 1.0f), b);
  ExpectSameRotation(Engine::Slerp(a, b, -0.5f), a);  // t is clamped
  ExpectSameRotation(Engine::Slerp(a, b, 1.5f), b);
  ExpectSameRotation(Engine::Slerp(a, b, 0.5f), Quat::Euler(0, 45, 0));
  // The same end written as -b still takes the short way round.
  ExpectSameRotation(Engine::Slerp(a, Quat{-b.x, -b.y, -b.z, -b.w}, 0.5f), Quat::Euler(0, 45, 0));
  // Nearly equal rotations take the linear branch and stay unit length.
  Quat near = Quat::Euler(0, 0.5f, 0);
  Quat mid = Engine::Slerp(a, near, 0.5f);
  EXPECT_NEAR(std::sqrt(Engine::Dot(mid, mid)), 1.0f, 1e-6f);
  ExpectSameRotation(mid, Quat::Euler(0, 0.25f, 0));
}

TEST(Quat, RotateTowardsStepsByAtMostTheLimit) {
  Quat from = Quat::Euler(0, 0, 0);
  Quat to = Quat::Euler(0, 90, 0);
  ExpectSameRotation(Engine::RotateTowards(from, to, 30.0f), Quat::Euler(0, 30, 0));
  ExpectSameRotation(Engine::RotateTowards(from, to, 90.0f), to);
  ExpectSameRotation(Engine::RotateTowards(from, to, 500.0f), to);
  ExpectSameRotation(Engine::RotateTowards(from, to, 0.0f), from);
  ExpectSameRotation(Engine::RotateTowards(to, to, 5.0f), to);
}
