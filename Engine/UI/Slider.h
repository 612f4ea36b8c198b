#pragma once
#include <array>
#include <string_view>

#include "Engine/Core/Event.h"
#include "Engine/UI/Selectable.h"

namespace Engine {

class LayoutRect;

enum class SliderDirection : int { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

// A value between minValue and maxValue set by touching or dragging along the track. The
// track is the rectangle of the handle's parent (else the fill's parent, else the slider's
// own); a touch on it sets the value under the finger, and dragging follows the finger. The
// fill rectangle stretches from the start to the value and the handle sits on the value,
// both through their anchors. onValueChanged carries the new value and is raised only when
// the value changes, and never by SetValueWithoutNotify.
class Slider : public Selectable {
 public:
  ENGINE_COMPONENT(Slider)

  Ref<LayoutRect> fillRect;
  Ref<LayoutRect> handleRect;
  SliderDirection direction = SliderDirection::LeftToRight;
  Event<float> onValueChanged;

  float MinValue() const { return minValue; }
  float MaxValue() const { return maxValue; }
  bool WholeNumbers() const { return wholeNumbers; }
  // The value is kept inside the range (and whole when asked).
  void SetRange(float minimum, float maximum);
  void SetWholeNumbers(bool value);

  float Value() const { return value; }
  void SetValue(float newValue);
  void SetValueWithoutNotify(float newValue);
  // 0 at minValue, 1 at maxValue; 0 for an empty range.
  float NormalizedValue() const;
  void SetNormalizedValue(float normalized);

  void OnPointerDown(Vec2 screenPosition) override;
  void OnDrag(Vec2 screenPosition) override;
  void DescribeFields(FieldVisitor& v) override;

 protected:
  void OnCreate() override;

 private:
  float Constrain(float candidate) const;
  void Set(float candidate, bool notify);
  void UpdateVisuals();
  void SetFromScreen(Vec2 screenPosition);
  bool Vertical() const { return direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom; }
  bool Reversed() const { return direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom; }

  float minValue = 0.0f;
  float maxValue = 1.0f;
  bool wholeNumbers = false;
  float value = 0.0f;
};

}  // namespace Engine

template <>
struct Engine::EnumNames<Engine::SliderDirection> {
  static constexpr std::array<std::string_view, 4> names{"LeftToRight", "RightToLeft", "BottomToTop", "TopToBottom"};
};
