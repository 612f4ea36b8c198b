/*
 * Drives buttons, toggles and sliders by calling their pointer handlers and setters directly, with
 * no raycast or frame tick in between, so a failure points at the control itself. Each test builds
 * a scene of its own, and nothing carries over from one to the next. Changes are gathered by
 * lambdas that capture the test's locals by reference, and the recorded sequence is compared as
 * well as the final state, so an extra notification fails just as a missing one does.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Engine/UI/Button.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/Slider.h"
#include "Engine/UI/Toggle.h"
#include "InterfaceTestScene.h"

using TestSupport::InterfaceScene;

TEST(Selectable, StateTintsTheTargetGraphic) {
  InterfaceScene s;
  Engine::Button* button = s.MakeButton("Button", nullptr, {0.0f, 0.0f}, {200.0f, 100.0f});
  auto* image = button->GetComponent<Engine::Image>();
  image->color = {1.0f, 0.5f, 0.0f, 1.0f};
  ASSERT_EQ(button->targetGraphic.Get(), image);  // taken from its own object
  EXPECT_EQ(image->DrawColor(), Engine::Rgba(1.0f, 0.5f, 0.0f, 1.0f));
  button->OnPointerDown({960.0f, 540.0f});
  EXPECT_EQ(button->State(), Engine::SelectionState::Pressed);
  // The pressed tint multiplies the graphic's own colour: green 0.5 times 0.78 draws as 0.39.
  EXPECT_NEAR(image->DrawColor().g, 0.5f * 0.78f, 1e-6f);
  // No pointer-up is sent before this, so disabling must itself end the press.
  button->SetInteractable(false);
  EXPECT_EQ(button->State(), Engine::SelectionState::Disabled);
  EXPECT_FALSE(button->IsPressed());
  EXPECT_NEAR(image->DrawColor().a, 0.5f, 1e-6f);
  // The exact first colour must return: tints do not pile up on the image's colour, and the
  // earlier press does not come back.
  button->SetInteractable(true);
  EXPECT_EQ(image->DrawColor(), Engine::Rgba(1.0f, 0.5f, 0.0f, 1.0f));
}

TEST(Button, PressClicksOnlyWhileInteractableAndActive) {
  InterfaceScene s;
  Engine::Button* button = s.MakeButton("Button", nullptr, {0.0f, 0.0f}, {200.0f, 100.0f});
  int clicks = 0;
  button->onClick.Subscribe([&] { ++clicks; });
  // Only this press counts. The second meets a button that is not interactable, the third one that
  // is interactable again but on an inactive object, so each condition is tested alone.
  button->Press();
  button->SetInteractable(false);
  button->Press();
  button->SetInteractable(true);
  button->Object().SetActive(false);
  button->Press();
  EXPECT_EQ(clicks, 1);
}

TEST(Toggle, NotifiesOnChangeOnlyAndShowsItsMark) {
  InterfaceScene s;
  Engine::SceneObject& o = s.Element("Toggle", nullptr, {0.5f, 0.5f}, {0.0f, 0.0f}, {300.0f, 60.0f});
  auto* mark = s.Element("Mark", &o, {0.0f, 0.5f}, {0.0f, 0.0f}, {40.0f, 40.0f}).AddComponent<Engine::Image>();
  auto* toggle = o.AddComponent<Engine::Toggle>();
  toggle->graphic = mark;
  std::vector<bool> seen;
  toggle->onValueChanged.Subscribe([&](bool on) { seen.push_back(on); });

  toggle->SetIsOn(true);  // already on: no news
  // The silent setter still changes the value and hides the mark; only the notification is left
  // out.
  toggle->SetIsOnWithoutNotify(false);
  EXPECT_FALSE(toggle->IsOn());
  EXPECT_FALSE(mark->Enabled());
  // The click turns the toggle back on and records true, then the setter records false: the two
  // entries expected below.
  toggle->OnPointerClick();
  toggle->SetIsOn(false);
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));
  EXPECT_FALSE(mark->Enabled());
  toggle->SetInteractable(false);
  toggle->OnPointerClick();
  EXPECT_FALSE(toggle->IsOn());
}

TEST(Slider, KeepsItsValueInRangeAndMovesFillAndHandle) {
  InterfaceScene s;
  Engine::SceneObject& o = s.Element("Slider", nullptr, {0.5f, 0.5f}, {0.0f, 0.0f}, {400.0f, 40.0f});
  Engine::SceneObject& fill = s.Stretched("Fill", &o);
  Engine::SceneObject& area = s.Stretched("Handle Area", &o);
  Engine::SceneObject& handle = s.Element("Handle", &area, {0.0f, 0.5f}, {0.0f, 0.0f}, {20.0f, 40.0f});
  auto* slider = o.AddComponent<Engine::Slider>();
  slider->fillRect = fill.GetComponent<Engine::LayoutRect>();
  slider->handleRect = handle.GetComponent<Engine::LayoutRect>();
  std::vector<float> seen;
  slider->onValueChanged.Subscribe([&](float v) { seen.push_back(v); });

  // Moving the value into the range counts as a change, so 0.45 is the first entry in the list.
  slider->SetRange(0.45f, 2.0f);  // 0 is below the range: it moves up to 0.45
  EXPECT_FLOAT_EQ(slider->Value(), 0.45f);
  slider->SetValue(3.0f);
  EXPECT_FLOAT_EQ(slider->Value(), 2.0f);
  slider->SetValue(2.0f);  // unchanged: no news
  // 1.225 is the middle of the range, 0.45 + 0.5 * 1.55, so the fill ends and the handle sits at
  // anchor 0.5 even though nobody was notified.
  slider->SetValueWithoutNotify(1.225f);
  EXPECT_EQ(seen, (std::vector<float>{0.45f, 2.0f}));
  EXPECT_FLOAT_EQ(slider->NormalizedValue(), 0.5f);
  EXPECT_FLOAT_EQ(fill.GetComponent<Engine::LayoutRect>()->anchorMax.x, 0.5f);
  EXPECT_FLOAT_EQ(handle.GetComponent<Engine::LayoutRect>()->anchorMin.x, 0.5f);
  EXPECT_NEAR(Engine::InterfaceScreenRect(handle).Center().x, 960.0f, 1e-3f);

  // The track spans x 760..1160: a touch at three quarters sets three quarters of the range.
  slider->OnPointerDown({1060.0f, 540.0f});
  // (1060 - 760) / 400 = 0.75.
  EXPECT_NEAR(slider->NormalizedValue(), 0.75f, 1e-5f);
  slider->OnDrag({700.0f, 540.0f});  // beyond the start
  EXPECT_FLOAT_EQ(slider->Value(), 0.45f);
  slider->OnPointerUp();
  slider->OnDrag({1160.0f, 540.0f});  // not pressed: no drag
  EXPECT_FLOAT_EQ(slider->Value(), 0.45f);

  // 0.45 also lies inside the new range.
  slider->SetRange(0.0f, 10.0f);
  slider->SetWholeNumbers(true);
  // Rounded to the nearest whole number, not cut down to 3.
  slider->SetValue(3.6f);
  EXPECT_FLOAT_EQ(slider->Value(), 4.0f);
}
