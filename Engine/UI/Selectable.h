#pragma once
#include <array>
#include <string_view>

#include "Engine/Math/Rgba.h"
#include "Engine/Math/Vec2.h"
#include "Engine/Reflect/Fields.h"
#include "Engine/Scene/Component.h"

namespace Engine {

class Graphic;

enum class SelectionState : int { Normal = 0, Pressed = 1, Disabled = 2 };

// The tints a control gives its target graphic in each state.
struct SelectableColors {
  Rgba normalColor = Rgba::White();
  Rgba pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
  Rgba disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

  void DescribeFields(FieldVisitor& v);
};

// A control that touches can press: the base of buttons, toggles and sliders. It reacts only
// while interactable, enabled and on an active object (IsInteractable). Its state (normal,
// pressed, disabled) tints `targetGraphic`, which defaults to a graphic on its own object.
// The event dispatcher calls the pointer operations; game code uses the controls' own
// operations (Button::Press, Toggle::SetIsOn, Slider::SetValue).
class Selectable : public Component {
 public:
  Ref<Graphic> targetGraphic;
  SelectableColors colors;

  bool Interactable() const { return interactable; }
  void SetInteractable(bool value);
  bool IsInteractable() const;
  SelectionState State() const;
  bool IsPressed() const { return pressed; }

  // From the event dispatcher.
  virtual void OnPointerDown(Vec2 screenPosition);
  virtual void OnPointerUp();
  // A release inside the control that went down on it.
  virtual void OnPointerClick() {}
  virtual void OnDrag(Vec2 /*screenPosition*/) {}

  void DescribeFields(FieldVisitor& v) override;

 protected:
  void OnCreate() override;
  void OnEnabled() override;
  void OnDisabled() override;
  void UpdateVisualState();

 private:
  bool interactable = true;
  bool pressed = false;
};

}  // namespace Engine

template <>
struct Engine::EnumNames<Engine::SelectionState> {
  static constexpr std::array<std::string_view, 3> names{"Normal", "Pressed", "Disabled"};
};
