/*
 * Checks that a fitter turns the device's safe area into anchors, stored as fractions of the
 * screen, on the layout rectangle of its own object. The fixture builds a canvas with one child
 * holding both components, and its tests then change the device or the panel and step frames to
 * see when the anchors move. The last test starts from a bare object instead.
 */
#include <gtest/gtest.h>

#include "Engine/UI/Canvas.h"
#include "Engine/UI/LayoutRect.h"
#include "Scripts/UI/SafeAreaFitter.h"
#include "Support/TestWorld.h"

namespace {

struct SafeArea : ::testing::Test {
  SafeArea() {
    // Set before the fitter is added, because the first test reads the anchors without running a
    // frame.
    device().SetScreenSize(2400, 1080);
    device().SetSafeArea({120.0f, 0.0f, 2160.0f, 1030.0f});  // a notch on the left, a bar below
    Engine::SceneObject& canvas = w.GetScene().CreateObject("Canvas");
    canvas.AddComponent<Engine::Canvas>();
    Engine::SceneObject& area = w.GetScene().CreateObject("Safe Area", &canvas);
    panel = area.AddComponent<Engine::LayoutRect>();
    // A non-zero size, so the zero offsets expected later can't simply be left over from the
    // setup.
    panel->sizeDelta = {300.0f, 200.0f};
    fitter = area.AddComponent<Harrowmark::SafeAreaFitter>();
  }
  Engine::Device& device() { return w.world.GetDevice(); }

  TestSupport::TestWorld w;
  Engine::LayoutRect* panel = nullptr;
  Harrowmark::SafeAreaFitter* fitter = nullptr;
};

}  // namespace

TEST_F(SafeArea, PanelCoversExactlyTheSafeAreaFromCreation) {
  EXPECT_FLOAT_EQ(panel->anchorMin.x, 120.0f / 2400.0f);
  EXPECT_FLOAT_EQ(panel->anchorMin.y, 0.0f);
  // Right edge is x plus width: 120 + 2160 = 2280, giving 0.95.
  EXPECT_FLOAT_EQ(panel->anchorMax.x, 2280.0f / 2400.0f);
  EXPECT_FLOAT_EQ(panel->anchorMax.y, 1030.0f / 1080.0f);
  EXPECT_EQ(panel->OffsetMin(), Engine::Vec2(0.0f, 0.0f));
  EXPECT_EQ(panel->OffsetMax(), Engine::Vec2(0.0f, 0.0f));
  Engine::Rect screen = panel->ScreenRect();
  EXPECT_NEAR(screen.x, 120.0f, 1e-2f);
  EXPECT_NEAR(screen.width, 2160.0f, 1e-2f);
  EXPECT_NEAR(screen.height, 1030.0f, 1e-2f);
}

TEST_F(SafeArea, RefitsOnTheNextFrameAfterAChangeOnly) {
  // Moved by hand: an unchanged safe area leaves it alone, so the fitter did no work.
  panel->anchorMin = {0.25f, 0.25f};
  w.Frames(2);
  EXPECT_EQ(panel->anchorMin, Engine::Vec2(0.25f, 0.25f));

  // The device turns round: portrait, notch on top.
  device().SetScreenSize(1080, 2400);
  device().SetSafeArea({0.0f, 0.0f, 1080.0f, 2280.0f});
  // Changing the device alone moves nothing; the refit waits for the next frame.
  EXPECT_EQ(panel->anchorMin, Engine::Vec2(0.25f, 0.25f));
  w.Frames(1);
  EXPECT_EQ(panel->anchorMin, Engine::Vec2(0.0f, 0.0f));
  EXPECT_FLOAT_EQ(panel->anchorMax.y, 2280.0f / 2400.0f);
  // The outer parentheses stop the macro from splitting its arguments at the comma inside the
  // braces.
  EXPECT_EQ(fitter->LastScreenSize(), (Harrowmark::SafeAreaFitter::ScreenSize{1080, 2400}));
  EXPECT_EQ(fitter->LastSafeArea(), (Engine::Rect{0.0f, 0.0f, 1080.0f, 2280.0f}));
}

TEST(SafeAreaFitter, AddsTheLayoutRectangleItNeeds) {
  TestSupport::TestWorld w;
  Engine::SceneObject& o = w.GetScene().CreateObject("Bare");
  o.AddComponent<Harrowmark::SafeAreaFitter>();
  auto* layout = o.GetComponent<Engine::LayoutRect>();
  ASSERT_NE(layout, nullptr);
  EXPECT_EQ(layout->anchorMin, Engine::Vec2(0.0f, 0.0f));
  EXPECT_EQ(layout->anchorMax, Engine::Vec2(1.0f, 1.0f));
}
