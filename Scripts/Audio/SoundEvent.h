#pragma once
#include <string>
#include <vector>

#include "Engine/Audio/AudioClip.h"
#include "Engine/Audio/AudioMixerGroup.h"
#include "Engine/Core/Random.h"
#include "Engine/Reflect/Fields.h"
#include "Engine/Reflect/Asset.h"
#include "Scripts/Data/SoundRolloff.h"

namespace Harrowmark {

// One game sound as a designer tunes it: candidate clips, level and pitch with variation, the
// share of each clip to play, placement in space, looping and an overlap limit.
class SoundEvent : public Engine::SettingsAsset {
 public:
  ENGINE_SETTINGS(SoundEvent)

  // One is picked at random per playback; empty entries are ignored and no clip plays nothing.
  std::vector<Engine::AssetRef<Engine::AudioClip>> clips;

  // Level
  float volume = 0.8f;
  float volumeVariation = 0.05f;
  float pitch = 1.0f;
  float pitchVariation = 0.05f;

  // Clip window: below 1 keeps only the attack, so rapid fire cracks once per bullet; 0 plays
  // the whole clip.
  float playPortion = 1.0f;

  // Space
  bool positional = true;
  float minDistance = 6.0f;
  float maxDistance = 120.0f;
  SoundRolloff rolloff = SoundRolloff::Logarithmic;

  // Playback
  bool loop = false;
  int maxConcurrent = 4;
  // Optional, so that groups of sounds share one volume.
  Engine::AssetRef<Engine::AudioMixerGroup> mixerGroup;

  // True when at least one entry of `clips` is present.
  bool HasClip() const;
  // A present clip, each equally likely, or null when there is none.
  Engine::AssetRef<Engine::AudioClip> PickClip(Engine::Random& random) const;
  // volume ± volumeVariation, within 0..1.
  float PickVolume(Engine::Random& random) const;
  // pitch ± pitchVariation, at least 0.01.
  float PickPitch(Engine::Random& random) const;
  // Seconds after which a playback of `clip` at `appliedPitch` is cut off, or -1 when the
  // whole clip plays.
  float GetPlaySeconds(const Engine::AudioClip* clip, float appliedPitch) const;

  void DescribeFields(Engine::FieldVisitor& v) override;
};

}  // namespace Harrowmark
