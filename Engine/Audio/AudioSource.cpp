#include "Engine/Audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "Engine/Core/Time.h"
#include "Engine/Scene/Scene.h"

namespace Engine {

namespace {
float Clamped(float value, float low, float high) { return std::isnan(value) ? low : std::clamp(value, low, high); }
}  // namespace

void AudioSource::SetVolume(float value) { volume = Clamped(value, 0.0f, 1.0f); }
void AudioSource::SetStereoPan(float value) { stereoPan = Clamped(value, -1.0f, 1.0f); }

double AudioSource::Now() const {
  const Scene* scene = SceneOrNull();
  return scene && scene->Services().time ? scene->Services().time->realTime : 0.0;
}

void AudioSource::PlayOneShot(const AssetRef<AudioClip>& oneShot, float volumeScale) {
  if (!oneShot || !IsActiveAndEnabled() || !(volumeScale >= 0.0f)) return;
  playingUntil = std::max(playingUntil, Now() + static_cast<double>(oneShot->Length()));
}

void AudioSource::Stop() { playingUntil = 0.0; }

bool AudioSource::IsPlaying() const { return Now() < playingUntil; }

void AudioSource::DescribeFields(FieldVisitor& v) {
  Field(v, "volume", volume, Range(0.0, 1.0));
  Field(v, "stereoPan", stereoPan, Range(-1.0, 1.0));
  ReadOnly(v, "isPlaying", IsPlaying());
}

}  // namespace Engine
