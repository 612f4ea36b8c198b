/*
 * Tells ahead of time whether a finger at an element's centre would press its control, by the
 * steps a real press takes: ray cast, topmost hit, ControlOf, interactable. Each failure sets
 * `reason`.
 */
#include "Engine/UI/InterfacePress.h"

#include <vector>

#include "Engine/Scene/Scene.h"
#include "Engine/UI/EventDispatcher.h"
#include "Engine/UI/InterfaceRaycast.h"
#include "Engine/UI/LayoutRect.h"
#include "Engine/UI/Selectable.h"

namespace Engine {

bool FindPressPoint(const Scene& scene, std::string_view path, Vec2& point, std::string& reason) {
  SceneObject* element = scene.FindByPath(path);
  if (!element) return reason = "no object at this path", false;
  if (!element->ActiveInHierarchy()) return reason = "the object is not active", false;
  Rect rect = InterfaceScreenRect(*element);
  if (!(rect.width > 0.0f) || !(rect.height > 0.0f)) return reason = "the object has no area on the screen", false;
  Selectable* control = element->GetComponentInParent<Selectable>();
  if (!control) return reason = "the object is no control and sits in none", false;
  if (!EventDispatcher::Current(scene)) return reason = "the scene has no interface event dispatcher", false;
  // Written before the ray cast, so `point` counts only when the result is true.
  point = rect.Center();
  std::vector<InterfaceRaycastResult> hits;
  RaycastInterface(scene, point, hits);
  if (hits.empty()) return reason = "nothing at its centre takes touches", false;
  const InterfaceRaycastResult& top = hits.front();
  // For a button's label, a hit on the label or below it passes, while a hit on another child of
  // the same button counts as covering it.
  bool onElement = top.object == element || top.object->IsChildOf(*element);
  if (!onElement || ControlOf(top) != control) return reason = "it is covered by " + top.object->Path(), false;
  if (!control->IsInteractable()) return reason = "it is disabled", false;
  return true;
}

}  // namespace Engine
