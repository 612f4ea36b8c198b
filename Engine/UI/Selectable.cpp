/*
 * Keeps a control's interactable and pressed flags and turns them into a tint on its target
 * graphic. The methods that change a flag finish with UpdateVisualState, which asks State for the
 * current state and picks the matching colour.
 */
#include "Engine/UI/Selectable.h"

#include "Engine/Scene/SceneObject.h"
#include "Engine/UI/Graphic.h"

namespace Engine {

void SelectableColors::DescribeFields(FieldVisitor& v) {
  Field(v, "normalColor", normalColor);
  Field(v, "pressedColor", pressedColor);
  Field(v, "disabledColor", disabledColor);
}

void Selectable::SetInteractable(bool value) {
  if (interactable == value) return;
  interactable = value;
  // With the press dropped here, a later OnPointerUp returns early.
  if (!interactable) pressed = false;
  UpdateVisualState();
}

bool Selectable::IsInteractable() const { return interactable && IsActiveAndEnabled(); }

SelectionState Selectable::State() const {
  // Only the flag counts here, not IsInteractable, so a component that is merely switched off does
  // not report Disabled.
  if (!interactable) return SelectionState::Disabled;
  return pressed ? SelectionState::Pressed : SelectionState::Normal;
}

void Selectable::OnPointerDown(Vec2) {
  if (!IsInteractable()) return;
  pressed = true;
  UpdateVisualState();
}

void Selectable::OnPointerUp() {
  if (!pressed) return;
  pressed = false;
  UpdateVisualState();
}

void Selectable::OnCreate() {
  // A target assigned beforehand is kept. If the object has no graphic either, UpdateVisualState
  // does nothing.
  if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
  UpdateVisualState();
}

void Selectable::OnEnabled() { UpdateVisualState(); }

void Selectable::OnDisabled() {
  // A control hidden under a finger must not come back pressed.
  pressed = false;
  UpdateVisualState();
}

void Selectable::UpdateVisualState() {
  Graphic* graphic = targetGraphic.Get();
  if (!graphic) return;
  switch (State()) {
    case SelectionState::Normal: graphic->SetStateTint(colors.normalColor); break;
    case SelectionState::Pressed: graphic->SetStateTint(colors.pressedColor); break;
    case SelectionState::Disabled: graphic->SetStateTint(colors.disabledColor); break;
  }
}

void Selectable::DescribeFields(FieldVisitor& v) {
  Field(v, "interactable", interactable);
  Field(v, "targetGraphic", targetGraphic);
  Field(v, "colors", colors);
  ReadOnly(v, "state", State());
}

}  // namespace Engine
