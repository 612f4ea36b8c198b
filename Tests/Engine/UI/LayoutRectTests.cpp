#include <gtest/gtest.h>

#include "Engine/UI/Canvas.h"
#include "Engine/UI/LayoutRect.h"
#include "InterfaceTestScene.h"

using Engine::CanvasScaleMode;
using Engine::Rect;
using TestSupport::InterfaceScene;

namespace {

void ExpectRect(const Rect& actual, const Rect& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3f);
  EXPECT_NEAR(actual.y, expected.y, 1e-3f);
  EXPECT_NEAR(actual.width, expected.width, 1e-3f);
  EXPECT_NEAR(actual.height, expected.height, 1e-3f);
}

struct ScaleCase {
  int width, height;
  CanvasScaleMode mode;
  float match;
  float factor;
};

}  // namespace

TEST(Canvas, ScaleFactorFollowsTheScreenByMode) {
  const ScaleCase cases[] = {
      {1920, 1080, CanvasScaleMode::Expand, 0.5f, 1.0f},
      {1280, 720, CanvasScaleMode::Expand, 0.5f, 2.0f / 3.0f},
      // Portrait phone: the landscape layout keeps its whole width on screen.
      {1080, 1920, CanvasScaleMode::Expand, 0.5f, 0.5625f},
      {1080, 1920, CanvasScaleMode::Shrink, 0.5f, 1920.0f / 1080.0f},
      // Half width and double height cancel out in log space.
      {960, 2160, CanvasScaleMode::MatchWidthOrHeight, 0.5f, 1.0f},
      {960, 2160, CanvasScaleMode::MatchWidthOrHeight, 0.0f, 0.5f},
      {960, 2160, CanvasScaleMode::MatchWidthOrHeight, 1.0f, 2.0f},
  };
  for (const ScaleCase& c : cases) {
    InterfaceScene s(c.width, c.height);
    s.canvas->scaleMode = c.mode;
    s.canvas->matchWidthOrHeight = c.match;
    EXPECT_NEAR(s.canvas->ScaleFactor(), c.factor, 1e-5f) << c.width << "x" << c.height;
    ExpectRect(Engine::InterfaceScreenRect(*s.root), {0.0f, 0.0f, static_cast<float>(c.width), static_cast<float>(c.height)});
  }
}

TEST(LayoutRect, FixedSizeSitsAtItsAnchorByItsPivot) {
  InterfaceScene s(1280, 720);  // two thirds of the reference
  // Top-right corner, pivot at its own top-right, 40 units in from both edges.
  Engine::SceneObject& o = s.Element("Corner", nullptr, {1.0f, 1.0f}, {-40.0f, -30.0f}, {300.0f, 90.0f});
  o.GetComponent<Engine::LayoutRect>()->pivot = {1.0f, 1.0f};
  float k = 2.0f / 3.0f;
  ExpectRect(Engine::InterfaceScreenRect(o), {(1920.0f - 40.0f - 300.0f) * k, (1080.0f - 30.0f - 90.0f) * k, 300.0f * k, 90.0f * k});
}

TEST(LayoutRect, StretchedElementFollowsItsParentWithOffsets) {
  InterfaceScene s;
  Engine::SceneObject& panel = s.Element("Panel", nullptr, {0.5f, 0.5f}, {100.0f, 0.0f}, {800.0f, 400.0f});
  Engine::SceneObject& inner = s.Stretched("Inner", &panel);
  auto* layout = inner.GetComponent<Engine::LayoutRect>();
  layout->SetOffsetMin({10.0f, 20.0f});
  layout->SetOffsetMax({-30.0f, -40.0f});
  EXPECT_EQ(layout->OffsetMin(), Engine::Vec2(10.0f, 20.0f));
  EXPECT_EQ(layout->OffsetMax(), Engine::Vec2(-30.0f, -40.0f));
  // Panel: x 660..1460, y 340..740.
  ExpectRect(Engine::InterfaceScreenRect(inner), {670.0f, 360.0f, 760.0f, 340.0f});
  // An object without a rectangle of its own takes its parent's.
  Engine::SceneObject& plain = s.w.GetScene().CreateObject("Plain", &inner);
  ExpectRect(Engine::InterfaceScreenRect(plain), {670.0f, 360.0f, 760.0f, 340.0f});
  // Anchors across part of the parent: the left half.
  Engine::SceneObject& half = s.Stretched("Half", &panel);
  half.GetComponent<Engine::LayoutRect>()->anchorMax = {0.5f, 1.0f};
  ExpectRect(Engine::InterfaceScreenRect(half), {660.0f, 340.0f, 400.0f, 400.0f});
}

TEST(LayoutRect, ScaleGrowsAboutThePivotAndCarriesToChildren) {
  InterfaceScene s;
  Engine::SceneObject& o = s.Element("Label", nullptr, {0.5f, 0.5f}, {0.0f, 0.0f}, {100.0f, 50.0f});
  o.SetLocalScale({2.0f, 2.0f, 1.0f});
  ExpectRect(Engine::InterfaceScreenRect(o), {860.0f, 490.0f, 200.0f, 100.0f});
  // A child at the parent's right edge moves out with the scale.
  Engine::SceneObject& child = s.Element("Dot", &o, {1.0f, 0.5f}, {0.0f, 0.0f}, {10.0f, 10.0f});
  ExpectRect(Engine::InterfaceScreenRect(child), {1050.0f, 530.0f, 20.0f, 20.0f});
  // Pivot at the bottom-left corner: growth goes up and to the right.
  o.GetComponent<Engine::LayoutRect>()->pivot = {0.0f, 0.0f};
  ExpectRect(Engine::InterfaceScreenRect(o), {960.0f, 540.0f, 200.0f, 100.0f});
}

TEST(LayoutRect, OutsideAnyCanvasHasNoRectangle) {
  TestSupport::TestWorld w;
  Engine::SceneObject& loose = w.GetScene().CreateObject("Loose");
  loose.AddComponent<Engine::LayoutRect>();
  ExpectRect(Engine::InterfaceScreenRect(loose), {});
}
