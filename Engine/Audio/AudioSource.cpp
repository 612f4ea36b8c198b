/*
 * Plays one main sound and a short list of one-shots for a scene object, holding only their
 * backend ids. Play and PlayOneShot take the mix from the audio system, start the sound on its
 * backend and register the source there. Stop, which also runs on disabling and destruction,
 * silences everything and unregisters. A source stays registered while it holds any id, so code
 * that clears ids has to settle the registration too.
 */
#include "Engine/Audio/AudioSource.h"

#include <algorithm>

#include "Engine/Audio/AudioSystem.h"
#include "Engine/Core/Log.h"
#include "Engine/Math/MathUtil.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"

namespace Engine {

AudioSource::~AudioSource() { Stop(); }

// Null when the source has no scene or the scene has no audio; Play and PlayOneShot then do
// nothing.
AudioSystem* AudioSource::Audio() {
  if (system) return system;
  Scene* scene = SceneOrNull();
  return scene ? scene->Services().audio : nullptr;
}

void AudioSource::SetClip(AssetRef<AudioClip> value) {
  // Setting the same clip again leaves its sound running.
  if (value == clip) return;
  if (mainSound != 0 && system) system->Backend().Stop(mainSound);
  mainSound = 0;
  clip = std::move(value);
  // One-shots outlive a clip change, so the source leaves the system only when none are held.
  if (system && !HasSounds()) system->Unregister(*this);
}

// The setters only clamp and store; none of them reaches the backend itself.
void AudioSource::SetVolume(float value) { volume = Clamp01(value); }
void AudioSource::SetPitch(float value) { pitch = Clamp(value, -3.0f, 3.0f); }
void AudioSource::SetStereoPan(float value) { stereoPan = Clamp(value, -1.0f, 1.0f); }
void AudioSource::SetSpatialBlend(float value) { spatialBlend = Clamp01(value); }
void AudioSource::SetMinDistance(float value) { minDistance = std::max(0.0f, value); }
void AudioSource::SetMaxDistance(float value) { maxDistance = std::max(0.0f, value); }

bool AudioSource::HasSounds() const { return mainSound != 0 || oneShotCount > 0; }

bool AudioSource::CanPlay() {
  if (IsActiveAndEnabled() && Object().OwnerScene()) return true;
  if (!warnedInactive) Log::Warning("An audio source that is disabled or inactive cannot play.", this);
  warnedInactive = true;
  return false;
}

void AudioSource::Play() {
  if (!CanPlay()) return;
  AudioSystem* audio = Audio();
  if (!audio) return;
  // Playing again restarts the main sound instead of layering it; one-shots carry on.
  if (mainSound != 0) audio->Backend().Stop(mainSound);
  mainSound = 0;
  if (clip) mainSound = audio->Backend().Start(clip, audio->MixFor(*this, 1.0f, loop));
  if (HasSounds()) audio->Register(*this);
  else audio->Unregister(*this);
}

void AudioSource::PlayOneShot(const AssetRef<AudioClip>& oneShot, float volumeScale) {
  if (!oneShot || !CanPlay()) return;
  AudioSystem* audio = Audio();
  if (!audio) return;
  if (oneShotCount == MaximumOneShots) {
    // The oldest one-shot gives way.
    audio->Backend().Stop(oneShots[0].id);
    // Ids stay in starting order, oldest first. With a limit of three, A B C becomes B C C, and
    // the new sound overwrites the last C.
    std::move(oneShots.begin() + 1, oneShots.end(), oneShots.begin());
    --oneShotCount;
  }
  const float scale = std::max(0.0f, volumeScale);
  const SoundId id = audio->Backend().Start(oneShot, audio->MixFor(*this, scale, false));
  // A clip the backend cannot start takes no place in the list.
  if (id == 0) return;
  oneShots[static_cast<std::size_t>(oneShotCount++)] = {id, scale};
  audio->Register(*this);
}

void AudioSource::Stop() {
  if (system) {
    AudioBackend& backend = system->Backend();
    if (mainSound != 0) backend.Stop(mainSound);
    for (int k = 0; k < oneShotCount; ++k) backend.Stop(oneShots[static_cast<std::size_t>(k)].id);
    system->Unregister(*this);
  }
  // Cleared even without a system, so no old id is left behind.
  mainSound = 0;
  oneShotCount = 0;
}

// Asks the backend because an id stays nonzero after its sound has run out.
bool AudioSource::IsPlaying() const {
  if (!system) return false;
  const AudioBackend& backend = system->Backend();
  if (mainSound != 0 && backend.IsPlaying(mainSound)) return true;
  for (int k = 0; k < oneShotCount; ++k)
    if (backend.IsPlaying(oneShots[static_cast<std::size_t>(k)].id)) return true;
  return false;
}

void AudioSource::OnEnabled() {
  // Disabling stops the sounds, so enabling the source again starts the clip from its beginning.
  if (playOnAwake && clip) Play();
}

void AudioSource::OnDisabled() { Stop(); }

void AudioSource::OnDestroyed() { Stop(); }

void AudioSource::DescribeFields(FieldVisitor& v) {
  Field(v, "clip", clip);
  Field(v, "mixerGroup", mixerGroup);
  Field(v, "playOnAwake", playOnAwake);
  Field(v, "loop", loop);
  Field(v, "volume", volume, Range(0, 1));
  Field(v, "pitch", pitch, Range(-3, 3));
  Field(v, "stereoPan", stereoPan, Range(-1, 1));
  Field(v, "spatialBlend", spatialBlend, Range(0, 1));
  Field(v, "minDistance", minDistance, Min(0));
  Field(v, "maxDistance", maxDistance, Min(0));
  Field(v, "rolloff", rolloff);
  ReadOnly(v, "isPlaying", IsPlaying());
}

}  // namespace Engine
