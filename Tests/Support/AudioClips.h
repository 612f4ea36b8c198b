#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "Engine/Audio/AudioClip.h"

namespace TestSupport {

// A clip of `seconds` built in memory: silent samples at a low rate keep it small, and the
// null backend plays by length alone.
inline std::shared_ptr<const Engine::AudioClip> MakeClip(float seconds, int channels = 1, int sampleRate = 1000,
                                                         std::string resourcePath = {}) {
  auto clip = std::make_shared<Engine::AudioClip>();
  clip->channels = channels;
  clip->sampleRate = sampleRate;
  clip->samples.assign(static_cast<std::size_t>(seconds * static_cast<float>(sampleRate) + 0.5f) *
                           static_cast<std::size_t>(channels),
                       0);
  clip->SetResourcePath(std::move(resourcePath));
  return clip;
}

}  // namespace TestSupport
