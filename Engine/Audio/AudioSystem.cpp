/*
 * Keeps the list of sounding sources and once a frame turns each one's settings into gain, rate
 * and direction for the backend. Sources join through Register and leave through Unregister, which
 * Update also calls when a source has no sounds left. Update sets the master volume and the
 * listener first, since MixFor reads both, then changes the sounds still playing and advances the
 * backend last. Group volumes set at run time sit in a side table that overrides the authored
 * values.
 */
#include "Engine/Audio/AudioSystem.h"

#include <cmath>

#include "Engine/Audio/AudioBackendNull.h"
#include "Engine/Audio/AudioListener.h"
#include "Engine/Audio/AudioSource.h"
#include "Engine/Core/Log.h"
#include "Engine/Math/MathUtil.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/Scene/SceneRegistries.h"

namespace Engine {

namespace {
// Reserved up front so that starting and ending sounds never allocates during play.
constexpr std::size_t ReservedSources = 128;
}  // namespace

AudioSystem::AudioSystem() {
  playing.reserve(ReservedSources);
  groupVolumes.reserve(8);
  SetBackend(nullptr);
}

AudioSystem::~AudioSystem() {
  // Sources may outlive this (template originals never register, but a world may end before
  // a stray object): they forget it.
  SetBackend(nullptr);
}

// Sources stop while the old backend still exists, so the loop must run before the swap. It relies
// on Stop taking the source off the list; otherwise it would not end.
void AudioSystem::SetBackend(std::unique_ptr<AudioBackend> next) {
  while (!playing.empty()) playing.back()->Stop();
  backend = next ? std::move(next) : CreateNullAudioBackend();
  nullBackend = dynamic_cast<NullAudioBackend*>(backend.get());
}

float AudioSystem::GroupVolume(const AudioMixerGroup* group) const {
  if (!group) return 1.0f;
  for (const auto& [which, value] : groupVolumes)
    if (which == group) return value;
  return Clamp01(group->volume);
}

void AudioSystem::SetGroupVolume(const AudioMixerGroup& group, float volume) {
  const float value = Clamp01(volume);
  for (auto& entry : groupVolumes)
    if (entry.first == &group) {
      entry.second = value;
      return;
    }
  // Groups are matched by address, and the group's authored volume stays untouched.
  groupVolumes.emplace_back(&group, value);
}

void AudioSystem::Register(AudioSource& source) {
  if (source.system == this) return;
  source.system = this;
  source.playingIndex = playing.size();
  playing.push_back(&source);
}

void AudioSystem::Unregister(AudioSource& source) {
  if (source.system != this) return;
  const std::size_t index = source.playingIndex;
  // The last source fills the gap, so removal takes constant time but changes the order: removing
  // A from A, B, C leaves C, B, and C's index becomes 0. For a source that is itself last, these
  // assignments change nothing.
  playing[index] = playing.back();
  playing[index]->playingIndex = index;
  playing.pop_back();
  source.system = nullptr;
}

void AudioSystem::PlaceListener(Scene& scene) {
  const SceneObject* hearing = nullptr;
  const SceneRegistries* registries = scene.Services().registries;
  std::span<AudioListener* const> listeners;
  if (registries) listeners = registries->audioListeners.Items();
  if (!listeners.empty()) {
    hearing = &listeners.front()->Object();
    if (listeners.size() > 1 && !warnedListeners) {
      Log::Warning("Audio: " + std::to_string(listeners.size()) +
                       " audio listeners are enabled; the first one hears the world.",
                   hearing);
      warnedListeners = true;
    }
  } else if (const Component* camera = registries ? registries->MainCamera() : nullptr) {
    hearing = &camera->Object();
  }
  listenerPosition = hearing ? hearing->Position() : Vec3::Zero();
  listenerRotation = hearing ? hearing->Rotation() : Quat::Identity();
}

SoundMix AudioSystem::MixFor(const AudioSource& source, float volumeScale, bool loop) const {
  SoundMix mix;
  mix.loop = loop;
  mix.rate = std::fmax(std::fabs(source.pitch), 0.01f);
  mix.gain = source.volume * volumeScale * GroupVolume(source.mixerGroup.get()) * masterVolume;
  // Flat sounds come from the stereo pan's side; placed ones from where they stand.
  const float panAngle = source.stereoPan * (Pi / 2.0f);
  // Pan 0 gives straight ahead, (0, 0, 1); pan 1 gives (1, 0, 0) and pan -1 gives (-1, 0, 0).
  const Vec3 panned{std::sin(panAngle), 0.0f, std::cos(panAngle)};
  mix.direction = panned;
  const float blend = source.spatialBlend;
  if (blend <= 0.0f) return mix;
  // Turned into the listener's own frame, so the direction follows its rotation as well as its
  // position.
  const Vec3 relative = listenerRotation.Inverse() * (source.Object().Position() - listenerPosition);
  const float distance = relative.Length();
  AudioRolloff rolloff = source.rolloff;
  if (rolloff == AudioRolloff::Custom) {
    if (!warnedCustomRolloff)
      Log::Warning("Audio: custom roll-off curves are not supported; logarithmic roll-off is used.", &source);
    warnedCustomRolloff = true;
    rolloff = AudioRolloff::Logarithmic;
  }
  const float attenuation = DistanceGain(rolloff, distance, source.minDistance, source.maxDistance);
  // Blend 0.5 with attenuation 0.2 gives 1 + (0.2 - 1) × 0.5 = 0.6 of the gain.
  mix.gain *= 1.0f + (attenuation - 1.0f) * blend;
  const Vec3 placed = distance > 1e-4f ? relative / distance : Vec3::Forward();
  const Vec3 between = LerpUnclamped(panned, placed, blend);
  // Opposite directions cancel: halfway between (0, 0, 1) and (0, 0, -1) is zero, which has no
  // direction to normalize.
  mix.direction = between.Length() > 1e-4f ? Normalized(between) : Vec3::Forward();
  return mix;
}

void AudioSystem::Update(Scene& scene, float realDeltaSeconds, float listenerVolume) {
  masterVolume = Clamp01(listenerVolume);
  PlaceListener(scene);
  // Backwards, so that a source leaving the list (swapped with the last) is never skipped.
  for (std::size_t i = playing.size(); i-- > 0;) {
    AudioSource& source = *playing[i];
    if (source.mainSound != 0) {
      if (backend->IsPlaying(source.mainSound)) backend->Change(source.mainSound, MixFor(source, 1.0f, source.loop));
      else source.mainSound = 0;
    }
    // Finished one-shots are squeezed out in place, keeping the order of the rest. kept never
    // passes k, so no unread entry is overwritten: when B of A, B, C has ended, C moves to slot 1
    // and the count becomes 2.
    int kept = 0;
    for (int k = 0; k < source.oneShotCount; ++k) {
      const AudioSource::OneShot shot = source.oneShots[static_cast<std::size_t>(k)];
      if (!backend->IsPlaying(shot.id)) continue;
      backend->Change(shot.id, MixFor(source, shot.volumeScale, false));
      source.oneShots[static_cast<std::size_t>(kept++)] = shot;
    }
    source.oneShotCount = kept;
    if (!source.HasSounds()) Unregister(source);
  }
  backend->Update(realDeltaSeconds);
}

}  // namespace Engine
