#include "Scripts/Input/DragAimInput.h"

#include <algorithm>

#include "Engine/Runtime/World.h"
#include "Engine/UI/EventDispatcher.h"
#include "Scripts/Core/GamePreferences.h"
#include "Scripts/Player/TurretAimController.h"

namespace Harrowmark {

void DragAimInput::OnCreate() {
  // Room for a deep stack of interface elements, so a touch test never allocates.
  uiRaycastResults.reserve(UiRaycastCapacity);
  turretAimController = GetComponent<TurretAimController>();
}

void DragAimInput::OnEnabled() {
  // Counted: touches stay tracked while the fire input still wants them.
  if (!trackingSwitchedOn) GetWorld().GetTouch().EnableTracking();
  trackingSwitchedOn = true;
}

void DragAimInput::OnDisabled() {
  if (trackingSwitchedOn) GetWorld().GetTouch().DisableTracking();
  trackingSwitchedOn = false;
  trackedTouchId = NoTouch;
}

void DragAimInput::OnFrame() {
  if (!turretAimController) return;
  for (const Engine::Touch& touch : GetWorld().GetTouch().Touches()) {
    if (trackedTouchId == NoTouch) {
      if (!StartsAimDrag(touch)) continue;
      // Movement counts from the next frame on; the touch's first frame only starts following.
      trackedTouchId = touch.fingerId;
    }
    if (touch.fingerId != trackedTouchId) continue;
    if (touch.phase == Engine::TouchPhase::Moved) Aim(touch);
    if (touch.phase == Engine::TouchPhase::Ended || touch.phase == Engine::TouchPhase::Cancelled)
      trackedTouchId = NoTouch;
    return;
  }
  // The followed touch vanished, or none qualified.
  trackedTouchId = NoTouch;
}

bool DragAimInput::StartsAimDrag(const Engine::Touch& touch) {
  if (touch.phase != Engine::TouchPhase::Began) return false;
  float width = static_cast<float>(GetWorld().GetDevice().ScreenWidth());
  return touch.position.x >= aimRegionStart * width && !IsOverInteractiveControl(touch);
}

void DragAimInput::Aim(const Engine::Touch& touch) const {
  const Engine::Device& device = GetWorld().GetDevice();
  // The short side: a drag across it is worth the turret's full degrees per screen, in
  // portrait and landscape alike.
  float shortSide = static_cast<float>(std::min(device.ScreenWidth(), device.ScreenHeight()));
  if (shortSide <= 0.0f) return;
  float sensitivity = GamePreferences(GetWorld()).AimSensitivity();
  turretAimController->ApplyAimDelta(
      {touch.delta.x / shortSide * sensitivity, touch.delta.y / shortSide * sensitivity});
}

// Touches on an active, interactable control belong to the interface. Without an event
// system nothing counts as a control, and aiming and firing work everywhere in their regions.
bool DragAimInput::IsOverInteractiveControl(const Engine::Touch& touch) {
  const Engine::EventDispatcher* events = Engine::EventDispatcher::Current(GetScene());
  if (!events) return false;
  events->RaycastAll({.pointerId = touch.fingerId, .position = touch.position}, uiRaycastResults);
  return Engine::IsOverInteractiveControl(uiRaycastResults);
}

void DragAimInput::DescribeFields(Engine::FieldVisitor& v) {
  Engine::Field(v, "aimRegionStart", aimRegionStart, Engine::Range(0, 1));
  Engine::RunTimeState(v, "turretAimController", turretAimController);
  Engine::RunTimeState(v, "trackedTouchId", trackedTouchId);
}

}  // namespace Harrowmark
