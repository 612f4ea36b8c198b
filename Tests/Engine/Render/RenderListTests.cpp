#include "Engine/Render/RenderList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

#include "Engine/Math/MathUtil.h"
#include "Engine/Physics/TerrainCollider.h"
#include "Engine/Render/Camera.h"
#include "Engine/Render/Light.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/Render/TrailRenderer.h"
#include "Support/TestWorld.h"
#include "Support/VectorExpect.h"

using namespace Engine;

namespace {

// A camera at the origin looking along +Z on a 1280 x 720 screen.
struct RenderListTest : ::testing::Test {
  RenderListTest() {
    test.world.GetDevice().SetScreenSize(1280, 720);
    SceneObject& eye = test.GetScene().CreateObject("Eye");
    eye.SetTag(std::string(Camera::MainCameraTag));
    camera = eye.AddComponent<Camera>();
  }

  MeshRenderer& Add(const char* name, Vec3 position, const char* mesh = "Cube", bool transparent = false) {
    SceneObject& o = test.GetScene().CreateObject(name);
    o.SetPosition(position);
    auto* r = o.AddComponent<MeshRenderer>();
    r->mesh = mesh;
    r->transparent = transparent;
    return *r;
  }

  void Gather() { list.Gather(test.GetScene(), test.world.GetTime().gameTime, 1280, 720); }

  TestSupport::TestWorld test;
  Camera* camera = nullptr;
  RenderList list;
};

}  // namespace

TEST_F(RenderListTest, ProjectionAgreesWithTheCameraThatAimsTheGame) {
  camera->Object().SetPositionAndRotation({3, 5, -2}, Quat::Euler(20, 35, 0));
  camera->SetFieldOfView(50.0f);
  Gather();
  ASSERT_TRUE(list.View().hasCamera);
  for (Vec3 p : {Vec3{3, 4, 20}, Vec3{-10, 2, 40}, Vec3{25, -3, 60}}) {
    Vec3 viewport = camera->WorldToViewportPoint(p);
    float w = 0.0f;
    Vec3 ndc = list.View().viewProjection.Project(p, w);
    EXPECT_NEAR((ndc.x + 1.0f) * 0.5f, viewport.x, 1e-4f);
    EXPECT_NEAR((ndc.y + 1.0f) * 0.5f, viewport.y, 1e-4f);
    EXPECT_NEAR(w, viewport.z, 1e-3f) << "w is the depth along the camera's forward axis";
  }
  // Depth runs from -1 on the near plane to +1 on the far plane.
  float w = 0.0f;
  Vec3 forward = camera->Object().Forward();
  Vec3 origin = camera->Object().Position();
  EXPECT_NEAR(list.View().viewProjection.Project(origin + forward * camera->NearClipPlane(), w).z, -1.0f, 1e-4f);
  EXPECT_NEAR(list.View().viewProjection.Project(origin + forward * camera->FarClipPlane(), w).z, 1.0f, 1e-3f);
}

TEST_F(RenderListTest, OpaqueByMeshTransparentFarToNearWithBlockColours) {
  Add("Near Glow", {0, 0, 5}, "Sphere", true);
  Add("Far Glow", {0, 0, 30}, "Sphere", true);
  Add("Mid Glow", {1, 0, 12}, "Cube", true);
  Add("Box", {0, 0, 10});
  MeshRenderer& tinted = Add("Tinted", {2, 0, 10}, "Sphere");
  tinted.materialColor = {0.5f, 0.5f, 0.5f, 1};
  tinted.SetBlockColor("_Color", {0, 1, 0, 1});
  tinted.SetBlockColor("_BaseColor", {1, 0, 0, 1});
  Add("Box 2", {-2, 0, 10});
  Gather();

  ASSERT_EQ(list.Opaque().size(), 3u);
  EXPECT_EQ(list.Opaque()[0].mesh, BuiltInMesh::Cube);
  EXPECT_EQ(list.Opaque()[1].mesh, BuiltInMesh::Cube);
  EXPECT_EQ(list.Opaque()[2].mesh, BuiltInMesh::Sphere);
  EXPECT_EQ(list.Opaque()[2].color, (Rgba{1, 0, 0, 1})) << "_BaseColor wins over _Color and the material";
  ASSERT_EQ(list.Transparent().size(), 3u);
  EXPECT_FLOAT_EQ(list.Transparent()[0].depth, 30.0f);
  EXPECT_FLOAT_EQ(list.Transparent()[1].depth, 12.0f);
  EXPECT_FLOAT_EQ(list.Transparent()[2].depth, 5.0f);
}

TEST_F(RenderListTest, HiddenAndOffScreenThingsAreLeftOut) {
  Add("Behind", {0, 0, -10});
  Add("Far Left", {-400, 0, 10});
  Add("Beyond Far Plane", {0, 0, 1200});
  Add("Clear", {0, 0, 10}, "Sphere", true).materialColor = Rgba::Clear();
  Add("Inactive", {0, 0, 10}).Object().SetActive(false);
  Add("Disabled", {0, 0, 10}).SetEnabled(false);
  SceneObject& parent = test.GetScene().CreateObject("Hidden Parent");
  parent.SetActive(false);
  SceneObject& child = test.GetScene().CreateObject("Child", &parent);
  child.AddComponent<MeshRenderer>();
  // Large and partly on screen: its bounding sphere reaches into the view.
  Add("Edge", {-14, 0, 10}).Object().SetLocalScale({6, 6, 6});
  Gather();
  ASSERT_EQ(list.Opaque().size(), 1u);
  EXPECT_EQ(list.CulledCount(), 3);
}

TEST_F(RenderListTest, UnknownMeshIsWarnedAboutOnceAndNotDrawn) {
  Add("Odd", {0, 0, 10}, "Meshes/Tank");
  Add("Odd Too", {1, 0, 10}, "Meshes/Tank");
  Gather();
  Gather();
  EXPECT_TRUE(list.Opaque().empty());
  EXPECT_EQ(test.log.Count(LogLevel::Warning), 1);
  EXPECT_TRUE(test.log.Contains("Meshes/Tank"));
}

TEST_F(RenderListTest, NoMainCameraDrawsNothing) {
  camera->Object().SetTag("Untagged");
  Add("Box", {0, 0, 10});
  Gather();
  EXPECT_FALSE(list.View().hasCamera);
  EXPECT_TRUE(list.Opaque().empty());
}

TEST_F(RenderListTest, SunAndEnvironmentComeFromTheScene) {
  SceneObject& sun = test.GetScene().CreateObject("Sun");
  sun.SetRotation(Quat::Euler(90, 0, 0));  // straight down
  auto* light = sun.AddComponent<Light>();
  light->color = {1, 0.5f, 0.25f, 1};
  light->intensity = 2.0f;
  auto* environment = sun.AddComponent<RenderEnvironment>();
  environment->fogStartDistance = 10.0f;
  environment->fogEndDistance = 5.0f;  // before the start: kept just beyond it
  Gather();
  TestSupport::ExpectNear(list.View().lightDirection, {0, -1, 0}, 1e-5f);
  EXPECT_EQ(list.View().lightColor, (Rgba{2, 1, 0.5f, 1}));
  EXPECT_FLOAT_EQ(list.View().fogStartDistance, 10.0f);
  EXPECT_GT(list.View().fogEndDistance, 10.0f);
}

TEST_F(RenderListTest, TerrainCollidersAreDrawnFirst) {
  Add("Box", {0, 0, 10});
  SceneObject& ground = test.GetScene().CreateObject("Ground");
  auto* terrain = ground.AddComponent<TerrainCollider>();
  std::string error;
  auto field = HeightField::FromHeights(2, 2, 5.0f, std::vector<float>(9, 1.0f), {-5, -3, 0}, error);
  ASSERT_TRUE(field) << error;
  terrain->SetHeightField(*field);
  Gather();
  ASSERT_EQ(list.Opaque().size(), 2u);
  EXPECT_EQ(list.Opaque()[0].terrain, &terrain->TerrainData());
}

// Every ribbon comes as part of one triangle strip: two corners per point, oldest first, and
// between two ribbons the last corner of the one and the first of the next repeated, so the
// triangles joining them have no area.
TEST_F(RenderListTest, TrailRibbonFacesTheCameraAndFadesWithAge) {
  auto makeTrail = [&](const char* name) {
    SceneObject& shot = test.GetScene().CreateObject(name);
    auto* trail = shot.AddComponent<TrailRenderer>();
    trail->time = 1.0f;
    trail->startWidth = 0.4f;
    trail->endWidth = 0.0f;
    trail->startColor = {1, 1, 1, 1};
    trail->endColor = {1, 1, 1, 0};
    return trail;
  };
  TrailRenderer* trail = makeTrail("Shot");
  TrailRenderer* second = makeTrail("Second Shot");
  // Four frames of 0.25 s moving right along x at depth 10: points at x = 0, 1, 2, 3; the
  // second shot rises at x = 5 and depth 12.
  for (int i = 0; i < 4; ++i) {
    trail->Object().SetPosition({static_cast<float>(i), 0, 10});
    second->Object().SetPosition({5, static_cast<float>(i), 12});
    test.Frames(1, 0.25f);
  }
  ASSERT_EQ(trail->PointCount(), 4u);
  Gather();
  auto vertices = list.TrailVertices();
  ASSERT_EQ(vertices.size(), 4u * 2u + 2u + 4u * 2u);
  // The newest end (x = 3) is widest and opaque; the oldest (x = 0) is 0.75 s old.
  for (std::size_t point = 0; point < 4; ++point) {
    const TrailVertex& below = vertices[2 * point];
    const TrailVertex& above = vertices[2 * point + 1];
    const float x = static_cast<float>(point);
    EXPECT_NEAR(below.position.x, x, 1e-4f);
    EXPECT_NEAR(above.position.x, x, 1e-4f);
    EXPECT_NEAR(below.position.y, -above.position.y, 1e-5f) << "the corners straddle the point";
    EXPECT_NEAR(below.position.z, 10.0f, 1e-3f);
    EXPECT_EQ(below.color, above.color);
  }
  const TrailVertex& newest = vertices[7];
  EXPECT_NEAR(std::abs(newest.position.y), 0.2f, 1e-3f) << "across the ribbon, facing the camera";
  EXPECT_EQ(newest.color[3], 255);
  const TrailVertex& oldest = vertices[0];
  EXPECT_NEAR(std::abs(oldest.position.y), 0.05f, 1e-3f);
  EXPECT_EQ(oldest.color[3], 64);
  // The join: the first ribbon's last corner, then the second's first corner, twice each.
  auto same = [](const TrailVertex& a, const TrailVertex& b) { return std::memcmp(&a, &b, sizeof(TrailVertex)) == 0; };
  EXPECT_TRUE(same(vertices[8], vertices[7]));
  EXPECT_TRUE(same(vertices[9], vertices[10]));
  EXPECT_NEAR(vertices[10].position.y, 0.0f, 1e-4f) << "the second ribbon starts at its oldest point";
  // Its newest corner lies half the width from the point, across the ribbon and the view ray.
  const Vec3 tip{5, 3, 12};
  const Vec3 side = vertices[17].position - tip;
  EXPECT_NEAR(side.Length(), 0.2f, 1e-4f);
  EXPECT_NEAR(side.y, 0.0f, 1e-5f);
  EXPECT_NEAR(Dot(side, camera->Object().Position() - tip), 0.0f, 1e-4f);
}

namespace {

// What a renderer must be drawn as, worked out from the scene afresh, apart from anything the
// draw list keeps between frames.
struct Expected {
  Vec3 position;
  Quat rotation;
  Vec3 scale;
  Rgba color;
  BuiltInMesh mesh = BuiltInMesh::Cube;
  bool transparent = false;
};

bool Matches(const DrawItem& item, const Expected& e) {
  const InstanceData fresh = PackInstance(e.position, e.rotation, e.scale, e.color);
  return std::memcmp(&item.instance, &fresh, sizeof(InstanceData)) == 0 && item.color.r == e.color.r &&
         item.color.g == e.color.g && item.color.b == e.color.b && item.color.a == e.color.a &&
         item.mesh == e.mesh && item.transparent == e.transparent;
}

}  // namespace

// The draw list keeps what it made of each renderer (placement, mesh, packed colour, whether it
// is in view) between frames, and the whole order while no item came, went or changed its mesh
// or pass; every way the game changes what a renderer shows between two frames must still be
// drawn exactly as the scene now holds it, and exactly as a list that never drew the scene
// before draws it. Where the order is kept, the places it reports changed must be exactly those
// whose instance differs from the last frame's. Run with the camera still, and turning a little
// before every frame.
struct KeptListTest : RenderListTest {
  void Run(bool turning);
};

TEST_F(KeptListTest, KeptPlacementsNeverGoStale) { Run(false); }
TEST_F(KeptListTest, KeptPlacementsNeverGoStaleWhileTheCameraTurns) { Run(true); }

void KeptListTest::Run(bool turning) {
  SceneObject& base = test.GetScene().CreateObject("Base");
  base.SetPosition({0, 0, 20});
  SceneObject& turret = test.GetScene().CreateObject("Turret", &base);
  turret.SetLocalPosition({0, 2, 0});
  std::vector<MeshRenderer*> renderers;
  auto add = [&](const char* name, Vec3 local, SceneObject* parent, const char* mesh = "Cube") {
    SceneObject& o = test.GetScene().CreateObject(name, parent);
    o.SetLocalPosition(local);
    auto* r = o.AddComponent<MeshRenderer>();
    r->mesh = mesh;
    renderers.push_back(r);
    return r;
  };
  MeshRenderer* wall = add("Wall", {-3, 0, 15}, nullptr);
  MeshRenderer* barrel = add("Barrel", {0, 0, 1}, &turret, "Cylinder");
  MeshRenderer* rock = add("Rock", {3, 0, 12}, nullptr, "Sphere");
  MeshRenderer* glow = add("Glow", {1, 1, 10}, nullptr, "Sphere");
  glow->transparent = true;
  MeshRenderer* lamp = add("Lamp", {-1, 1, 10}, nullptr);
  SceneObject* spare = nullptr;

  RenderList other;
  // Whether the order must be kept (only colours changed), must be given up, or either.
  enum Order { Either, Kept, Redone };
  struct Step {
    const char* what;
    std::function<void()> change;
    Order order = Either;
  };
  const std::vector<Step> steps = {
      {"nothing", [] {}, Kept},
      {"moved", [&] { wall->Object().SetPosition({-4, 0, 15}); }, Kept},
      {"moved twice between frames", [&] {
         rock->Object().SetPosition({3, 1, 12});
         rock->Object().SetPosition({2, 1, 13});
       }},
      {"an ancestor turned", [&] { turret.SetLocalRotation(Quat::Euler(0, 30, 0)); }},
      {"an ancestor moved and scaled", [&] {
         base.SetPosition({1, 0, 22});
         base.SetLocalScale({1, 2, 1});
       }},
      {"scaled flat", [&] { lamp->Object().SetLocalScale({1, 0, 1}); }},
      {"re-parented", [&] { rock->Object().SetParent(&turret); }},
      {"material colour written", [&] { wall->materialColor = {0.2f, 0.3f, 0.4f, 1}; }, Kept},
      {"block colour set", [&] { barrel->SetBlockColor("_Color", {1, 0, 0, 1}); }, Kept},
      {"base colour set over it", [&] { barrel->SetBlockColor("_BaseColor", {0, 0, 1, 1}); }, Kept},
      {"block cleared", [&] { barrel->ClearPropertyBlock(); }, Kept},
      {"made transparent", [&] { wall->transparent = true; }, Redone},
      {"faded out", [&] { glow->materialColor = {1, 1, 1, 0}; }},
      {"faded in", [&] { glow->materialColor = {1, 1, 1, 0.5f}; }, Redone},
      {"faded a little", [&] { glow->materialColor = {0.9f, 1, 1, 0.3f}; }, Kept},
      {"moved and gathered by another list first", [&] {
         wall->Object().SetPosition({-4, 1, 15});
         other.Gather(test.GetScene(), 0.0, 1280, 720);
       }, Kept},
      {"mesh renamed", [&] { rock->mesh = "Capsule"; }},
      {"mesh renamed to an unknown one", [&] { lamp->mesh = "Meshes/Nothing.obj"; }},
      {"mesh renamed back", [&] { lamp->mesh = "Cube"; }},
      {"disabled and moved", [&] {
         glow->SetEnabled(false);
         glow->Object().SetPosition({0, 2, 10});
       }},
      {"enabled again", [&] { glow->SetEnabled(true); }},
      {"hidden with its ancestor and moved", [&] {
         turret.SetActive(false);
         turret.SetLocalPosition({0, 3, 0});
       }},
      {"shown again", [&] { turret.SetActive(true); }},
      {"moved out of view", [&] { wall->Object().SetPosition({0, 0, -30}); }, Redone},
      {"the camera turned to it", [&] { camera->Object().SetRotation(Quat::Euler(0, 180, 0)); }},
      {"the camera turned back", [&] { camera->Object().SetRotation(Quat::Identity()); }},
      {"a new one added", [&] {
         spare = &test.GetScene().Instantiate(barrel->Object(), Vec3{2, 2, 9}, Quat::Euler(0, 45, 0));
         renderers.push_back(spare->GetComponent<MeshRenderer>());
       }},
      {"the copy moved", [&] { spare->SetPosition({2, 3, 9}); }, Kept},
      {"a renderer destroyed", [&] { test.GetScene().Destroy(*lamp); }},
      {"an object destroyed", [&] { test.GetScene().Destroy(rock->Object()); }},
      {"destroyed for good", [&] {
         test.GetScene().FlushDestroyed();
         std::erase(renderers, lamp);
         std::erase(renderers, rock);
       }},
  };
  Gather();
  std::vector<DrawItem> lastOpaque, lastTransparent;
  int frame = 0;
  for (const Step& step : steps) {
    lastOpaque.assign(list.Opaque().begin(), list.Opaque().end());
    lastTransparent.assign(list.Transparent().begin(), list.Transparent().end());
    step.change();
    if (turning) {
      SceneObject& eye = camera->Object();
      eye.SetRotation(eye.Rotation() * Quat::Euler(0, (++frame & 1) ? 0.5f : -0.5f, 0));
    }
    Gather();
    SCOPED_TRACE(step.what);
    if (step.order != Either) {
      EXPECT_EQ(list.KeptOrder(), step.order == Kept);
    }
    if (list.KeptOrder()) {
      auto changedExactly = [](std::span<const DrawItem> now, const std::vector<DrawItem>& last,
                               std::span<const std::uint32_t> changed) {
        if (now.size() != last.size()) return false;
        std::vector<std::uint32_t> differ;
        for (std::size_t i = 0; i < now.size(); ++i) {
          if (now[i].mesh != last[i].mesh || now[i].transparent != last[i].transparent ||
              now[i].terrain != last[i].terrain)
            return false;
          if (std::memcmp(&now[i].instance, &last[i].instance, sizeof(InstanceData)) != 0)
            differ.push_back(static_cast<std::uint32_t>(i));
        }
        std::vector<std::uint32_t> reported(changed.begin(), changed.end());
        std::sort(reported.begin(), reported.end());
        return reported == differ;
      };
      EXPECT_TRUE(changedExactly(list.Opaque(), lastOpaque, list.ChangedOpaque())) << "opaque changes reported";
      EXPECT_TRUE(changedExactly(list.Transparent(), lastTransparent, list.ChangedTransparent()))
          << "transparent changes reported";
    }
    RenderList fresh;
    fresh.Gather(test.GetScene(), test.world.GetTime().gameTime, 1280, 720);
    EXPECT_EQ(list.CulledCount(), fresh.CulledCount());
    EXPECT_EQ(list.RenderersSeen(), fresh.RenderersSeen());
    auto same = [](std::span<const DrawItem> a, std::span<const DrawItem> b) {
      if (a.size() != b.size()) return false;
      for (std::size_t i = 0; i < a.size(); ++i)
        if (std::memcmp(&a[i].instance, &b[i].instance, sizeof(InstanceData)) != 0 || a[i].color != b[i].color ||
            a[i].depth != b[i].depth || a[i].extent != b[i].extent || a[i].mesh != b[i].mesh ||
            a[i].transparent != b[i].transparent || a[i].terrain != b[i].terrain)
          return false;
      return true;
    };
    EXPECT_TRUE(same(list.Opaque(), fresh.Opaque())) << "opaque items as a fresh list orders them";
    EXPECT_TRUE(same(list.Transparent(), fresh.Transparent())) << "transparent items as a fresh list orders them";
    std::vector<Expected> expected;
    for (MeshRenderer* r : renderers) {
      std::optional<BuiltInMesh> mesh = FindBuiltInMesh(r->mesh);
      if (!mesh || !r->IsActiveAndEnabled() || r->IsPendingDestroy()) continue;
      if (r->transparent && r->DisplayColor().a <= 0.0f) continue;
      const SceneObject& o = r->Object();
      Vec3 toCentre = o.Position() - camera->Object().Position();
      if (Dot(toCentre, camera->Object().Forward()) <= 0.0f) continue;  // behind: culled
      expected.push_back({o.Position(), o.Rotation(), o.LossyScale(), r->DisplayColor(), *mesh, r->transparent});
    }
    std::vector<DrawItem> drawn(list.Opaque().begin(), list.Opaque().end());
    drawn.insert(drawn.end(), list.Transparent().begin(), list.Transparent().end());
    ASSERT_EQ(drawn.size(), expected.size());
    for (const DrawItem& item : drawn) {
      auto found = std::find_if(expected.begin(), expected.end(), [&](const Expected& e) { return Matches(item, e); });
      ASSERT_NE(found, expected.end()) << "an item drawn as the scene no longer holds it";
      expected.erase(found);
    }
  }
}

// The packed channel must round as the rounding function did: halves up, and a value just
// under a half down, at every one of the 256 steps, with out-of-range values clamped.
TEST(PackColor, RoundsEveryStepAsLroundDoes) {
  auto reference = [](float v) { return static_cast<std::uint8_t>(std::lround(Clamp01(v) * 255.0f)); };
  std::vector<float> values = {-1.0f, -0.0f, 0.0f, 1.0f, 1.5f, 1e-30f, 0.999999f};
  for (int step = 0; step < 256; ++step) {
    float v = (static_cast<float>(step) + 0.5f) / 255.0f;
    for (int i = 0; i < 4; ++i) {
      values.push_back(v);
      v = std::nextafter(v, 0.0f);
    }
    v = (static_cast<float>(step) + 0.5f) / 255.0f;
    for (int i = 0; i < 4; ++i) values.push_back(v = std::nextafter(v, 2.0f));
  }
  for (float v : values) {
    const auto packed = PackColor({v, v, v, v});
    ASSERT_EQ(packed[0], reference(v)) << v;
    ASSERT_EQ(packed[3], reference(v)) << v;
  }
}

// Instances carry their scale as half floats: each value to the nearest one, ties to even, and
// beyond the range the largest finite one, never infinity.
TEST(HalfFloat, RoundsToTheNearestAndStaysFinite) {
  struct Case {
    float value;
    std::uint16_t half;
  };
  const float step = std::ldexp(1.0f, -24);  // the smallest half above zero
  const Case cases[] = {
      {0.0f, 0x0000},        {-0.0f, 0x8000},       {1.0f, 0x3C00},           {-2.0f, 0xC000},
      {0.1f, 0x2E66},        {1.0f / 3.0f, 0x3555}, {65504.0f, 0x7BFF},       {65519.0f, 0x7BFF},
      {1e6f, 0x7BFF},        {-1e30f, 0xFBFF},      {std::ldexp(1.0f, -14), 0x0400},
      {step, 0x0001},        {step * 0.5f, 0x0000}, {step * 0.75f, 0x0001},   {step * 1.5f, 0x0002},
      {step * 2.5f, 0x0002}, {1e-6f, 0x0011},       {1.0f + std::ldexp(1.0f, -11), 0x3C00},
      {1.0f + 3.0f * std::ldexp(1.0f, -11), 0x3C02}, {2047.5f, 0x6800},
  };
  for (const Case& c : cases) EXPECT_EQ(HalfFloat(c.value), c.half) << c.value;
  EXPECT_EQ(HalfFloat(std::numeric_limits<float>::infinity()), 0x7BFF);
  EXPECT_EQ(HalfFloat(std::numeric_limits<float>::quiet_NaN()) & 0x7C00, 0x7C00);
  EXPECT_NE(HalfFloat(std::numeric_limits<float>::quiet_NaN()) & 0x03FF, 0);
}

// An instance rebuilt as the shader does (rotation renormalised, scale from its half floats)
// places every corner of a turned, unevenly scaled cube within a hair of the model matrix; an
// axis scaled flat keeps a length under a micrometre.
TEST(PackInstance, RebuildsThePlacementOfTheModelMatrix) {
  auto fromHalf = [](std::uint16_t h) {
    const int exponent = (h >> 10) & 0x1F;
    const float mantissa = static_cast<float>(h & 0x3FF);
    const float magnitude = exponent == 0 ? std::ldexp(mantissa, -24) : std::ldexp(1.0f + mantissa / 1024.0f, exponent - 15);
    return (h & 0x8000) ? -magnitude : magnitude;
  };
  const Vec3 position{120.5f, -3.25f, 48.0f};
  const Quat rotation = Quat::Euler(23, 137, -41);
  for (Vec3 scale : {Vec3{2, 2, 3}, Vec3{0.12f, 0.12f, 0.12f}, Vec3{200, 1, 60}, Vec3{1, 0, 1}, Vec3{-1, 1, 1}}) {
    const InstanceData instance = PackInstance(position, rotation, scale, Rgba::White());
    Quat q{instance.rotation[0] / 32767.0f, instance.rotation[1] / 32767.0f, instance.rotation[2] / 32767.0f,
           instance.rotation[3] / 32767.0f};
    q = Normalized(q);
    const Vec3 s{fromHalf(instance.scale[0]), fromHalf(instance.scale[1]), fromHalf(instance.scale[2])};
    const Mat4 model = Mat4::Trs(position, rotation, scale);
    for (Vec3 corner : {Vec3{0.5f, 0.5f, 0.5f}, Vec3{-0.5f, 0.5f, -0.5f}, Vec3{0.5f, -0.5f, 0.5f}}) {
      const Vec3 rebuilt = Vec3{instance.position[0], instance.position[1], instance.position[2]} + q * Scale(corner, s);
      const Vec3 exact = model.TransformPoint(corner);
      const float size = std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
      EXPECT_LT((rebuilt - exact).Length(), 1e-3f * size + 1e-5f) << scale.x << " " << scale.y << " " << scale.z;
    }
    if (scale.y == 0.0f) {
      EXPECT_GT(s.y, 0.0f);
      EXPECT_LT(s.y, 1.1e-6f);
    }
  }
}

// The list keeps what it made of each renderer across camera moves and only culls again.
// Turned round, moved aside and turned a little, the camera sees other parts of a row of cubes
// and balls: each time exactly the items, in exactly the order, of a list that never drew them.
TEST_F(RenderListTest, AnOrderTurnedRoundIsTheOrderOfAFreshList) {
  camera->Object().SetPosition({0, 0, 100});
  for (int i = 0; i < 300; ++i) {
    const float along = static_cast<float>(i);
    Add("Cube", {std::sin(along) * 3.0f, 0, along * 0.6f + 1.0f}, i % 3 ? "Cube" : "Sphere");
  }
  auto sameAsFresh = [&] {
    RenderList fresh;
    fresh.Gather(test.GetScene(), 0.0, 1280, 720);
    if (fresh.Opaque().size() != list.Opaque().size() || fresh.Opaque().empty()) return false;
    for (std::size_t i = 0; i < fresh.Opaque().size(); ++i)
      if (std::memcmp(&fresh.Opaque()[i].instance, &list.Opaque()[i].instance, sizeof(InstanceData)) != 0) return false;
    return true;
  };
  for (float yaw : {0.0f, 180.0f, 90.0f, 95.0f}) {
    camera->Object().SetRotation(Quat::Euler(0, yaw, 0));
    if (yaw == 90.0f) camera->Object().SetPosition({-200, 0, 90});
    Gather();
    EXPECT_TRUE(sameAsFresh()) << "looking at " << yaw << " degrees";
  }
}
