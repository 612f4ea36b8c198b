#pragma once
#include "Engine/Scene/Component.h"

namespace Engine {

// Turns touches and clicks into presses, releases, clicks and drags on interface elements.
// The scene needs exactly one; the widgets that it feeds arrive with the interface work, so
// for now it only marks where that dispatch will live.
class EventDispatcher : public Component {
 public:
  ENGINE_COMPONENT(EventDispatcher)
};

// Feeds the dispatcher from the touch input system.
class TouchInputModule : public Component {
 public:
  ENGINE_COMPONENT(TouchInputModule)
};

}  // namespace Engine
