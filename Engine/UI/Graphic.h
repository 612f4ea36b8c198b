#pragma once
#include "Engine/Math/Rect.h"
#include "Engine/Math/Rgba.h"
#include "Engine/Reflect/Fields.h"
#include "Engine/Scene/Component.h"

namespace Engine {

// Something an interface draws in its object's layout rectangle: an image or a text label.
// `color` is authored; a selectable control that uses this graphic as its target tints it by
// its state (pressed, disabled), and DrawColor() is what the renderer uses. With
// `raycastTarget` off the graphic is drawn but lets touches through.
class Graphic : public Component {
 public:
  Rgba color = Rgba::White();
  bool raycastTarget = true;

  Rgba StateTint() const { return stateTint; }
  void SetStateTint(Rgba tint) { stateTint = tint; }
  // color times the state tint.
  Rgba DrawColor() const;
  // Drawn and hit only while enabled on an active object.
  bool IsDrawn() const { return IsActiveAndEnabled(); }
  Rect ScreenRect() const;

  void DescribeFields(FieldVisitor& v) override;

 private:
  Rgba stateTint = Rgba::White();
};

}  // namespace Engine
