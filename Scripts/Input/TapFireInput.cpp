#include "Scripts/Input/TapFireInput.h"

#include "Engine/Runtime/World.h"
#include "Scripts/Weapons/WeaponController.h"

namespace Harrowmark {

void TapFireInput::OnCreate() { weaponController = GetComponent<WeaponController>(); }

void TapFireInput::OnEnabled() {
  Engine::TouchInput& touch = GetWorld().GetTouch();
  if (!trackingSwitchedOn) touch.EnableTracking();
  trackingSwitchedOn = true;
  if (fingerDownSubscription == 0)
    fingerDownSubscription = touch.FingerDown.Subscribe([this](const Engine::Touch& t) { HandleFingerDown(t); });
  if (fingerUpSubscription == 0)
    fingerUpSubscription = touch.FingerUp.Subscribe([this](const Engine::Touch& t) { HandleFingerUp(t); });
}

void TapFireInput::OnDisabled() {
  Engine::TouchInput& touch = GetWorld().GetTouch();
  touch.FingerDown.Unsubscribe(fingerDownSubscription);
  touch.FingerUp.Unsubscribe(fingerUpSubscription);
  fingerDownSubscription = 0;
  fingerUpSubscription = 0;
  if (trackingSwitchedOn) touch.DisableTracking();
  trackingSwitchedOn = false;
  trackedFingerIndex = NoFinger;
  if (weaponController) weaponController->SetTriggerHeld(false);
}

void TapFireInput::HandleFingerDown(const Engine::Touch& touch) {
  if (!weaponController) return;
  float width = static_cast<float>(GetWorld().GetDevice().ScreenWidth());
  if (!(touch.position.x < fireRegionEnd * width)) return;
  if (IsOverInteractiveControl(touch)) return;
  // One finger holds the trigger; others are ignored until it lifts.
  if (trackedFingerIndex != NoFinger) return;
  trackedFingerIndex = touch.fingerId;
  weaponController->SetTriggerHeld(true);
}

void TapFireInput::HandleFingerUp(const Engine::Touch& touch) {
  if (touch.fingerId != trackedFingerIndex) return;
  trackedFingerIndex = NoFinger;
  if (weaponController) weaponController->SetTriggerHeld(false);
}

bool TapFireInput::IsOverInteractiveControl(const Engine::Touch& /*touch*/) const { return false; }

void TapFireInput::DescribeFields(Engine::FieldVisitor& v) {
  Engine::Field(v, "fireRegionEnd", fireRegionEnd, Engine::Range(0, 1));
  if (v.WantsReadOnly()) Engine::Field(v, "weaponController", weaponController);
  Engine::ReadOnly(v, "trackedFingerIndex", trackedFingerIndex);
}

}  // namespace Harrowmark
