#pragma once
#include "Engine/Scene/Component.h"

namespace Engine {

// Marks its object as a body: colliders on it and on its descendants (up to a nearer Body)
// report this object as the transform of their hits. It carries no simulation.
class Body final : public Component {
 public:
  ENGINE_COMPONENT(Body)
};

}  // namespace Engine
