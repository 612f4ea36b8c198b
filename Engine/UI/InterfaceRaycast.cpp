/*
 * Finds the touchable graphics under a screen point and the controls they belong to.
 * RaycastInterface filters the drawing walk, which asks RolesOf what each component is, and turns
 * the order round; callers then pass one hit to ControlOf or the whole list to
 * IsOverInteractiveControl.
 */
#include "Engine/UI/InterfaceRaycast.h"

#include <algorithm>
#include <typeinfo>

#include "Engine/UI/Canvas.h"
#include "Engine/UI/Selectable.h"

namespace Engine {

namespace Detail {

namespace {
// The byte distance is the same for every object of one exact class, so one answer serves them all
// and Part can add it back; -1 means the part is absent.
std::ptrdiff_t OffsetOf(const Component& component, const void* part) {
  return part ? reinterpret_cast<const char*>(part) - reinterpret_cast<const char*>(&component) : -1;
}
}  // namespace

InterfaceParts RolesOf(const Component& component, SceneRegistries* registries) {
  const std::type_info* type = &typeid(component);
  if (registries)
    for (const InterfaceParts& known : registries->interfaceParts)
      if (known.type == type) return known;
  const InterfaceParts parts{type, OffsetOf(component, dynamic_cast<const Graphic*>(&component)),
                             OffsetOf(component, dynamic_cast<const Outline*>(&component)),
                             OffsetOf(component, dynamic_cast<const LayoutRect*>(&component))};
  if (registries) registries->interfaceParts.push_back(parts);
  return parts;
}

}  // namespace Detail

void RaycastInterface(const Scene& scene, Vec2 screenPoint, std::vector<InterfaceRaycastResult>& results) {
  results.clear();
  int index = 0;
  ForEachGraphicInDrawOrder(scene, [&](Graphic& graphic, const Rect& screen) {
    // Counted before the filters, so graphics that let touches through keep their place: with the
    // middle one of three skipped, the indices found are 2 and 0.
    int drawIndex = index++;
    if (!graphic.raycastTarget) return;
    bool grown = graphic.minimumTouchSize.x > 0.0f || graphic.minimumTouchSize.y > 0.0f;
    if (grown) {
      const Canvas* canvas = Canvas::Of(graphic.Object());
      if (!graphic.TouchRect(screen, canvas ? canvas->ScaleFactor() : 1.0f).Contains(screenPoint)) return;
    } else if (!screen.Contains(screenPoint)) {
      return;
    }
    results.push_back({&graphic, &graphic.Object(), drawIndex, screenPoint});
  });
  // The walk runs bottom first, while TopControl and FindPressPoint take the front entry as the
  // topmost.
  std::reverse(results.begin(), results.end());
}

Selectable* ControlOf(const InterfaceRaycastResult& hit) {
  return hit.object ? hit.object->GetComponentInParent<Selectable>() : nullptr;
}

// Looks past the topmost hit, so a control under a covering panel still counts.
bool IsOverInteractiveControl(std::span<const InterfaceRaycastResult> results) {
  for (const InterfaceRaycastResult& hit : results) {
    if (!hit.object) continue;
    // Any control on the way up counts, not only the nearest: a label inside a disabled
    // toggle that itself sits on an enabled button still belongs to that button.
    for (const SceneObject* o = hit.object; o; o = o->Parent()) {
      std::span<const std::unique_ptr<Component>> components = o->Components();
      for (const auto& c : components)
        if (auto* control = dynamic_cast<const Selectable*>(c.get()); control && control->IsInteractable()) return true;
    }
  }
  return false;
}

}  // namespace Engine
