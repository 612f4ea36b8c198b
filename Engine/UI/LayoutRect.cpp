/*
 * Turns anchors, pivot, offsets and object scale into rectangles, first in an element's own space
 * and then in screen pixels. ComputeFrame climbs from an object to its outermost canvas, starts
 * from CanvasFrame and applies ChildFrame to the objects below it on the way back down.
 * InterfaceScreenRect maps the resulting frame through ToScreen. Nothing is cached, so a query
 * walks the whole chain again.
 */
#include "Engine/UI/LayoutRect.h"

#include <array>
#include <cmath>

#include "Engine/Scene/SceneObject.h"
#include "Engine/UI/Canvas.h"

namespace Engine {

namespace {

// Deeper interface hierarchies than this are not laid out (their rectangles read as empty).
constexpr std::size_t MaximumLayoutDepth = 128;

// Places the pivot in the parent first, then hangs the rectangle around it. With a parent 200 wide
// at x 0, both anchors and the pivot at 0.5, a position of 10 and a size of 100, the pivot lands
// at 110 and the rectangle runs from 60 to 160.
LayoutFrame ApplyLayout(const LayoutFrame& parent, const LayoutRect& layout, Vec2 objectScale) {
  const Rect& p = parent.rect;
  Vec2 anchorSpan{layout.anchorMax.x - layout.anchorMin.x, layout.anchorMax.y - layout.anchorMin.y};
  Vec2 size{anchorSpan.x * p.width + layout.sizeDelta.x, anchorSpan.y * p.height + layout.sizeDelta.y};
  Vec2 pivotAnchor{layout.anchorMin.x + anchorSpan.x * layout.pivot.x, layout.anchorMin.y + anchorSpan.y * layout.pivot.y};
  Vec2 pivotPosition{p.x + pivotAnchor.x * p.width + layout.anchoredPosition.x,
                     p.y + pivotAnchor.y * p.height + layout.anchoredPosition.y};
  LayoutFrame frame;
  frame.rect = {pivotPosition.x - size.x * layout.pivot.x, pivotPosition.y - size.y * layout.pivot.y, size.x, size.y};
  // local -> parent: pivot + (local - pivot) * scale, then the parent's own map.
  frame.scale = {parent.scale.x * objectScale.x, parent.scale.y * objectScale.y};
  // This is the constant part of that map, so the pivot stays put under scaling. Under an unscaled
  // parent without offset, a pivot at 110 and a scale of 2 give -110, and local 110 maps to -110 +
  // 220 = 110.
  frame.offset = {parent.offset.x + parent.scale.x * pivotPosition.x * (1.0f - objectScale.x),
                  parent.offset.y + parent.scale.y * pivotPosition.y * (1.0f - objectScale.y)};
  return frame;
}

// On failure `out` and `pixelsPerUnit` keep the caller's values.
bool ComputeFrame(const SceneObject& object, LayoutFrame& out, float& pixelsPerUnit) {
  // The chain from the element up to its outermost canvas, walked back down.
  std::array<const SceneObject*, MaximumLayoutDepth> chain{};
  std::size_t depth = 0;
  const SceneObject* canvasObject = nullptr;
  for (const SceneObject* o = &object; o; o = o->Parent()) {
    if (depth == chain.size()) return false;
    chain[depth++] = o;
    // The climb goes on after a match, so the outermost canvas wins and a nested one is laid out
    // like an ordinary child.
    if (o->GetComponent<Canvas>()) canvasObject = o;
  }
  if (!canvasObject) return false;
  const Canvas& canvas = *canvasObject->GetComponent<Canvas>();
  pixelsPerUnit = canvas.ScaleFactor();
  LayoutFrame frame = CanvasFrame(canvas);
  std::size_t i = depth;
  while (i > 0 && chain[i - 1] != canvasObject) --i;
  // The first decrement skips the canvas, whose frame is already the starting point. For a chain
  // of element, panel, canvas this visits the panel, then the element.
  for (--i; i > 0; --i) frame = ChildFrame(frame, *chain[i - 1]);
  out = frame;
  return true;
}

}  // namespace

// A negative scale swaps the edges, so the smaller one becomes the origin and the size stays
// positive.
Rect LayoutFrame::ToScreen(float pixelsPerUnit) const {
  float x0 = (offset.x + scale.x * rect.x) * pixelsPerUnit;
  float y0 = (offset.y + scale.y * rect.y) * pixelsPerUnit;
  float x1 = (offset.x + scale.x * rect.XMax()) * pixelsPerUnit;
  float y1 = (offset.y + scale.y * rect.YMax()) * pixelsPerUnit;
  return {std::fmin(x0, x1), std::fmin(y0, y1), std::fabs(x1 - x0), std::fabs(y1 - y0)};
}

LayoutFrame CanvasFrame(const Canvas& canvas) {
  LayoutFrame frame;
  frame.rect = canvas.UnitRect();
  return frame;
}

LayoutFrame ChildFrame(const LayoutFrame& parent, const SceneObject& child) {
  return ChildFrame(parent, child, child.GetComponent<LayoutRect>());
}

LayoutFrame ChildFrame(const LayoutFrame& parent, const SceneObject& child, const LayoutRect* layout) {
  // Such an object adds nothing to the frame, not even its own scale.
  if (!layout) return parent;
  Vec3 s = child.LocalScale();
  return ApplyLayout(parent, *layout, {s.x, s.y});
}

Vec2 LayoutRect::OffsetMin() const {
  return {anchoredPosition.x - sizeDelta.x * pivot.x, anchoredPosition.y - sizeDelta.y * pivot.y};
}

Vec2 LayoutRect::OffsetMax() const {
  return {anchoredPosition.x + sizeDelta.x * (1.0f - pivot.x), anchoredPosition.y + sizeDelta.y * (1.0f - pivot.y)};
}

void LayoutRect::SetOffsetMin(Vec2 value) {
  // The opposite corner is read before the fields it derives from are overwritten. With pivot 0.5,
  // position 0 and size 100, moving the minimum from -50 to -30 gives size 80 and position 10, so
  // the maximum is still 50.
  Vec2 keep = OffsetMax();
  sizeDelta = keep - value;
  anchoredPosition = {value.x + sizeDelta.x * pivot.x, value.y + sizeDelta.y * pivot.y};
}

void LayoutRect::SetOffsetMax(Vec2 value) {
  Vec2 keep = OffsetMin();
  sizeDelta = value - keep;
  anchoredPosition = {keep.x + sizeDelta.x * pivot.x, keep.y + sizeDelta.y * pivot.y};
}

void LayoutRect::SetAnchors(Vec2 minimum, Vec2 maximum) {
  anchorMin = minimum;
  anchorMax = maximum;
}

Rect LayoutRect::ScreenRect() const { return InterfaceScreenRect(Object()); }

Rect InterfaceScreenRect(const SceneObject& object) {
  LayoutFrame frame;
  float pixelsPerUnit = 1.0f;
  if (!ComputeFrame(object, frame, pixelsPerUnit)) return {};
  return frame.ToScreen(pixelsPerUnit);
}

void LayoutRect::DescribeFields(FieldVisitor& v) {
  Field(v, "anchorMin", anchorMin);
  Field(v, "anchorMax", anchorMax);
  Field(v, "pivot", pivot);
  Field(v, "anchoredPosition", anchoredPosition);
  Field(v, "sizeDelta", sizeDelta);
  // ScreenRect climbs the hierarchy, so it is worked out only for visitors that want it.
  if (v.WantsReadOnly()) {
    Rect screen = ScreenRect();
    ReadOnly(v, "screenX", screen.x);
    ReadOnly(v, "screenY", screen.y);
    ReadOnly(v, "screenWidth", screen.width);
    ReadOnly(v, "screenHeight", screen.height);
  }
}

}  // namespace Engine
