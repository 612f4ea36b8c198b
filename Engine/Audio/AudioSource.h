#pragma once
#include <array>
#include <cstddef>

#include "Engine/Audio/AudioBackend.h"
#include "Engine/Audio/AudioClip.h"
#include "Engine/Audio/AudioMixerGroup.h"
#include "Engine/Audio/AudioRolloff.h"
#include "Engine/Reflect/Fields.h"
#include "Engine/Scene/Component.h"

namespace Engine {

class AudioSystem;

// Plays clips from its object's position. One main playback (Play, Stop, the loop flag) and up
// to MaximumOneShots one-shots over it (PlayOneShot; the oldest gives way to a new one when all
// are taken). Changes to its properties reach playing sounds at the frame's audio step.
// Disabling the source or deactivating its object stops everything it plays.
//
// Spatial blend 0 plays flat, panned by stereo pan; 1 places the sound at the object, fading
// with distance by the roll-off between the minimum and maximum distance. Pitch is the playback
// speed; its size counts, at least 0.01 (this engine does not play backwards). There is no
// Doppler shift.
class AudioSource : public Component {
 public:
  ENGINE_COMPONENT(AudioSource)
  static constexpr int MaximumOneShots = 8;

  ~AudioSource() override;

  const AssetRef<AudioClip>& Clip() const { return clip; }
  // A new clip stops the main playback; one-shots play on.
  void SetClip(AssetRef<AudioClip> value);
  bool PlayOnAwake() const { return playOnAwake; }
  void SetPlayOnAwake(bool value) { playOnAwake = value; }
  bool Loop() const { return loop; }
  void SetLoop(bool value) { loop = value; }
  float Volume() const { return volume; }
  void SetVolume(float value);  // 0..1
  float Pitch() const { return pitch; }
  void SetPitch(float value);  // -3..3
  float StereoPan() const { return stereoPan; }
  void SetStereoPan(float value);  // -1 left .. 1 right
  float SpatialBlend() const { return spatialBlend; }
  void SetSpatialBlend(float value);  // 0 flat .. 1 placed
  float MinDistance() const { return minDistance; }
  void SetMinDistance(float value);  // at least 0
  float MaxDistance() const { return maxDistance; }
  void SetMaxDistance(float value);  // at least 0
  AudioRolloff Rolloff() const { return rolloff; }
  void SetRolloff(AudioRolloff value) { rolloff = value; }
  const AssetRef<AudioMixerGroup>& MixerGroup() const { return mixerGroup; }
  void SetMixerGroup(AssetRef<AudioMixerGroup> value) { mixerGroup = std::move(value); }

  // Starts the clip from its beginning, in place of the main playback.
  void Play();
  // Plays `oneShot` once at volume × volumeScale over whatever is playing; never loops.
  void PlayOneShot(const AssetRef<AudioClip>& oneShot, float volumeScale = 1.0f);
  // Stops the main playback and every one-shot.
  void Stop();
  // True while the main playback or any one-shot plays.
  bool IsPlaying() const;

  void DescribeFields(FieldVisitor& v) override;

 protected:
  void OnEnabled() override;
  void OnDisabled() override;
  void OnDestroyed() override;

 private:
  friend class AudioSystem;
  struct OneShot {
    SoundId id = 0;
    float volumeScale = 1.0f;
  };
  AudioSystem* Audio();
  bool CanPlay();
  bool HasSounds() const;

  AssetRef<AudioClip> clip;
  AssetRef<AudioMixerGroup> mixerGroup;
  bool playOnAwake = true;
  bool loop = false;
  float volume = 1.0f;
  float pitch = 1.0f;
  float stereoPan = 0.0f;
  float spatialBlend = 0.0f;
  float minDistance = 1.0f;
  float maxDistance = 500.0f;
  AudioRolloff rolloff = AudioRolloff::Logarithmic;

  // Run-time state, owned by the world's audio while sounds play.
  AudioSystem* system = nullptr;  // set while registered as playing
  std::size_t playingIndex = 0;
  SoundId mainSound = 0;
  std::array<OneShot, MaximumOneShots> oneShots{};
  int oneShotCount = 0;
  bool warnedInactive = false;
};

}  // namespace Engine
