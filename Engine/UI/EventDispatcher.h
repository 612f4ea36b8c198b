#pragma once
#include <array>
#include <vector>

#include "Engine/Math/Vec2.h"
#include "Engine/Platform/TouchInput.h"
#include "Engine/Scene/Component.h"
#include "Engine/Scene/ComponentList.h"
#include "Engine/UI/InterfaceRaycast.h"

namespace Engine {

class Selectable;

// One pointer as the interface sees it: a finger's id and where it is on the screen.
struct PointerEventData {
  int pointerId = 0;
  Vec2 position;
};

// Turns pointers into presses, releases, clicks and drags on interface controls. A scene has
// one (Current); input modules feed it. A pointer that goes down reaches the control of the
// topmost ray-cast target under it (ControlOf), if that control is interactable: anything
// drawn above a control covers it. The control stays pressed until the pointer lifts; moves
// of a pressed pointer drag it (sliders follow), and a lift over the same control clicks it.
// A cancelled pointer never clicks. Fixed storage after construction: nothing here allocates
// per frame.
class EventDispatcher : public Component {
 public:
  ENGINE_COMPONENT(EventDispatcher)
  static constexpr int MaximumPointers = TouchInput::MaximumTouches;

  EventDispatcher();

  // The first enabled dispatcher on an active object of the scene (in scene order), or null;
  // read from its world's list, so null outside a world.
  static EventDispatcher* Current(const Scene& scene);

  // Every interface element under the pointer, topmost first, into `results`.
  void RaycastAll(const PointerEventData& pointer, std::vector<InterfaceRaycastResult>& results) const;
  // The control a pointer going down here would press: null when nothing interactable is
  // reached (nothing there, a panel on top, a control switched off).
  Selectable* ControlAt(Vec2 screenPosition);

  void PointerDown(const PointerEventData& pointer);
  void PointerMove(const PointerEventData& pointer);
  void PointerUp(const PointerEventData& pointer);
  void PointerCancel(int pointerId);
  void CancelAllPointers();
  // The control a pointer holds pressed, or null.
  Selectable* PressedControl(int pointerId) const;

 protected:
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  struct PointerSlot {
    int pointerId = -1;  // -1: free
    Ref<Selectable> pressed;
  };
  PointerSlot* Find(int pointerId);
  const PointerSlot* Find(int pointerId) const;
  Selectable* TopControl(Vec2 screenPosition);

  std::array<PointerSlot, MaximumPointers> pointers{};
  std::vector<InterfaceRaycastResult> hits;
  ListMembership<EventDispatcher> listed;
};

}  // namespace Engine
