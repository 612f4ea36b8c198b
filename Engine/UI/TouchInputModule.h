#pragma once
#include "Engine/Scene/Component.h"

namespace Engine {

// Feeds the interface event dispatcher from the touch input system; it sits on the
// dispatcher's object. Like the dispatcher it waits for the interface widgets.
class TouchInputModule : public Component {
 public:
  ENGINE_COMPONENT(TouchInputModule)
};

}  // namespace Engine
