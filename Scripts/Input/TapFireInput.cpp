#include "Scripts/Input/TapFireInput.h"

#include "Engine/Runtime/World.h"
#include "Engine/UI/EventDispatcher.h"
#include "Scripts/Weapons/WeaponController.h"

namespace Harrowmark {

void TapFireInput::OnCreate() {
  // Room for a deep stack of interface elements, so a touch test never allocates.
  uiRaycastResults.reserve(UiRaycastCapacity);
  weaponController = GetComponent<WeaponController>();
}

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

// Touches on an active, interactable control belong to the interface. Without an event
// system nothing counts as a control, and aiming and firing work everywhere in their regions.
bool TapFireInput::IsOverInteractiveControl(const Engine::Touch& touch) {
  const Engine::EventDispatcher* events = Engine::EventDispatcher::Current(GetScene());
  if (!events) return false;
  events->RaycastAll({.pointerId = touch.fingerId, .position = touch.position}, uiRaycastResults);
  return Engine::IsOverInteractiveControl(uiRaycastResults);
}

void TapFireInput::DescribeFields(Engine::FieldVisitor& v) {
  Engine::Field(v, "fireRegionEnd", fireRegionEnd, Engine::Range(0, 1));
  Engine::RunTimeState(v, "weaponController", weaponController);
  Engine::RunTimeState(v, "trackedFingerIndex", trackedFingerIndex);
}

}  // namespace Harrowmark
