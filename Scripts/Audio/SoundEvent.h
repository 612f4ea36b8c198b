#pragma once
#include <string>
#include <vector>

#include "Engine/Audio/AudioClip.h"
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
  // Resource path of the mixer group this sound feeds; empty feeds none.
  std::string mixerGroup;

  void DescribeFields(Engine::FieldVisitor& v) override;
};

}  // namespace Harrowmark
