#pragma once
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "Engine/Audio/AudioBackend.h"
#include "Engine/Audio/AudioMixerGroup.h"
#include "Engine/Math/Quat.h"
#include "Engine/Math/Vec3.h"

namespace Engine {

class AudioSource;
class AudioListener;
class NullAudioBackend;
class Scene;

// The audio of one world: its backend, the sources that play, the listener and the mixer
// groups' volumes. Sources work out nothing themselves: once a frame, after every hook, the
// update places the listener, works out each playing sound's gain and direction from its
// source and hands them to the backend. Plays through the null backend until told otherwise.
class AudioSystem {
 public:
  AudioSystem();
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;
  ~AudioSystem();

  // Stops every sound, then plays through `next`; null brings back the null backend.
  void SetBackend(std::unique_ptr<AudioBackend> next);
  AudioBackend& Backend() { return *backend; }
  // The null backend while it is the one playing, else null: what tests watch.
  NullAudioBackend* NullBackend() const { return nullBackend; }

  // A group's volume: set at run time, else its authored one; 1 for no group.
  float GroupVolume(const AudioMixerGroup* group) const;
  void SetGroupVolume(const AudioMixerGroup& group, float volume);

  // The frame's audio step; `listenerVolume` is the master volume of all sound.
  void Update(Scene& scene, float realDeltaSeconds, float listenerVolume);

  // Where the listener stood at the last update: the first enabled AudioListener, else the
  // main camera, else the origin.
  Vec3 ListenerPosition() const { return listenerPosition; }
  Quat ListenerRotation() const { return listenerRotation; }
  // Playing sources, for the dump and tests.
  std::size_t PlayingSourceCount() const { return playing.size(); }

 private:
  friend class AudioSource;
  void Register(AudioSource& source);
  void Unregister(AudioSource& source);
  void PlaceListener(Scene& scene);
  SoundMix MixFor(const AudioSource& source, float volumeScale, bool loop) const;

  std::unique_ptr<AudioBackend> backend;
  NullAudioBackend* nullBackend = nullptr;
  std::vector<AudioSource*> playing;
  std::vector<std::pair<const AudioMixerGroup*, float>> groupVolumes;
  Vec3 listenerPosition;
  Quat listenerRotation;
  float masterVolume = 1.0f;
  bool warnedListeners = false;
  mutable bool warnedCustomRolloff = false;
};

}  // namespace Engine
