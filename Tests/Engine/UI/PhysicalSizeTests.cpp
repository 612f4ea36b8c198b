// The interface at a physical size: the canvas's floor in points per unit and touch
// rectangles larger than the drawn shape.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "Engine/UI/InterfacePress.h"
#include "Engine/UI/InterfaceRaycast.h"
#include "InterfaceTestScene.h"

namespace {

using TestSupport::InterfaceScene;

struct FloorCase {
  const char* screen;
  int width, height;
  float pixelsPerPoint;
  float minimumPointsPerUnit;
  float factor;  // pixels per canvas unit
};

TEST(Canvas, MinimumPointsPerUnitFloorsTheFitOnDenseSmallScreens) {
  const FloorCase cases[] = {
      // A desktop: the fit is above the floor and wins, as without one.
      {"desktop 1920x1080", 1920, 1080, 1.0f, 0.5f, 1.0f},
      {"desktop 1280x720", 1280, 720, 1.0f, 0.5f, 2.0f / 3.0f},
      // A phone on its side, 844 x 390 points at three pixels a point: the fit would be
      // 1170 / 1080 pixels a unit (0.36 points); the floor makes it 1.5 (0.5 points).
      {"phone 844x390 at 3", 2532, 1170, 3.0f, 0.5f, 1.5f},
      {"phone 667x375 at 2", 1334, 750, 2.0f, 0.5f, 1.0f},
      // No floor: the fit alone, however dense the screen.
      {"phone without a floor", 2532, 1170, 3.0f, 0.0f, 1170.0f / 1080.0f},
      // A desktop at a content scale of 2 on a 4K screen: the fit (2) and the floor (1) agree.
      {"desktop 3840x2160 at 2", 3840, 2160, 2.0f, 0.5f, 2.0f},
  };
  for (const FloorCase& c : cases) {
    InterfaceScene s(c.width, c.height);
    s.w.world.GetDevice().SetPixelsPerPoint(c.pixelsPerPoint);
    s.canvas->minimumPointsPerUnit = c.minimumPointsPerUnit;
    EXPECT_NEAR(s.canvas->ScaleFactor(), c.factor, 1e-5f) << c.screen;
    // The canvas still covers the screen: it has fewer units instead.
    Engine::Rect units = s.canvas->UnitRect();
    EXPECT_NEAR(units.width * c.factor, static_cast<float>(c.width), 1e-2f) << c.screen;
    EXPECT_NEAR(units.height * c.factor, static_cast<float>(c.height), 1e-2f) << c.screen;
  }
}

TEST(Device, PixelsPerPointRefusesWhatIsNotPositive) {
  InterfaceScene s;
  Engine::Device& device = s.w.world.GetDevice();
  EXPECT_EQ(device.PixelsPerPoint(), 1.0f);
  device.SetPixelsPerPoint(2.625f);
  for (float bad : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
    device.SetPixelsPerPoint(bad);
  EXPECT_EQ(device.PixelsPerPoint(), 2.625f);
  EXPECT_EQ(s.w.log.Count(Engine::LogLevel::Warning), 4);
}

TEST(Graphic, TouchRectangleGrowsAboutTheCentreToTheMinimumAndNeverShrinks) {
  InterfaceScene s(2532, 1170);
  s.w.world.GetDevice().SetPixelsPerPoint(3.0f);
  s.canvas->minimumPointsPerUnit = 0.5f;  // 1.5 pixels a unit
  Engine::SceneObject& box = s.Element("Box", nullptr, {0.5f, 0.5f}, {0.0f, 0.0f}, {56.0f, 40.0f});
  auto* image = box.AddComponent<Engine::Image>();
  image->minimumTouchSize = {96.0f, 96.0f};
  Engine::Rect drawn = image->ScreenRect();
  Engine::Rect touch = image->TouchRect();
  EXPECT_NEAR(drawn.width, 84.0f, 1e-3f);
  EXPECT_NEAR(touch.width, 144.0f, 1e-3f);  // 96 units, 48 points
  EXPECT_NEAR(touch.height, 144.0f, 1e-3f);
  EXPECT_NEAR(touch.Center().x, drawn.Center().x, 1e-3f);
  EXPECT_NEAR(touch.Center().y, drawn.Center().y, 1e-3f);

  // Larger than the minimum on one axis: that axis keeps its drawn size.
  box.GetComponent<Engine::LayoutRect>()->sizeDelta = {300.0f, 40.0f};
  touch = image->TouchRect();
  EXPECT_NEAR(touch.width, 450.0f, 1e-3f);
  EXPECT_NEAR(touch.height, 144.0f, 1e-3f);
}

TEST(InterfaceRaycast, ATouchInTheGrownRectangleReachesTheControlAndOneBeyondItDoesNot) {
  InterfaceScene s(2532, 1170);
  s.w.world.GetDevice().SetPixelsPerPoint(3.0f);
  s.canvas->minimumPointsPerUnit = 0.5f;
  Engine::Button* button = s.MakeButton("Small", nullptr, {0.0f, 0.0f}, {200.0f, 50.0f});
  auto* image = button->GetComponent<Engine::Image>();
  Engine::Rect drawn = image->ScreenRect();
  Engine::Vec2 centre = drawn.Center();
  std::vector<Engine::InterfaceRaycastResult> hits;

  // 20 units above the drawn top edge: outside the shape, inside the 96-unit touch height.
  Engine::Vec2 aboveShape{centre.x, drawn.y + drawn.height + 20.0f * 1.5f};
  Engine::RaycastInterface(s.w.GetScene(), aboveShape, hits);
  EXPECT_TRUE(hits.empty()) << "no minimum yet: the drawn rectangle is the touch rectangle";

  image->minimumTouchSize = {96.0f, 96.0f};
  Engine::RaycastInterface(s.w.GetScene(), aboveShape, hits);
  ASSERT_FALSE(hits.empty());
  EXPECT_EQ(Engine::ControlOf(hits.front()), button);

  // Just past half of 96 units from the centre: outside again.
  Engine::RaycastInterface(s.w.GetScene(), {centre.x, centre.y + 49.0f * 1.5f}, hits);
  EXPECT_TRUE(hits.empty());
  Engine::RaycastInterface(s.w.GetScene(), {centre.x, centre.y - 47.0f * 1.5f}, hits);
  EXPECT_FALSE(hits.empty());
}

}  // namespace
