#include "Engine/Audio/AudioListener.h"

#include "Engine/Audio/AudioSystem.h"
#include "Engine/Scene/Scene.h"

namespace Engine {

AudioListener::~AudioListener() {
  if (system) system->RemoveListener(*this);
}

void AudioListener::OnEnabled() {
  Scene* scene = SceneOrNull();
  if (AudioSystem* audio = scene ? scene->Services().audio : nullptr) audio->AddListener(*this);
}

void AudioListener::OnDisabled() {
  if (system) system->RemoveListener(*this);
}

}  // namespace Engine
