/*
 * Follows each pointer from press to release through a fixed table of slots. PointerDown claims a
 * slot and remembers the control that a ray cast found there; PointerMove, PointerUp and
 * PointerCancel look the slot up by pointer id, talk to that remembered control and ignore ids
 * that hold none. Both endings free the slot, and only a lift can lead to a click.
 */
#include "Engine/UI/EventDispatcher.h"

#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneRegistries.h"
#include "Engine/UI/Selectable.h"

namespace Engine {

namespace {
// An interface with more targets than this under one point grows the buffer once.
constexpr std::size_t ReservedHits = 64;
}  // namespace

EventDispatcher::EventDispatcher() { hits.reserve(ReservedHits); }

EventDispatcher* EventDispatcher::Current(const Scene& scene) {
  const SceneRegistries* registries = scene.Services().registries;
  if (!registries) return nullptr;
  return static_cast<EventDispatcher*>(
      FirstInSceneOrder(registries->eventDispatchers.Components(), [](const Component&) { return true; }));
}

void EventDispatcher::RaycastAll(const PointerEventData& pointer, std::vector<InterfaceRaycastResult>& results) const {
  Scene* scene = Object().OwnerScene();
  if (!scene) {
    results.clear();
    return;
  }
  RaycastInterface(*scene, pointer.position, results);
}

// Gives the topmost hit's control even when it is not interactable, and overwrites the shared
// `hits` buffer on each call.
Selectable* EventDispatcher::TopControl(Vec2 screenPosition) {
  RaycastAll({0, screenPosition}, hits);
  if (hits.empty()) return nullptr;
  return ControlOf(hits.front());
}

Selectable* EventDispatcher::ControlAt(Vec2 screenPosition) {
  Selectable* control = TopControl(screenPosition);
  return control && control->IsInteractable() ? control : nullptr;
}

EventDispatcher::PointerSlot* EventDispatcher::Find(int pointerId) {
  for (PointerSlot& slot : pointers)
    if (slot.pointerId == pointerId) return &slot;
  return nullptr;
}

const EventDispatcher::PointerSlot* EventDispatcher::Find(int pointerId) const {
  for (const PointerSlot& slot : pointers)
    if (slot.pointerId == pointerId) return &slot;
  return nullptr;
}

void EventDispatcher::PointerDown(const PointerEventData& pointer) {
  if (pointer.pointerId < 0) return;
  PointerSlot* slot = Find(pointer.pointerId);
  // Free slots carry -1, so the same lookup finds one; this is why negative ids are turned away
  // above.
  if (!slot) slot = Find(-1);
  if (!slot) return;  // more pointers than touches can exist
  slot->pointerId = pointer.pointerId;
  slot->pressed = ControlAt(pointer.position);
  if (Selectable* control = slot->pressed.Get()) control->OnPointerDown(pointer.position);
}

// No ray cast here: the drag goes to the control from the press, even when the pointer has left
// its rectangle.
void EventDispatcher::PointerMove(const PointerEventData& pointer) {
  PointerSlot* slot = Find(pointer.pointerId);
  if (!slot) return;
  if (Selectable* control = slot->pressed.Get()) control->OnDrag(pointer.position);
}

void EventDispatcher::PointerUp(const PointerEventData& pointer) {
  PointerSlot* slot = Find(pointer.pointerId);
  if (!slot) return;
  // The slot is emptied before the control hears of the release, so a handler that asks
  // PressedControl or cancels pointers no longer finds this one.
  Ref<Selectable> pressed = std::move(slot->pressed);
  slot->pressed.Reset();
  slot->pointerId = -1;
  Selectable* control = pressed.Get();
  if (!control) return;
  // Runs before the click test, so a control that its release switches off gets no click.
  control->OnPointerUp();
  // A click needs the lift over the same control, and the control still willing.
  if (TopControl(pointer.position) == control && control->IsInteractable()) control->OnPointerClick();
}

void EventDispatcher::PointerCancel(int pointerId) {
  PointerSlot* slot = Find(pointerId);
  if (!slot) return;
  Ref<Selectable> pressed = std::move(slot->pressed);
  slot->pressed.Reset();
  slot->pointerId = -1;
  if (Selectable* control = pressed.Get()) control->OnPointerUp();
}

void EventDispatcher::CancelAllPointers() {
  for (PointerSlot& slot : pointers)
    if (slot.pointerId >= 0) PointerCancel(slot.pointerId);
}

Selectable* EventDispatcher::PressedControl(int pointerId) const {
  const PointerSlot* slot = Find(pointerId);
  return slot ? slot->pressed.Get() : nullptr;
}

void EventDispatcher::OnEnabled() { listed.Join(ListOf(*this, &SceneRegistries::eventDispatchers), *this); }

void EventDispatcher::OnDisabled() {
  listed.Leave();
  // Controls still held get OnPointerUp without a click, and their slots are freed.
  CancelAllPointers();
}

}  // namespace Engine
