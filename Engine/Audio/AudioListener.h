#pragma once
#include "Engine/Scene/Component.h"

namespace Engine {

class AudioSystem;

// Where the world is heard from; put one on the main camera. Without one the main camera
// hears; with several the first enabled one does (and a warning says so).
class AudioListener : public Component {
 public:
  ENGINE_COMPONENT(AudioListener)
  ~AudioListener() override;

 protected:
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  friend class AudioSystem;
  AudioSystem* system = nullptr;  // set while it listens
};

}  // namespace Engine
