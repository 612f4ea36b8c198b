/*
 * Checks how a camera turns viewport and screen points into world rays and back, how its setters
 * limit bad values, and how a scene's main camera is chosen. The fixture tests share one camera,
 * off the origin and rotated, on a 1920 x 1080 screen, and compare its rays with its object's own
 * axes. The main camera test builds a separate world and changes it step by step, so each
 * expectation there depends on the steps before it.
 */
#include "Engine/Render/Camera.h"

#include <gtest/gtest.h>

#include "Support/VectorExpect.h"

#include <cmath>

#include "Engine/Math/MathUtil.h"
#include "Support/TestWorld.h"

using namespace Engine;

namespace {

using TestSupport::ExpectNear;

struct CameraTest : ::testing::Test {
  CameraTest() {
    test.world.GetDevice().SetScreenSize(1920, 1080);
    SceneObject& o = test.GetScene().CreateObject("Eye");
    o.SetPositionAndRotation({3, 5, -2}, Quat::Euler(20, 35, 0));
    camera = o.AddComponent<Camera>();
  }
  TestSupport::TestWorld test;
  // A plain pointer to the component made on the object in the test world's scene, so it is only
  // good while that world lives.
  Camera* camera = nullptr;
};

}  // namespace

TEST_F(CameraTest, CentreRayIsTheForwardAxisFromTheNearPlane) {
  Ray ray = camera->ViewportPointToRay({0.5f, 0.5f});
  Vec3 forward = camera->Object().Forward();
  ExpectNear(ray.direction, forward, 1e-6f);
  // Rays start on the near plane, not at the eye; for the centre ray that is the near distance
  // straight along forward.
  ExpectNear(ray.origin, Vec3{3, 5, -2} + forward * camera->NearClipPlane(), 1e-5f);
  Ray screen = camera->ScreenPointToRay({960, 540});
  ExpectNear(screen.direction, forward, 1e-6f);
}

TEST_F(CameraTest, EdgeRaysSpanTheFieldOfViewAndTheAspect) {
  // Vertical field of view 60: the top edge is 30 degrees above forward. Horizontally the
  // half angle is atan(tan 30 * 16 / 9).
  SceneObject& o = camera->Object();
  Vec3 top = camera->ViewportPointToRay({0.5f, 1.0f}).direction;
  EXPECT_NEAR(Angle(top, o.Forward()), 30.0f, 1e-3f);
  // The angle has no sign, so the dot product is what tells the top edge from the bottom one.
  EXPECT_GT(Dot(top, o.Up()), 0.0f);
  Vec3 right = camera->ScreenPointToRay({1920, 540}).direction;
  // tan 30 is about 0.577, times 16 / 9 gives 1.026, so the half angle is about 45.7 degrees.
  float half = std::atan(std::tan(30.0f * DegToRad) * 16.0f / 9.0f) * RadToDeg;
  EXPECT_NEAR(Angle(right, o.Forward()), half, 1e-3f);
  EXPECT_GT(Dot(right, o.Right()), 0.0f);
  Vec3 bottomLeft = camera->ViewportPointToRay({0, 0}).direction;
  EXPECT_LT(Dot(bottomLeft, o.Right()), 0.0f);
  EXPECT_LT(Dot(bottomLeft, o.Up()), 0.0f);
  // The aspect follows the screen.
  test.world.GetDevice().SetScreenSize(1000, 1000);
  // No frame runs after the resize, so the aspect has to follow the device's size at once; at 1:1
  // the horizontal half angle equals the vertical 30.
  EXPECT_FLOAT_EQ(camera->Aspect(), 1.0f);
  EXPECT_NEAR(Angle(camera->ViewportPointToRay({1.0f, 0.5f}).direction, o.Forward()), 30.0f, 1e-3f);
}

TEST_F(CameraTest, WorldToScreenInvertsTheViewportRay) {
  const Vec2 points[] = {{0.5f, 0.5f}, {0.1f, 0.9f}, {0.75f, 0.2f}, {1, 0}};
  for (Vec2 p : points) {
    Vec3 world = camera->ViewportToWorldPoint({p.x, p.y, 40.0f});
    Vec3 back = camera->WorldToViewportPoint(world);
    EXPECT_NEAR(back.x, p.x, 1e-4f);
    EXPECT_NEAR(back.y, p.y, 1e-4f);
    EXPECT_NEAR(back.z, 40.0f, 1e-3f);
    Vec3 screen = camera->WorldToScreenPoint(world);
    // A viewport error of 1e-4 is 0.19 pixels across 1920, hence the wider tolerance.
    EXPECT_NEAR(screen.x, p.x * 1920.0f, 0.2f);
    EXPECT_NEAR(screen.y, p.y * 1080.0f, 0.2f);
    // The point lies on the ray through the same viewport point.
    Ray ray = camera->ViewportPointToRay(p);
    EXPECT_NEAR(Angle(world - ray.origin, ray.direction), 0.0f, 2e-2f);
  }
  EXPECT_LT(camera->WorldToViewportPoint(camera->Object().Position() - camera->Object().Forward()).z, 0.0f)
      << "behind the camera";
  // This point has zero depth, where a plain perspective divide would give infinity or NaN; its
  // actual value is left open.
  Vec3 beside = camera->WorldToViewportPoint(camera->Object().Position() + camera->Object().Right());
  EXPECT_TRUE(std::isfinite(beside.x) && std::isfinite(beside.y)) << "a point in the camera's plane stays finite";
}

TEST_F(CameraTest, ClipPlanesAndFieldOfViewAreKeptSane) {
  camera->SetFieldOfView(500.0f);
  // At 180 degrees the tangent of the half angle has no finite value, so the limit lies below it.
  EXPECT_FLOAT_EQ(camera->FieldOfView(), 179.0f);
  camera->SetNearClipPlane(-1.0f);
  EXPECT_GT(camera->NearClipPlane(), 0.0f);
  camera->SetNearClipPlane(5.0f);
  // The near plane is already at 5, so a far plane of 2 would turn the range inside out.
  camera->SetFarClipPlane(2.0f);
  EXPECT_GT(camera->FarClipPlane(), camera->NearClipPlane());
}

TEST(Camera, MainIsTheFirstActiveEnabledCameraTaggedMainCamera) {
  TestSupport::TestWorld test;
  Scene& scene = test.GetScene();
  EXPECT_EQ(Camera::Main(scene), nullptr) << "no camera";

  SceneObject& untagged = scene.CreateObject("Untagged");
  untagged.AddComponent<Camera>();
  EXPECT_EQ(Camera::Main(scene), nullptr) << "not tagged";

  SceneObject& rig = scene.CreateObject("Rig");
  SceneObject& off = scene.CreateObject("Off", &rig);
  off.SetTag("MainCamera");
  Camera* disabled = off.AddComponent<Camera>();
  disabled->SetEnabled(false);
  SceneObject& hidden = scene.CreateObject("Hidden", &rig);
  hidden.SetTag("MainCamera");
  hidden.AddComponent<Camera>();
  hidden.SetActive(false);
  SceneObject& second = scene.CreateObject("Second");
  second.SetTag("MainCamera");
  Camera* fallback = second.AddComponent<Camera>();
  SceneObject& later = scene.CreateObject("Later");
  later.SetTag("MainCamera");
  later.AddComponent<Camera>();

  EXPECT_EQ(Camera::Main(scene), fallback) << "disabled and inactive cameras are skipped, scene order decides";
  // Off was created before Second, so it takes over as soon as it is enabled.
  disabled->SetEnabled(true);
  EXPECT_EQ(Camera::Main(scene), disabled);
  rig.SetActive(false);
  EXPECT_EQ(Camera::Main(scene), fallback) << "an inactive ancestor hides it";
}
