#include "Engine/Render/SceneRenderer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <vector>

#include "Engine/Physics/TerrainCollider.h"
#include "Engine/Render/Camera.h"
#include "Engine/Runtime/FramePainter.h"
#include "Engine/Render/Light.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/Runtime/OffscreenCapture.h"
#include "Engine/Render/TrailRenderer.h"
#include "Support/ImageChecks.h"
#include "Support/TestWorld.h"

using namespace Engine;

namespace {

const std::filesystem::path Reference = std::filesystem::path(HARROWMARK_TEST_FIXTURES) / "Render" / "TinyScene.png";

// A small scene with one of each kind of thing the renderer draws, at 160 x 90 pixels:
//
//        sky
//   ~~~~~~~~~~~~~~  water (far)     hill (terrain, right)
//      [red box]  (green ball)  (glass ball in front)
//   ---- grey plane ----   trail across the lower left
struct TinyScene {
  TinyScene() {
    Scene& scene = test.GetScene();
    test.world.GetDevice().SetScreenSize(160, 90);
    SceneObject& eye = scene.CreateObject("Eye");
    eye.SetTag(std::string(Camera::MainCameraTag));
    eye.SetPositionAndRotation({0, 2, -6}, Quat::Euler(8, 0, 0));
    eye.AddComponent<Camera>();
    SceneObject& sun = scene.CreateObject("Sun");
    sun.SetRotation(Quat::Euler(50, 330, 0));
    sun.AddComponent<Light>();
    sun.AddComponent<RenderEnvironment>();

    Add("Ground", "Plane", {0, 0, 4}, {12, 1, 12}, {0.5f, 0.5f, 0.5f, 1});
    Add("Sea", "Water", {0, -0.2f, 40}, {200, 1, 60}, {0.1f, 0.32f, 0.5f, 1});
    Add("Box", "Cube", {-1.5f, 0.6f, 3}, {1.2f, 1.2f, 1.2f}, {0.9f, 0.15f, 0.1f, 1});
    MeshRenderer& ball = Add("Ball", "Sphere", {1.2f, 0.7f, 3.5f}, {1.4f, 1.4f, 1.4f}, {1, 1, 1, 1});
    ball.SetBlockColor("_BaseColor", {0.15f, 0.8f, 0.2f, 1});
    MeshRenderer& glass = Add("Glass", "Sphere", {0.2f, 1.0f, 0.5f}, {0.8f, 0.8f, 0.8f}, {0.3f, 0.5f, 1.0f, 0.45f});
    glass.transparent = true;
    Add("Post", "Capsule", {-3, 1, 6}, {0.5f, 1, 0.5f}, {0.9f, 0.9f, 0.2f, 1});
    Add("Cone", "Cone", {3.2f, 0.5f, 6}, {1, 1, 1}, {0.6f, 0.3f, 0.7f, 1});

    SceneObject& hill = scene.CreateObject("Hill");
    std::vector<float> heights;
    for (int z = 0; z <= 8; ++z)
      for (int x = 0; x <= 8; ++x) {
        float dx = static_cast<float>(x) - 4.0f, dz = static_cast<float>(z) - 4.0f;
        heights.push_back(std::max(0.0f, 6.0f - 0.4f * (dx * dx + dz * dz)));
      }
    std::string error;
    auto field = HeightField::FromHeights(8, 8, 2.0f, heights, {6, -0.5f, 14}, error);
    hill.AddComponent<TerrainCollider>()->SetHeightField(*field);

    SceneObject& shot = scene.CreateObject("Shot");
    auto* trail = shot.AddComponent<TrailRenderer>();
    trail->time = 1.0f;
    trail->startWidth = 0.25f;
    trail->startColor = {1, 0.9f, 0.5f, 1};
    trail->endColor = {1, 0.9f, 0.5f, 0};
    for (int i = 0; i < 6; ++i) {
      shot.SetPosition({-3.5f + 0.5f * static_cast<float>(i), 0.4f, 1.0f + 0.2f * static_cast<float>(i)});
      test.Frames(1, 0.1f);
    }
  }

  MeshRenderer& Add(const char* name, const char* mesh, Vec3 position, Vec3 scale, Rgba colour) {
    SceneObject& o = test.GetScene().CreateObject(name);
    o.SetPosition(position);
    o.SetLocalScale(scale);
    auto* r = o.AddComponent<MeshRenderer>();
    r->mesh = mesh;
    r->materialColor = colour;
    return *r;
  }

  TestSupport::TestWorld test;
};

// A 160 x 90 screen, the main camera at the origin looking down +z and a sun: the stage of the
// instancing tests. Returns the camera's object.
SceneObject& AddEyeAndSun(TestSupport::TestWorld& test) {
  Scene& scene = test.GetScene();
  test.world.GetDevice().SetScreenSize(160, 90);
  SceneObject& eye = scene.CreateObject("Eye");
  eye.SetTag(std::string(Camera::MainCameraTag));
  eye.AddComponent<Camera>();
  scene.CreateObject("Sun").AddComponent<Light>();
  return eye;
}

// The pixel under a world point, as the game's camera maps it.
const std::uint8_t* PixelAt(const Picture& image, World& world, Vec3 point) {
  Camera* camera = Camera::Main(world.GetScene());
  Vec3 screen = camera->WorldToScreenPoint(point);
  int x = static_cast<int>(screen.x);
  int y = image.height - 1 - static_cast<int>(screen.y);
  return image.Pixel(std::clamp(x, 0, image.width - 1), std::clamp(y, 0, image.height - 1));
}

}  // namespace

TEST(SceneRenderer, TinySceneMatchesItsReferencePicture) {
  TinyScene tiny;
  OffscreenCapture capture;
  Picture image;
  std::string error;
  ASSERT_TRUE(capture.Render(tiny.test.world, image, error)) << error;
  ASSERT_EQ(image.width, 160);
  ASSERT_EQ(image.height, 90);
  if (std::getenv("HARROWMARK_UPDATE_REFERENCES")) {
    ASSERT_TRUE(WritePng(Reference, image, error)) << error;
    std::cout << "wrote " << Reference.string() << "\n";
  }
  // What the picture must show regardless of the reference: the red box red, the green ball
  // green, the sky blue above and brighter than the ground below.
  World& world = tiny.test.world;
  const std::uint8_t* box = PixelAt(image, world, {-1.5f, 0.6f, 2.4f});
  EXPECT_GT(box[0], box[1] + 60);
  const std::uint8_t* ball = PixelAt(image, world, {1.2f, 0.7f, 2.8f});
  EXPECT_GT(ball[1], ball[0] + 40);
  const std::uint8_t* sky = image.Pixel(80, 2);
  EXPECT_GT(sky[2], sky[0]);

  Picture reference;
  ASSERT_TRUE(ReadPng(Reference, reference, error)) << error << " (HARROWMARK_UPDATE_REFERENCES=1 writes it)";
  // Drivers may round a few edge pixels differently; the picture as a whole must agree.
  TestSupport::ImageDifference d = TestSupport::Compare(image, reference, 24);
  EXPECT_LT(d.mean, 1.5);
  EXPECT_LT(d.overFraction, 0.01);
}

TEST(SceneRenderer, EveryFrameOfAStillSceneIsTheSameAndUploadsNoGeometryTwice) {
  TinyScene tiny;
  OffscreenCapture capture;
  Picture first, second, third;
  std::string error;
  ASSERT_TRUE(capture.Render(tiny.test.world, first, error)) << error;
  RenderStats firstStats = capture.Painter()->Stats();
  ASSERT_TRUE(capture.Render(tiny.test.world, second, error)) << error;
  ASSERT_TRUE(capture.Render(tiny.test.world, third, error)) << error;
  RenderStats stats = capture.Painter()->Stats();
  // State left behind by one frame must not change the next (culling, blending, depth).
  EXPECT_EQ(TestSupport::Compare(first, second, 0).largest, 0);
  EXPECT_EQ(TestSupport::Compare(second, third, 0).largest, 0);
  // Seven meshes, the terrain, the sky and one batch of trails.
  EXPECT_EQ(stats.drawCalls, 10);
  EXPECT_EQ(stats.itemsDrawn, 8);
  EXPECT_LT(stats.bytesUploaded, firstStats.bytesUploaded) << "the terrain is uploaded once";
  EXPECT_LT(stats.stateChanges, 40);
  // Nothing moved and no time passed: the driver holds the frame's values, instances and
  // trails already. Once time passes the water and the trail's age change, and go up again.
  EXPECT_EQ(capture.Painter()->Scene().Stats().bytesUploaded, 0u);
  tiny.test.Frames(1, 0.1f);
  Picture later;
  ASSERT_TRUE(capture.Render(tiny.test.world, later, error)) << error;
  EXPECT_GT(capture.Painter()->Scene().Stats().bytesUploaded, 272u) << "the frame's values and the trail";
  EXPECT_GT(TestSupport::Compare(third, later, 0).largest, 0) << "the water moved";
}

TEST(SceneRenderer, ResizedTargetsAndNoCameraStillGivePictures) {
  TinyScene tiny;
  OffscreenCapture capture;
  Picture image;
  std::string error;
  tiny.test.world.GetDevice().SetScreenSize(64, 200);
  ASSERT_TRUE(capture.Render(tiny.test.world, image, error)) << error;
  EXPECT_EQ(image.width, 64);
  EXPECT_EQ(image.height, 200);
  EXPECT_GT(TestSupport::Measure(image).deviation, 10.0);
  // Without a main camera the frame is the plain fog colour, not garbage.
  Camera::Main(tiny.test.GetScene())->Object().SetTag("Untagged");
  ASSERT_TRUE(capture.Render(tiny.test.world, image, error)) << error;
  EXPECT_EQ(TestSupport::Measure(image).distinctColours, 1);
}

// Items sharing a mesh are one instanced draw, however many: a green ball, then 2,100 grey
// cubes in a wall and a red cube behind it, the very last instance. The cubes outgrow their
// part of the instance buffer, which moves the ball's part too: both must still be drawn from
// the right instances. With most of the wall put away, a frame after the red cube and two wall
// cubes moved shows the red one in its new place only and hands the driver exactly the three
// moved instances, not the span between them.
TEST(SceneRenderer, ThousandsOfCubesAreOneDrawAndAMovedOneIsRedrawnWhereItWent) {
  TestSupport::TestWorld test;
  Scene& scene = test.GetScene();
  AddEyeAndSun(test);
  auto add = [&](const char* mesh, Vec3 position, float size, Rgba colour) {
    SceneObject& o = scene.CreateObject(mesh);
    o.SetPosition(position);
    o.SetLocalScale({size, size, size});
    auto* r = o.AddComponent<MeshRenderer>();
    r->mesh = mesh;
    r->materialColor = colour;
    return &o;
  };
  add("Sphere", {-8.0f, 5.0f, 35.0f}, 3.0f, {0.1f, 0.8f, 0.1f, 1});
  auto isRed = [](const std::uint8_t* p) { return p[0] > p[1] + 60 && p[0] > p[2] + 60; };
  auto isGreen = [](const std::uint8_t* p) { return p[1] > p[0] + 60 && p[1] > p[2] + 60; };
  OffscreenCapture capture;
  Picture image;
  std::string error;
  ASSERT_TRUE(capture.Render(test.world, image, error)) << error;
  EXPECT_TRUE(isGreen(PixelAt(image, test.world, {-8.0f, 5.0f, 33.5f})));

  std::vector<SceneObject*> wall;
  for (int row = 0; row < 30; ++row)
    for (int column = 0; column < 70; ++column)
      wall.push_back(add("Cube", {-17.5f + 0.5f * static_cast<float>(column), -9.0f + 0.3f * static_cast<float>(row), 30.0f},
                         0.45f, {0.5f, 0.5f, 0.5f, 1}));
  // Cubes are drawn in the order they joined: the red one is the very last instance.
  SceneObject* red = add("Cube", {4.0f, 6.0f, 40.0f}, 3.0f, {0.9f, 0.1f, 0.1f, 1});
  ASSERT_TRUE(capture.Render(test.world, image, error)) << error;
  const RenderStats first = capture.Painter()->Scene().Stats();
  EXPECT_EQ(first.itemsDrawn, 2102);
  EXPECT_EQ(first.drawCalls, 3) << "the cubes, the ball and the sky";
  EXPECT_TRUE(isRed(PixelAt(image, test.world, {4.0f, 6.0f, 38.5f}))) << "the last instance is drawn";
  EXPECT_TRUE(isGreen(PixelAt(image, test.world, {-8.0f, 5.0f, 33.5f}))) << "the ball's instances moved with its part";
  EXPECT_FALSE(isRed(PixelAt(image, test.world, {-4.0f, 6.0f, 38.5f})));
  EXPECT_FALSE(isRed(PixelAt(image, test.world, {0.0f, -5.0f, 29.7f}))) << "the wall is grey";

  // Most of the wall put away, then a still frame, then three cubes moved at their depth (the
  // order stays): the red one (last) and two wall cubes 300 instances apart.
  for (std::size_t i = 0; i < 1600; ++i) wall[i]->SetActive(false);
  ASSERT_TRUE(capture.Render(test.world, image, error)) << error;
  EXPECT_EQ(capture.Painter()->Scene().Stats().drawCalls, 3);
  ASSERT_TRUE(capture.Render(test.world, image, error)) << error;
  const RenderStats still = capture.Painter()->Scene().Stats();
  red->SetPosition({-4.0f, 6.0f, 40.0f});
  for (std::size_t i : {1700u, 2000u}) wall[i]->SetPosition(wall[i]->Position() + Vec3{0.1f, 0, 0});
  ASSERT_TRUE(capture.Render(test.world, image, error)) << error;
  const RenderStats moved = capture.Painter()->Scene().Stats();
  EXPECT_TRUE(isRed(PixelAt(image, test.world, {-4.0f, 6.0f, 38.5f}))) << "drawn where it went";
  EXPECT_FALSE(isRed(PixelAt(image, test.world, {4.0f, 6.0f, 38.5f}))) << "and no longer where it was";
  EXPECT_LT(still.bytesUploaded, 400u) << "a still frame sends the frame's values only";
  EXPECT_EQ(moved.bytesUploaded - still.bytesUploaded, 3 * sizeof(InstanceData)) << "the three moved instances";

  // Only colours changed (the order is kept): the top row of the wall turns red.
  ASSERT_TRUE(capture.Render(test.world, image, error)) << error;
  EXPECT_FALSE(isRed(PixelAt(image, test.world, {0.0f, -0.2f, 29.7f})));
  for (std::size_t i = 2030; i < 2100; ++i) wall[i]->GetComponent<MeshRenderer>()->materialColor = {0.9f, 0.1f, 0.1f, 1};
  ASSERT_TRUE(capture.Render(test.world, image, error)) << error;
  EXPECT_TRUE(capture.Painter()->Scene().List().KeptOrder());
  EXPECT_TRUE(isRed(PixelAt(image, test.world, {0.0f, -0.2f, 29.7f}))) << "recoloured in place";
  EXPECT_EQ(capture.Painter()->Scene().Stats().bytesUploaded - still.bytesUploaded, 70 * sizeof(InstanceData));
}

// A turning camera culls items at the edge of the view. The instances of the others stay where
// they are in the buffer: one cube leaving the view costs one instance (the last one moved into
// its slot), one coming back costs one; the picture is each time that of a renderer that never
// drew the scene before.
TEST(SceneRenderer, AnItemLeavingOrEnteringTheViewMovesNoOtherInstance) {
  TestSupport::TestWorld test;
  Scene& scene = test.GetScene();
  SceneObject& eye = AddEyeAndSun(test);
  for (int i = 0; i < 37; ++i) {
    SceneObject& o = scene.CreateObject("Cube");
    o.SetPosition({-18.0f + static_cast<float>(i), 0.0f, 20.0f});
    o.SetLocalScale({0.5f, 0.5f, 0.5f});
    o.AddComponent<MeshRenderer>()->materialColor = {0.2f + 0.02f * static_cast<float>(i), 0.5f, 0.3f, 1};
  }
  OffscreenCapture capture;
  Picture image;
  std::string error;
  auto sameAsFresh = [&] {
    OffscreenCapture fresh;
    Picture expected;
    EXPECT_TRUE(fresh.Render(test.world, expected, error)) << error;
    return TestSupport::Compare(image, expected, 0).largest == 0;
  };
  ASSERT_TRUE(capture.Render(test.world, image, error)) << error;
  ASSERT_TRUE(capture.Render(test.world, image, error)) << error;
  const RenderStats all = capture.Painter()->Scene().Stats();
  ASSERT_EQ(all.itemsDrawn, 37);
  ASSERT_TRUE(sameAsFresh());

  const std::size_t frameBlock = 272;  // the view changed: its values go up again
  for (float yaw : {5.7f, 0.0f}) {
    SCOPED_TRACE(yaw);
    eye.SetRotation(Quat::Euler(0, yaw, 0));
    ASSERT_TRUE(capture.Render(test.world, image, error)) << error;
    const RenderStats turned = capture.Painter()->Scene().Stats();
    EXPECT_FALSE(capture.Painter()->Scene().List().KeptOrder());
    EXPECT_EQ(turned.itemsDrawn, yaw > 0.0f ? 36 : 37) << "the leftmost cube out of view, then back";
    EXPECT_EQ(turned.bytesUploaded, frameBlock + sizeof(InstanceData));
    EXPECT_TRUE(sameAsFresh());
  }
}

// The page draws the scene at a lower resolution and stretches it. The viewports it sets there
// must be the ones the shared state cache believes, else a later frame draws the scene at the
// wrong size; with the interface left out nothing else puts the viewport right. A full frame
// after it and a lower-resolution one again are each what they were.
TEST(SceneRenderer, ALowerResolutionFrameLeavesTheContextAsTheCacheBelievesIt) {
  TinyScene tiny;
  OffscreenCapture capture;
  World& world = tiny.test.world;
  Picture full, low1, low2, fullAgain, low3;
  std::string error;
  ASSERT_TRUE(capture.Render(world, full, error)) << error;
  capture.Painter()->SetInterfaceVisible(false);
  ASSERT_TRUE(capture.Render(world, low1, error, 80, 45)) << error;
  ASSERT_TRUE(capture.Render(world, low2, error, 80, 45)) << error;
  ASSERT_TRUE(capture.Render(world, fullAgain, error)) << error;
  ASSERT_TRUE(capture.Render(world, low3, error, 80, 45)) << error;
  EXPECT_EQ(TestSupport::Compare(low1, low2, 0).largest, 0);
  EXPECT_EQ(TestSupport::Compare(low1, low3, 0).largest, 0);
  EXPECT_EQ(TestSupport::Compare(full, fullAgain, 0).largest, 0);
  // The stretched copy is the same scene, softer at the edges.
  TestSupport::ImageDifference d = TestSupport::Compare(low1, full, 48);
  EXPECT_LT(d.mean, 6.0);
  EXPECT_LT(d.overFraction, 0.08);
}
