#pragma once
#include "Engine/Math/Rect.h"
#include "Engine/Math/Vec2.h"
#include "Engine/Reflect/Fields.h"
#include "Engine/Scene/Component.h"

namespace Engine {

// The layout rectangle of an interface element, relative to its parent's rectangle (the
// nearest ancestor with one, or the canvas). The anchors are fractions of the parent's
// rectangle; with both anchors equal the element has a fixed size (`sizeDelta`) placed at
// `anchoredPosition` from the anchor point; with anchors apart it stretches, `sizeDelta` being
// how much larger than the anchored area it is. The pivot (fractions of the element's own
// rectangle) is the point placed at the anchored position and the centre of its object's
// scale. All values are canvas units. An object without a layout rectangle takes its
// parent's. The object's own position and rotation play no part.
class LayoutRect : public Component {
 public:
  ENGINE_COMPONENT(LayoutRect)

  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition;
  Vec2 sizeDelta{100.0f, 100.0f};

  // The corners relative to the anchor corners: lower-left to anchorMin, upper-right to
  // anchorMax. Setting one keeps the other corner where it is.
  Vec2 OffsetMin() const;
  Vec2 OffsetMax() const;
  void SetOffsetMin(Vec2 value);
  void SetOffsetMax(Vec2 value);
  // Both anchors at once, e.g. stretching over the whole parent with (0, 0) and (1, 1).
  void SetAnchors(Vec2 minimum, Vec2 maximum);

  // Where the element is on the screen, in pixels from the bottom-left, with its scale and
  // its ancestors' applied; empty without a canvas above it.
  Rect ScreenRect() const;

  void DescribeFields(FieldVisitor& v) override;
};

class Canvas;

// An element's rectangle in its own space and the map from that space to canvas units,
// canvas = offset + scale * local per axis (each scaled ancestor scales about its pivot).
// Walks down a hierarchy carry one from parent to child instead of climbing for each element.
struct LayoutFrame {
  Rect rect;
  Vec2 offset;
  Vec2 scale{1.0f, 1.0f};

  Rect ToScreen(float pixelsPerUnit) const;
};

// The frame of a canvas's own object: the whole canvas.
LayoutFrame CanvasFrame(const Canvas& canvas);
// The frame of `child` inside its parent's frame: its layout rectangle applied, or the parent's
// frame unchanged when it has none.
LayoutFrame ChildFrame(const LayoutFrame& parent, const SceneObject& child);
// The same with the child's layout rectangle already found (null for none).
LayoutFrame ChildFrame(const LayoutFrame& parent, const SceneObject& child, const LayoutRect* layout);

// The rectangle of any object under a canvas in screen pixels: its own layout rectangle, or
// that of its nearest ancestor with one, or the canvas; empty outside any canvas.
Rect InterfaceScreenRect(const SceneObject& object);

}  // namespace Engine
