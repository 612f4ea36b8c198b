#pragma once
#include <array>
#include <string_view>

#include "Engine/Math/Rect.h"
#include "Engine/Math/Vec2.h"
#include "Engine/Reflect/Fields.h"
#include "Engine/Scene/Component.h"
#include "Engine/Scene/ComponentList.h"

namespace Engine {

enum class CanvasScaleMode : int {
  // The whole reference area stays on screen: the smaller of the two ratios (a landscape
  // layout keeps its width on a portrait phone and gains height).
  Expand = 0,
  // The reference area covers the screen: the larger ratio, parts may fall outside.
  Shrink = 1,
  // A blend of the two ratios in log space by `matchWidthOrHeight` (0 width, 1 height).
  MatchWidthOrHeight = 2,
};

// The root of an interface: everything under it is laid out in canvas units, a space of the
// reference resolution scaled to the screen by one factor, so a layout authored for 1920 x 1080
// lands on any screen. Canvas units map to screen pixels by ScaleFactor(), origin at the
// screen's bottom-left, y up. Canvases draw by `sortingOrder` (lower first), then scene order.
class Canvas : public Component {
 public:
  ENGINE_COMPONENT(Canvas)

  Vec2 referenceResolution{1920.0f, 1080.0f};
  CanvasScaleMode scaleMode = CanvasScaleMode::Expand;
  float matchWidthOrHeight = 0.5f;
  // A floor under the scale in points per canvas unit (0: none). The fit to the reference
  // area shrinks a layout with the screen's pixel count; a small screen with dense pixels (a
  // phone) would make controls smaller than a finger. With the floor a canvas unit is never
  // smaller than this many points, so the canvas gains fewer units instead, which the layout's
  // anchors absorb.
  float minimumPointsPerUnit = 0.0f;
  int sortingOrder = 0;

  // Pixels per canvas unit on the current screen: the fit of the reference area by the scale
  // mode, at least minimumPointsPerUnit points.
  float ScaleFactor() const;
  // The screen in pixels: the world's device, or the reference resolution without a world.
  Vec2 ScreenSize() const;
  // The canvas's own rectangle in canvas units: origin (0, 0), the screen's size over the scale.
  Rect UnitRect() const;

  // The outermost canvas above or on `object`, or null; nested canvases belong to it.
  static Canvas* Of(const SceneObject& object);

  void DescribeFields(FieldVisitor& v) override;

 protected:
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  float FitScale() const;

  ListMembership<Canvas> listed;
};

// At most this many root canvases take part in drawing and ray casts at once.
inline constexpr int MaximumCanvases = 16;

// The active, enabled root canvases of a scene in drawing order, from its world's list of
// canvases (none outside a world). Returns how many were put in `out` (never more than its size).
class Scene;
int CollectCanvases(const Scene& scene, std::array<Canvas*, MaximumCanvases>& out);

}  // namespace Engine

template <>
struct Engine::EnumNames<Engine::CanvasScaleMode> {
  static constexpr std::array<std::string_view, 3> names{"Expand", "Shrink", "MatchWidthOrHeight"};
};
