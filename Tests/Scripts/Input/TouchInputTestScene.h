#pragma once
#include <memory>

#include "Engine/Scene/SceneObject.h"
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
    weapon->Configure(settings, &projectileTemplate, nullptr, nullptr);
  }

  Engine::TouchInput& Touch() { return w.world.GetTouch(); }
  void Down(int finger, float x, float y) { Touch().QueueDown(finger, {x, y}); }
  void Move(int finger, float x, float y) { Touch().QueueMove(finger, {x, y}); }
  void Up(int finger) { Touch().QueueUp(finger); }
  void Frame() { w.Frames(1, 1.0f / 60.0f); }

  TestSupport::TestWorld w;
  std::shared_ptr<Harrowmark::WeaponSettings> settings = std::make_shared<Harrowmark::WeaponSettings>();
  Engine::SceneObject projectileTemplate{"PlayerProjectile"};
  Engine::SceneObject* base = nullptr;
  Harrowmark::TurretAimController* turret = nullptr;
  Harrowmark::WeaponController* weapon = nullptr;
  Harrowmark::DragAimInput* aim = nullptr;
  Harrowmark::TapFireInput* fire = nullptr;
};

}  // namespace InputTests
