#include "Engine/Audio/AudioListener.h"

#include "Engine/Audio/AudioSystem.h"
#include "Engine/Runtime/World.h"

namespace Engine {

AudioListener::~AudioListener() {
  if (system) system->RemoveListener(*this);
}

void AudioListener::OnEnabled() {
  if (World* world = TryGetWorld()) world->GetAudio().AddListener(*this);
}

void AudioListener::OnDisabled() {
  if (system) system->RemoveListener(*this);
}

}  // namespace Engine
