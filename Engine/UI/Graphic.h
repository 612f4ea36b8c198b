#pragma once
#include "Engine/Math/Rect.h"
#include "Engine/Math/Rgba.h"
#include "Engine/Math/Vec2.h"
#include "Engine/Reflect/Fields.h"
#include "Engine/Scene/Component.h"

namespace Engine {

enum class GraphicKind : unsigned char { Image, Text };

// Something an interface draws in its object's layout rectangle: an image or a text label.
// `color` is authored; a selectable control that uses this graphic as its target tints it by
// its state (pressed, disabled), and DrawColor() is what the renderer uses. With
// `raycastTarget` off the graphic is drawn but lets touches through. Touches hit its touch
// rectangle: the drawn rectangle grown about its centre to at least `minimumTouchSize`
// canvas units, so a small shape (a check box, a slider's thin track) still takes a thumb.
class Graphic : public Component {
 public:
  Rgba color = Rgba::White();
  bool raycastTarget = true;
  Vec2 minimumTouchSize;

  Rgba StateTint() const { return stateTint; }
  void SetStateTint(Rgba tint) { stateTint = tint; }
  // color times the state tint.
  Rgba DrawColor() const;
  // Drawn and hit only while enabled on an active object.
  bool IsDrawn() const { return IsActiveAndEnabled(); }
  Rect ScreenRect() const;
  // Which of the two it is, so a renderer tells them apart without asking the type.
  GraphicKind Kind() const { return kind; }
  // Where touches hit it, in screen pixels, given its drawn rectangle `screen` and its
  // canvas's pixels per unit.
  Rect TouchRect(const Rect& screen, float pixelsPerUnit) const;
  // The same, the canvas found from the object.
  Rect TouchRect() const;

  void DescribeFields(FieldVisitor& v) override;

 protected:
  explicit Graphic(GraphicKind graphicKind) : kind(graphicKind) {}

 private:
  Rgba stateTint = Rgba::White();
  GraphicKind kind;
};

}  // namespace Engine
