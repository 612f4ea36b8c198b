#include "Scripts/Audio/AudioDirector.h"

namespace Harrowmark {

namespace {

// One world per thread, so the single director is per thread too: worlds running side by side
// on threads never see each other's director.
thread_local Engine::Ref<AudioDirector> instance;

}  // namespace

AudioDirector* AudioDirector::Instance() { return instance.Get(); }

Engine::AssetRef<GameAudioSettings> AudioDirector::Settings() {
  AudioDirector* director = instance.Get();
  return director ? director->settings : nullptr;
}

void AudioDirector::OnCreate() {
  if (!instance) instance = this;
}

void AudioDirector::OnDestroyed() {
  if (instance.Get() == this) instance.Reset();
}

void AudioDirector::ApplySettings(Engine::AssetRef<GameAudioSettings> audioSettings) {
  if (!settings) settings = std::move(audioSettings);
}

void AudioDirector::DescribeFields(Engine::FieldVisitor& v) { Engine::Field(v, "settings", settings); }

}  // namespace Harrowmark
