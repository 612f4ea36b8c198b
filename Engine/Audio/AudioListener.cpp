/*
 * Keeps an enabled listener in its scene registries' list, and takes it out when disabled.
 */
#include "Engine/Audio/AudioListener.h"

#include "Engine/Scene/SceneRegistries.h"

namespace Engine {

void AudioListener::OnEnabled() { listening.Join(ListOf(*this, &SceneRegistries::audioListeners), *this); }

void AudioListener::OnDisabled() { listening.Leave(); }

}  // namespace Engine
