/*
 * Converts between a pointer position, a value in a range and the anchors of a fill and a handle.
 * Pointer input passes through SetFromScreen and SetNormalizedValue to SetValue, and meets the
 * range setters in Set, which constrains, stores, redraws and then notifies.
 */
#include "Engine/UI/Slider.h"

#include <cmath>

#include "Engine/Scene/SceneObject.h"
#include "Engine/UI/LayoutRect.h"

namespace Engine {

namespace {
float Clamp01(float t) { return std::isnan(t) ? 0.0f : std::fmin(1.0f, std::fmax(0.0f, t)); }
}  // namespace

void Slider::SetRange(float minimum, float maximum) {
  minValue = minimum;
  maxValue = maximum;
  // Reapplies the current value to the new range: 8 in a range cut to 0..5 becomes 5 and raises
  // the event.
  Set(value, true);
}

void Slider::SetWholeNumbers(bool whole) {
  wholeNumbers = whole;
  Set(value, true);
}

float Slider::Constrain(float candidate) const {
  // Ordering the bounds lets a range given backwards, such as 10 to 0, still clamp correctly.
  float low = std::fmin(minValue, maxValue);
  float high = std::fmax(minValue, maxValue);
  if (std::isnan(candidate)) candidate = low;
  candidate = std::fmin(high, std::fmax(low, candidate));
  return wholeNumbers ? std::round(candidate) : candidate;
}

void Slider::Set(float candidate, bool notify) {
  float constrained = Constrain(candidate);
  bool changed = constrained != value;
  value = constrained;
  // Runs even for an unchanged value, since the range may have moved under it, and before the
  // event, so listeners find the visuals up to date.
  UpdateVisuals();
  if (changed && notify) onValueChanged.Raise(value);
}

void Slider::SetValue(float newValue) { Set(newValue, true); }
void Slider::SetValueWithoutNotify(float newValue) { Set(newValue, false); }

float Slider::NormalizedValue() const {
  if (minValue == maxValue) return 0.0f;
  return Clamp01((value - minValue) / (maxValue - minValue));
}

void Slider::SetNormalizedValue(float normalized) {
  SetValue(minValue + (maxValue - minValue) * Clamp01(normalized));
}

void Slider::UpdateVisuals() {
  float t = NormalizedValue();
  int axis = Vertical() ? 1 : 0;
  auto setAxis = [axis](Vec2& v, float x) { (axis == 0 ? v.x : v.y) = x; };
  // Only the slider's own axis is changed. At t = 0.25 the fill spans 0 to 0.25, or 0.75 to 1 when
  // reversed.
  if (LayoutRect* fill = fillRect.Get()) {
    Vec2 lo = fill->anchorMin, hi = fill->anchorMax;
    setAxis(lo, Reversed() ? 1.0f - t : 0.0f);
    setAxis(hi, Reversed() ? 1.0f : t);
    fill->SetAnchors(lo, hi);
  }
  if (LayoutRect* handle = handleRect.Get()) {
    Vec2 lo = handle->anchorMin, hi = handle->anchorMax;
    float at = Reversed() ? 1.0f - t : t;
    setAxis(lo, at);
    setAxis(hi, at);
    handle->SetAnchors(lo, hi);
  }
}

void Slider::SetFromScreen(Vec2 screenPosition) {
  const SceneObject* track = &Object();
  if (handleRect && handleRect->Object().Parent()) track = handleRect->Object().Parent();
  else if (fillRect && fillRect->Object().Parent()) track = fillRect->Object().Parent();
  Rect r = InterfaceScreenRect(*track);
  float length = Vertical() ? r.height : r.width;
  // Written as a negation so that NaN is rejected along with an empty track, which would divide by
  // zero below.
  if (!(length > 0.0f)) return;
  float t = Vertical() ? (screenPosition.y - r.y) / length : (screenPosition.x - r.x) / length;
  t = Clamp01(t);
  SetNormalizedValue(Reversed() ? 1.0f - t : t);
}

void Slider::OnPointerDown(Vec2 screenPosition) {
  // The base call sets the pressed flag that OnDrag relies on.
  Selectable::OnPointerDown(screenPosition);
  if (IsInteractable()) SetFromScreen(screenPosition);
}

void Slider::OnDrag(Vec2 screenPosition) {
  if (IsInteractable() && IsPressed()) SetFromScreen(screenPosition);
}

void Slider::OnCreate() {
  Selectable::OnCreate();
  // Brings the initial value into range and places the visuals without raising the event.
  Set(value, false);
}

void Slider::DescribeFields(FieldVisitor& v) {
  Selectable::DescribeFields(v);
  Field(v, "fillRect", fillRect);
  Field(v, "handleRect", handleRect);
  Field(v, "direction", direction);
  Field(v, "minValue", minValue);
  Field(v, "maxValue", maxValue);
  Field(v, "wholeNumbers", wholeNumbers);
  Field(v, "value", value);
  ReadOnly(v, "normalizedValue", NormalizedValue());
}

}  // namespace Engine
