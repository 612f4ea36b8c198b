#pragma once
#include "Engine/Scene/Component.h"

namespace Engine {

class EventDispatcher;
class TouchInput;

// Feeds the event dispatcher on its own object from the world's touches, once per frame:
// a touch that begins goes down, one that moves drags, one that ends lifts (and may click),
// one that is cancelled lets go without a click. It keeps touch tracking on while enabled.
class TouchInputModule : public Component {
 public:
  ENGINE_COMPONENT(TouchInputModule)

 protected:
  void OnEnabled() override;
  void OnDisabled() override;
  void OnFrame() override;

 private:
  TouchInput* WorldTouch() const;
  bool trackingHeld = false;
};

}  // namespace Engine
