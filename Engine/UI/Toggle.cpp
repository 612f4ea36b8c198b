/*
 * Holds an on/off state, flips it on a click while interactable and mirrors it in the mark
 * graphic's enabled flag before listeners are told.
 */
#include "Engine/UI/Toggle.h"

#include "Engine/UI/Graphic.h"

namespace Engine {

void Toggle::SetIsOn(bool value) {
  if (isOn == value) return;
  isOn = value;
  UpdateGraphic();
  onValueChanged.Raise(isOn);
}

void Toggle::SetIsOnWithoutNotify(bool value) {
  isOn = value;
  UpdateGraphic();
}

void Toggle::OnPointerClick() {
  if (IsInteractable()) SetIsOn(!isOn);
}

void Toggle::OnCreate() {
  Selectable::OnCreate();
  // Makes the mark match the initial state.
  UpdateGraphic();
}

void Toggle::UpdateGraphic() {
  if (Graphic* mark = graphic.Get()) mark->SetEnabled(isOn);
}

void Toggle::DescribeFields(FieldVisitor& v) {
  Selectable::DescribeFields(v);
  Field(v, "isOn", isOn);
  Field(v, "graphic", graphic);
}

}  // namespace Engine
