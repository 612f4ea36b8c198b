#pragma once
#include <vector>

#include "Engine/Core/Event.h"
#include "Engine/Platform/TouchInput.h"
#include "Engine/Reflect/Fields.h"
#include "Engine/Scene/Component.h"
#include "Engine/UI/InterfaceRaycast.h"

namespace Harrowmark {

class WeaponController;

// Holds the weapon's trigger while one finger that went down on the left part of the screen
// stays down; the trigger follows the finger, not its position. Touches that land on an
// interactable interface control are left to the interface. The game manager enables it only
// while a game is played; disabling it releases the trigger.
class TapFireInput : public Engine::Component {
 public:
  ENGINE_COMPONENT(TapFireInput)

  static constexpr int NoFinger = -1;
  static constexpr std::size_t UiRaycastCapacity = 32;

  float fireRegionEnd = 0.5f;  // fraction of the screen width
  Engine::Ref<WeaponController> weaponController;
  // Reused by every interactive-control test.
  std::vector<Engine::InterfaceRaycastResult> uiRaycastResults;

  int TrackedFingerIndex() const { return trackedFingerIndex; }

  void DescribeFields(Engine::FieldVisitor& v) override;

 protected:
  void OnCreate() override;
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  void HandleFingerDown(const Engine::Touch& touch);
  void HandleFingerUp(const Engine::Touch& touch);
  bool IsOverInteractiveControl(const Engine::Touch& touch);

  int trackedFingerIndex = NoFinger;
  bool trackingSwitchedOn = false;
  Engine::SubscriptionId fingerDownSubscription = 0;
  Engine::SubscriptionId fingerUpSubscription = 0;
};

}  // namespace Harrowmark
