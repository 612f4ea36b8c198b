#pragma once
#include "Engine/Core/Event.h"
#include "Engine/UI/Selectable.h"

namespace Engine {

class Graphic;

// An on/off switch: a click flips it. `graphic` (the check mark) is drawn only while on.
// onValueChanged carries the new value and is raised only when the value changes, and never
// by SetIsOnWithoutNotify.
class Toggle : public Selectable {
 public:
  ENGINE_COMPONENT(Toggle)

  Ref<Graphic> graphic;
  Event<bool> onValueChanged;

  bool IsOn() const { return isOn; }
  void SetIsOn(bool value);
  void SetIsOnWithoutNotify(bool value);

  void OnPointerClick() override;
  void DescribeFields(FieldVisitor& v) override;

 protected:
  void OnCreate() override;

 private:
  void UpdateGraphic();
  bool isOn = true;
};

}  // namespace Engine
