#pragma once
#include "Engine/Audio/AudioClip.h"
#include "Engine/Reflect/Fields.h"
#include "Engine/Scene/Component.h"

namespace Engine {

// Plays clips from its object. This build keeps the playback state only (what plays and until
// when, on real time), so headless runs and tests can observe it; sound output belongs to the
// audio backend.
class AudioSource : public Component {
 public:
  ENGINE_COMPONENT(AudioSource)

  float Volume() const { return volume; }
  void SetVolume(float value);  // 0..1
  float StereoPan() const { return stereoPan; }
  void SetStereoPan(float value);  // -1 left .. 1 right

  // Plays `oneShot` once at volume × volumeScale over whatever is playing.
  void PlayOneShot(const AssetRef<AudioClip>& oneShot, float volumeScale = 1.0f);
  void Stop();
  // True while any one-shot still plays.
  bool IsPlaying() const;

  void DescribeFields(FieldVisitor& v) override;

 protected:
  void OnDisabled() override { Stop(); }

 private:
  double Now() const;
  float volume = 1.0f;
  float stereoPan = 0.0f;
  double playingUntil = 0.0;
};

}  // namespace Engine
