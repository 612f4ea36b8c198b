#pragma once
#include "Engine/Scene/Component.h"
#include "Engine/Scene/ComponentList.h"

namespace Engine {

// Where the world is heard from; put one on the main camera. Without one the main camera
// hears; with several the first enabled one does (and a warning says so).
class AudioListener : public Component {
 public:
  ENGINE_COMPONENT(AudioListener)

 protected:
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  ListMembership<AudioListener> listening;
};

}  // namespace Engine
