#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/UI/Button.h"
#include "Engine/UI/EventDispatcher.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/InterfacePress.h"
#include "Engine/UI/InterfaceRaycast.h"
#include "Engine/UI/Slider.h"
#include "Engine/UI/TouchInputModule.h"
#include "InterfaceTestScene.h"

using TestSupport::InterfaceScene;

namespace {

// A full-screen background panel, a button on it, and the event system fed by touches.
struct Dispatch : ::testing::Test {
  Dispatch() {
    background = s.Stretched("Background", nullptr).AddComponent<Engine::Image>();
    button = s.MakeButton("Button", &background->Object(), {0.0f, 0.0f}, {200.0f, 100.0f});
    button->onClick.Subscribe([this] { ++clicks; });
    Engine::SceneObject& events = s.w.GetScene().CreateObject("Event System");
    dispatcher = events.AddComponent<Engine::EventDispatcher>();
    events.AddComponent<Engine::TouchInputModule>();
  }
  void Tap(Engine::Vec2 down, Engine::Vec2 up, int finger = 3) {
    s.w.world.GetTouch().QueueDown(finger, down);
    s.w.Frames(1);
    if (up != down) {
      s.w.world.GetTouch().QueueMove(finger, up);
      s.w.Frames(1);
    }
    s.w.world.GetTouch().QueueUp(finger);
    s.w.Frames(1);
  }
  bool OverControl(Engine::Vec2 point) {
    dispatcher->RaycastAll({0, point}, hits);
    return Engine::IsOverInteractiveControl(hits);
  }

  InterfaceScene s;
  Engine::Image* background = nullptr;
  Engine::Button* button = nullptr;
  Engine::EventDispatcher* dispatcher = nullptr;
  std::vector<Engine::InterfaceRaycastResult> hits;
  int clicks = 0;
};

}  // namespace

TEST_F(Dispatch, RayCastListsTargetsTopmostFirstAndSkipsPassThroughGraphics) {
  // The button's label is drawn last, so it comes first; then the button's image, then the panel.
  dispatcher->RaycastAll({0, {960.0f, 540.0f}}, hits);
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[0].object->Name(), "Label");
  EXPECT_EQ(hits[1].object, &button->Object());
  EXPECT_EQ(hits[2].object, &background->Object());
  EXPECT_GT(hits[0].drawIndex, hits[2].drawIndex);
  button->Object().Child(0)->GetComponent<Engine::TextLabel>()->raycastTarget = false;
  dispatcher->RaycastAll({0, {960.0f, 540.0f}}, hits);
  EXPECT_EQ(hits.size(), 2u);
  // Outside the button only the panel is there.
  dispatcher->RaycastAll({0, {100.0f, 100.0f}}, hits);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].object, &background->Object());
}

TEST_F(Dispatch, OnlyInteractableControlsBlockGameplayTouches) {
  EXPECT_TRUE(OverControl({960.0f, 540.0f}));   // the button's label, part of the button
  EXPECT_FALSE(OverControl({100.0f, 100.0f}));  // the background panel alone
  button->SetInteractable(false);
  EXPECT_FALSE(OverControl({960.0f, 540.0f}));  // a disabled button lets the touch through
  button->SetInteractable(true);
  button->Object().SetActive(false);
  EXPECT_FALSE(OverControl({960.0f, 540.0f}));
}

TEST_F(Dispatch, ClickNeedsTheLiftOverTheSameControl) {
  Tap({960.0f, 540.0f}, {960.0f, 540.0f});
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(button->IsPressed());
  Tap({960.0f, 540.0f}, {300.0f, 300.0f});  // dragged off before lifting
  EXPECT_EQ(clicks, 1);
  Tap({300.0f, 300.0f}, {960.0f, 540.0f});  // went down beside it
  EXPECT_EQ(clicks, 1);
  // Held down across a frame, the control shows it is pressed; a cancelled touch never clicks.
  s.w.world.GetTouch().QueueDown(5, {960.0f, 540.0f});
  s.w.Frames(1);
  EXPECT_TRUE(button->IsPressed());
  s.w.world.GetTouch().QueueCancel(5);
  s.w.Frames(1);
  EXPECT_FALSE(button->IsPressed());
  EXPECT_EQ(clicks, 1);
}

TEST_F(Dispatch, CoveredOrDisabledControlsAreNotPressed) {
  // A panel drawn over the button takes the touch.
  Engine::SceneObject& cover = s.Element("Cover", nullptr, {0.5f, 0.5f}, {0.0f, 0.0f}, {400.0f, 400.0f});
  cover.AddComponent<Engine::Image>();
  Tap({960.0f, 540.0f}, {960.0f, 540.0f});
  Engine::Vec2 point;
  std::string reason;
  EXPECT_FALSE(Engine::FindPressPoint(s.w.GetScene(), "Canvas/Background/Button", point, reason));
  EXPECT_EQ(reason, "it is covered by Canvas/Cover");
  cover.SetActive(false);
  button->SetInteractable(false);
  Tap({960.0f, 540.0f}, {960.0f, 540.0f});
  EXPECT_FALSE(Engine::FindPressPoint(s.w.GetScene(), "Canvas/Background/Button", point, reason));
  EXPECT_EQ(reason, "it is disabled");
  EXPECT_EQ(clicks, 0);
  button->SetInteractable(true);
  ASSERT_TRUE(Engine::FindPressPoint(s.w.GetScene(), "Canvas/Background/Button", point, reason)) << reason;
  EXPECT_EQ(point, Engine::Vec2(960.0f, 540.0f));
  EXPECT_FALSE(Engine::FindPressPoint(s.w.GetScene(), "Canvas/Background", point, reason));
  EXPECT_FALSE(Engine::FindPressPoint(s.w.GetScene(), "Canvas/Nothing", point, reason));
}

TEST_F(Dispatch, DraggingAPressedSliderFollowsTheFinger) {
  Engine::SceneObject& o = s.Element("Slider", nullptr, {0.5f, 0.0f}, {0.0f, 100.0f}, {400.0f, 40.0f});
  o.AddComponent<Engine::Image>();
  auto* slider = o.AddComponent<Engine::Slider>();
  s.w.world.GetTouch().QueueDown(1, {860.0f, 100.0f});  // a quarter along x 760..1160
  s.w.Frames(1);
  EXPECT_NEAR(slider->Value(), 0.25f, 1e-5f);
  s.w.world.GetTouch().QueueMove(1, {1110.0f, 400.0f});  // off the slider vertically: still dragging
  s.w.Frames(1);
  EXPECT_NEAR(slider->Value(), 0.875f, 1e-5f);
  s.w.world.GetTouch().QueueUp(1);
  s.w.Frames(1);
  EXPECT_FALSE(slider->IsPressed());
}

TEST_F(Dispatch, CanvasesDrawBySortingOrder) {
  // A second canvas with a lower order is drawn first, under the first one's button.
  Engine::SceneObject& under = s.w.GetScene().CreateObject("Under");
  under.AddComponent<Engine::Canvas>()->sortingOrder = -1;
  Engine::SceneObject& full = s.w.GetScene().CreateObject("Full", &under);
  full.AddComponent<Engine::LayoutRect>()->SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
  full.GetComponent<Engine::LayoutRect>()->sizeDelta = {0.0f, 0.0f};
  full.AddComponent<Engine::Image>();
  dispatcher->RaycastAll({0, {960.0f, 540.0f}}, hits);
  ASSERT_EQ(hits.size(), 4u);
  EXPECT_EQ(hits.back().object, &full);
  std::vector<std::string> order;
  Engine::ForEachGraphicInDrawOrder(s.w.GetScene(), [&](Engine::Graphic& g, const Engine::Rect& screen) {
    EXPECT_EQ(screen, g.ScreenRect());
    order.push_back(g.Object().Name());
  });
  EXPECT_EQ(order, (std::vector<std::string>{"Full", "Background", "Button", "Label"}));
}
