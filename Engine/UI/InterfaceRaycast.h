#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>
#include <vector>

#include "Engine/Math/Vec2.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/Scene/SceneRegistries.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/Graphic.h"
#include "Engine/UI/LayoutRect.h"
#include "Engine/UI/Outline.h"

// How the interface is drawn and hit.
//
// Drawing order: root canvases by sortingOrder (lower first, equal ones in scene order); inside
// a canvas, depth first through active objects, a parent before its children and children in
// sibling order; on each object its enabled graphics in component order. Later is on top.
// The interface batch and the ray cast both walk it with ForEachGraphicInDrawOrder; for each
// graphic the batch reads:
//   - the screen rectangle the walk hands over (= Graphic::ScreenRect()): pixels from the
//     screen's bottom-left, y up; for a filled image, FilledScreenRect() for the part a linear
//     fill shows, or type, fillMethod, fillOrigin and FillAmount() for a radial one;
//   - Graphic::DrawColor()   the authored colour tinted by its control's state;
//   - an Image's sprite, a TextLabel's Text(), font, fontSize (canvas units: multiply by the
//     canvas's ScaleFactor(), which the walk hands over, for pixels), alignment, lineSpacing
//     and Revision();
//   - the Outline on the same object (the last active one; the walk hands it over): draw the
//     graphic first in effectColor (alpha times the graphic's DrawColor alpha when
//     useGraphicAlpha) shifted by (±x, ±y) of effectDistance times the scale factor, then the
//     graphic itself.
// Every value is plain component state; the layout is computed on demand from the layout
// rectangles, so headless runs, tests and the renderer agree on where everything is.
//
// Ray casts go the other way: the graphics under a point that are drawn and raycastTarget,
// topmost first.
namespace Engine {

class Selectable;

struct InterfaceRaycastResult {
  Graphic* graphic = nullptr;
  SceneObject* object = nullptr;
  int drawIndex = 0;  // position in drawing order; higher is on top
  Vec2 screenPosition;
};

// One graphic as the walk meets it: where it lands on screen, the pixels per canvas unit of its
// canvas and the outline drawn behind it (null for none).
struct DrawnGraphic {
  Graphic& graphic;
  Rect screen;
  float pixelsPerUnit = 1.0f;
  const Outline* outline = nullptr;
};

namespace Detail {
// What the walk looks for among an object's components: where the component's Graphic,
// Outline and LayoutRect parts sit, asked once per class and world (a dynamic_cast walks the
// bases every time). Without a world, asked each time.
InterfaceParts RolesOf(const Component& component, SceneRegistries* registries);

template <class T>
T* Part(const Component& component, std::ptrdiff_t offset) {
  return reinterpret_cast<T*>(reinterpret_cast<std::uintptr_t>(&component) + static_cast<std::uintptr_t>(offset));
}

template <class F>
void VisitGraphics(SceneObject& object, const LayoutFrame& parentFrame, bool root, float pixelsPerUnit,
                   SceneRegistries* registries, F& visit) {
  if (!object.ActiveSelf()) return;
  constexpr bool wantsOutline = !std::is_invocable_v<F&, Graphic&, const Rect&>;
  // One pass for the layout (the first one not being destroyed, enabled or not), the outline
  // (the last active one) and whether any graphic is here; a second visits the graphics in order.
  const LayoutRect* layout = nullptr;
  const Outline* outline = nullptr;
  bool anyGraphic = false;
  for (const auto& c : object.Components()) {
    const InterfaceParts roles = RolesOf(*c, registries);
    if (roles.layout >= 0 && !layout && !c->IsPendingDestroy()) layout = Part<const LayoutRect>(*c, roles.layout);
    if (wantsOutline && roles.outline >= 0 && c->IsActiveAndEnabled()) outline = Part<const Outline>(*c, roles.outline);
    anyGraphic = anyGraphic || roles.graphic >= 0;
  }
  const LayoutFrame frame = root ? parentFrame : ChildFrame(parentFrame, object, layout);
  if (anyGraphic) {
    const Rect screen = frame.ToScreen(pixelsPerUnit);
    for (const auto& c : object.Components()) {
      const std::ptrdiff_t offset = RolesOf(*c, registries).graphic;
      if (offset < 0) continue;
      Graphic* graphic = Part<Graphic>(*c, offset);
      if (!graphic->IsDrawn()) continue;
      if constexpr (wantsOutline)
        visit(DrawnGraphic{*graphic, screen, pixelsPerUnit, outline});
      else
        visit(*graphic, screen);
    }
  }
  for (std::size_t i = 0; i < object.ChildCount(); ++i)
    VisitGraphics(*object.Child(i), frame, false, pixelsPerUnit, registries, visit);
}
}  // namespace Detail

// Every drawn graphic of the scene's interfaces, bottom first, as visit(graphic, screenRect)
// with the same rectangle Graphic::ScreenRect() gives, computed once on the way down, or as
// visit(const DrawnGraphic&) for what drawing needs besides.
template <class F>
void ForEachGraphicInDrawOrder(const Scene& scene, F&& visit) {
  std::array<Canvas*, MaximumCanvases> canvases{};
  int count = CollectCanvases(scene, canvases);
  for (int i = 0; i < count; ++i) {
    Canvas& canvas = *canvases[static_cast<std::size_t>(i)];
    Detail::VisitGraphics(canvas.Object(), CanvasFrame(canvas), true, canvas.ScaleFactor(), scene.Services().registries,
                          visit);
  }
}

// Fills `results` (cleared first; it keeps its capacity) with the ray-cast targets under
// `screenPoint`, topmost first. The pointers stay valid until objects are destroyed.
void RaycastInterface(const Scene& scene, Vec2 screenPoint, std::vector<InterfaceRaycastResult>& results);

// The control a touch on this hit reaches: the nearest selectable on its object or an ancestor,
// interactable or not; null when the hit belongs to no control (a panel, a free label).
Selectable* ControlOf(const InterfaceRaycastResult& hit);

// Whether any hit sits on or under an active, interactable control: a button's label counts,
// a background panel and a control that is not interactable do not.
bool IsOverInteractiveControl(std::span<const InterfaceRaycastResult> results);

}  // namespace Engine
