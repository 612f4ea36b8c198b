#pragma once
#include "Engine/Core/Event.h"
#include "Engine/UI/Selectable.h"

namespace Engine {

// Raises onClick when a touch that went down on it is released inside it, while interactable.
class Button : public Selectable {
 public:
  ENGINE_COMPONENT(Button)

  Event<> onClick;

  // A click from code: the same rule as a finger (nothing while not interactable).
  void Press();
  void OnPointerClick() override { Press(); }
};

}  // namespace Engine
