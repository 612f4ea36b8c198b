#pragma once
#include <vector>

#include "Engine/Platform/TouchInput.h"
#include "Engine/Reflect/Fields.h"
#include "Engine/Scene/Component.h"
#include "Engine/UI/InterfaceRaycast.h"

namespace Harrowmark {

class TurretAimController;

// Follows one finger that went down on the right part of the screen and turns its movement
// into turret aim: divided by the screen's short side and scaled by the player's aim
// sensitivity. Touches that land on an interactable interface control are left to the
// interface. The game manager enables it only while a game is played.
class DragAimInput : public Engine::Component {
 public:
  ENGINE_COMPONENT(DragAimInput)

  static constexpr int NoTouch = -1;
  static constexpr std::size_t UiRaycastCapacity = 32;

  float aimRegionStart = 0.5f;  // fraction of the screen width
  Engine::Ref<TurretAimController> turretAimController;
  // Reused by every interactive-control test.
  std::vector<Engine::InterfaceRaycastResult> uiRaycastResults;

  int TrackedTouchId() const { return trackedTouchId; }

  void DescribeFields(Engine::FieldVisitor& v) override;

 protected:
  void OnCreate() override;
  void OnEnabled() override;
  void OnDisabled() override;
  void OnFrame() override;

 private:
  bool StartsAimDrag(const Engine::Touch& touch);
  bool IsOverInteractiveControl(const Engine::Touch& touch);
  void Aim(const Engine::Touch& touch) const;

  int trackedTouchId = NoTouch;
  bool trackingSwitchedOn = false;
};

}  // namespace Harrowmark
