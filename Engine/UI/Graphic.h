#pragma once
#include "Engine/Math/Rect.h"
#include "Engine/Math/Rgba.h"
#include "Engine/Reflect/Fields.h"
#include "Engine/Scene/Component.h"

namespace Engine {

enum class GraphicKind : unsigned char { Image, Text };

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
  // Which of the two it is, so a renderer tells them apart without asking the type.
  GraphicKind Kind() const { return kind; }

  void DescribeFields(FieldVisitor& v) override;

 protected:
  explicit Graphic(GraphicKind graphicKind) : kind(graphicKind) {}

 private:
  Rgba stateTint = Rgba::White();
  GraphicKind kind;
};

}  // namespace Engine
