/*
 * Reads the world's touches each frame and passes them by phase to the dispatcher on the same
 * object, with the finger id identifying the pointer. Enabling takes touch tracking and disabling
 * gives it back, with `trackingHeld` keeping the two calls paired.
 */
#include "Engine/UI/TouchInputModule.h"

#include "Engine/Scene/Scene.h"
#include "Engine/UI/EventDispatcher.h"

namespace Engine {

TouchInput* TouchInputModule::WorldTouch() const {
  Scene* scene = SceneOrNull();
  return scene ? scene->Services().touch : nullptr;
}

void TouchInputModule::OnEnabled() {
  if (TouchInput* touch = WorldTouch(); touch && !trackingHeld) {
    touch->EnableTracking();
    trackingHeld = true;
  }
}

void TouchInputModule::OnDisabled() {
  // Pointers still down are cancelled first, as this module may not be there to forward their
  // release.
  if (EventDispatcher* dispatcher = GetComponent<EventDispatcher>()) dispatcher->CancelAllPointers();
  if (TouchInput* touch = WorldTouch(); touch && trackingHeld) {
    touch->DisableTracking();
    trackingHeld = false;
  }
}

void TouchInputModule::OnFrame() {
  EventDispatcher* dispatcher = GetComponent<EventDispatcher>();
  TouchInput* touch = WorldTouch();
  if (!dispatcher || !dispatcher->IsActiveAndEnabled() || !touch) return;
  for (const Touch& t : touch->Touches()) {
    PointerEventData pointer{t.fingerId, t.position};
    switch (t.phase) {
      case TouchPhase::Began: dispatcher->PointerDown(pointer); break;
      case TouchPhase::Moved: dispatcher->PointerMove(pointer); break;
      // A resting finger has no change to pass on.
      case TouchPhase::Stationary: break;
      case TouchPhase::Ended: dispatcher->PointerUp(pointer); break;
      case TouchPhase::Cancelled: dispatcher->PointerCancel(t.fingerId); break;
    }
  }
}

}  // namespace Engine
