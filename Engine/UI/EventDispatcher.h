#pragma once
#include "Engine/Scene/Component.h"

namespace Engine {

// Turns touches and clicks into presses, releases, clicks and drags on interface elements.
// A scene has one. It carries no dispatch yet: the interface widgets it will feed do not
// exist, and until then the headless runner's `press` command says so instead of pretending.
class EventDispatcher : public Component {
 public:
  ENGINE_COMPONENT(EventDispatcher)
};

}  // namespace Engine
