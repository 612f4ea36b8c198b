#pragma once
#include "Engine/Reflect/Fields.h"
#include "Engine/Reflect/Asset.h"

namespace Engine {

// A named bus that several sounds feed, so that they share one volume ("Audio/Mixer/Effects").
// The authored volume is where a group starts; the world's audio can change it at run time
// (AudioSystem::SetGroupVolume) without touching the shared asset.
class AudioMixerGroup : public SettingsAsset {
 public:
  ENGINE_SETTINGS(AudioMixerGroup)

  float volume = 1.0f;

  void DescribeFields(FieldVisitor& v) override { Field(v, "volume", volume, Range(0, 1)); }
};

}  // namespace Engine
