/*
 * Builds the scene that the touch tests share and gives them short calls to play fingers on it.
 * Down, Move and Up only queue events, and Frame runs the world for 1/60 s so that the components
 * see them. Both touch components sit on one object with the turret and the weapon, so a single
 * touch can be checked for what it does and for what it leaves alone. AddControl puts interface
 * elements over that scene when a test needs something in the way.
 */
#pragma once
#include <memory>

#include "Engine/Scene/SceneObject.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/EventDispatcher.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/LayoutRect.h"
#include "Engine/UI/TextLabel.h"
#include "Scripts/Core/GamePreferences.h"
#include "Scripts/GameTypes.h"
#include "Scripts/Input/DragAimInput.h"
#include "Scripts/Input/TapFireInput.h"
#include "Scripts/Player/TurretAimController.h"
#include "Scripts/Weapons/Projectile.h"
#include "Scripts/Weapons/WeaponController.h"
#include "Support/TestWorld.h"

namespace InputTests {

// The base as the game ships it: turret aim and weapon with both touch components, on a
// portrait phone screen of 1080 x 1920.
struct TouchScene {
  TouchScene() {
    Harrowmark::RegisterGameTypes();
    projectileTemplate.AddComponent<Harrowmark::Projectile>();
    w.world.GetDevice().SetScreenSize(1080, 1920);
    base = &w.GetScene().CreateObject("PlayerBase");
    turret = base->AddComponent<Harrowmark::TurretAimController>();
    weapon = base->AddComponent<Harrowmark::WeaponController>();
    aim = base->AddComponent<Harrowmark::DragAimInput>();
    fire = base->AddComponent<Harrowmark::TapFireInput>();
    // The weapon shares the settings object with the tests, which can change a field through the
    // settings member afterwards.
    weapon->Configure(settings, &projectileTemplate, nullptr, nullptr);
  }

  Engine::TouchInput& Touch() { return w.world.GetTouch(); }
  void Down(int finger, float x, float y) { Touch().QueueDown(finger, {x, y}); }
  void Move(int finger, float x, float y) { Touch().QueueMove(finger, {x, y}); }
  void Up(int finger) { Touch().QueueUp(finger); }
  void Frame() { w.Frames(1, 1.0f / 60.0f); }

  // An interface with an event system and, at `anchor` of the screen, a button with a label
  // child or, when `button` is false, a plain panel; returns the centre of it in pixels.
  Engine::Vec2 AddControl(Engine::Vec2 anchor, bool button, Engine::Button** made = nullptr) {
    // The dispatcher and the canvas are made once, on the first call; later controls join the same
    // canvas.
    if (!canvas) {
      w.GetScene().CreateObject("Event System").AddComponent<Engine::EventDispatcher>();
      canvas = &w.GetScene().CreateObject("Canvas");
      canvas->AddComponent<Engine::Canvas>();
    }
    Engine::SceneObject& o = w.GetScene().CreateObject(button ? "Button" : "Panel", canvas);
    auto* layout = o.AddComponent<Engine::LayoutRect>();
    // With both anchors on one point, sizeDelta is the full size: 200 by 200 units around the
    // anchor.
    layout->anchorMin = layout->anchorMax = anchor;
    layout->sizeDelta = {200.0f, 200.0f};
    auto* image = o.AddComponent<Engine::Image>();
    if (button) {
      Engine::Button* control = o.AddComponent<Engine::Button>();
      if (made) *made = control;
      Engine::SceneObject& label = w.GetScene().CreateObject("Label", &o);
      auto* labelLayout = label.AddComponent<Engine::LayoutRect>();
      // The label is stretched over the whole button, so a touch at the centre lands on the label
      // and the button has to be found through its parent.
      labelLayout->anchorMin = {0.0f, 0.0f};
      labelLayout->anchorMax = {1.0f, 1.0f};
      labelLayout->sizeDelta = {0.0f, 0.0f};
      label.AddComponent<Engine::TextLabel>();
    }
    return image->ScreenRect().Center();
  }

  // Declared first, so it is built before the members below and destroyed after them.
  TestSupport::TestWorld w;
  std::shared_ptr<Harrowmark::WeaponSettings> settings = std::make_shared<Harrowmark::WeaponSettings>();
  Engine::SceneObject projectileTemplate{"PlayerProjectile"};
  // The pointers from here on do not own what they point to; the objects belong to the scene in w.
  Engine::SceneObject* base = nullptr;
  Harrowmark::TurretAimController* turret = nullptr;
  Harrowmark::WeaponController* weapon = nullptr;
  Harrowmark::DragAimInput* aim = nullptr;
  Harrowmark::TapFireInput* fire = nullptr;
  Engine::SceneObject* canvas = nullptr;
};

}  // namespace InputTests
