/*
 * Keeps a table of sound slots in place of a device, with `startOrder` running beside it slot for
 * slot. Start fills the first idle slot and packs its position and generation into an id; Change,
 * Stop and Find unpack that id and ignore it once the slot has moved on. Update carries each sound
 * through its clip and frees the slots of those that end.
 */
#include "Engine/Audio/AudioBackendNull.h"

#include <cmath>

namespace Engine {

namespace {
constexpr std::size_t ReservedSounds = 128;

std::uint32_t IndexOf(SoundId id) { return static_cast<std::uint32_t>(id & 0xFFFFFFFFu); }
std::uint32_t GenerationOf(SoundId id) { return static_cast<std::uint32_t>(id >> 32); }
// The low half holds index + 1, so no id is 0: slot 0 in generation 1 gives 0x100000001.
SoundId MakeId(std::size_t index, std::uint32_t generation) {
  return (static_cast<SoundId>(generation) << 32) | static_cast<SoundId>(index + 1);
}
}  // namespace

NullAudioBackend::NullAudioBackend() {
  sounds.reserve(ReservedSounds);
  startOrder.reserve(ReservedSounds);
}

// Also matches a stopped sound, whose generation stays until the slot is reused, so callers check
// `playing` themselves.
NullAudioBackend::Sound* NullAudioBackend::Slot(SoundId id) {
  const std::uint32_t index = IndexOf(id);
  if (index == 0 || index > sounds.size()) return nullptr;
  Sound& sound = sounds[index - 1];
  return sound.generation == GenerationOf(id) ? &sound : nullptr;
}

const NullAudioBackend::Sound* NullAudioBackend::Find(SoundId id) const {
  const Sound* sound = const_cast<NullAudioBackend*>(this)->Slot(id);
  return sound && sound->playing ? sound : nullptr;
}

SoundId NullAudioBackend::Start(const std::shared_ptr<const AudioClip>& clip, const SoundMix& mix) {
  if (!clip || clip->FrameCount() == 0) return 0;
  std::size_t index = sounds.size();
  for (std::size_t i = 0; i < sounds.size(); ++i)
    if (!sounds[i].playing) {
      index = i;
      break;
    }
  if (index == sounds.size()) {
    // Growing past the reserved 128 moves the slots, so a pointer from Find or Playing may not
    // outlast a Start.
    sounds.emplace_back();
    startOrder.push_back(0);
  }
  Sound& sound = sounds[index];
  sound.clip = clip;
  sound.mix = mix;
  sound.seconds = 0.0;
  sound.playing = true;
  sound.fresh = true;
  ++sound.generation;
  startOrder[index] = ++started;
  return MakeId(index, sound.generation);
}

void NullAudioBackend::Change(SoundId id, const SoundMix& mix) {
  if (Sound* sound = Slot(id); sound && sound->playing) sound->mix = mix;
}

void NullAudioBackend::Stop(SoundId id) {
  Sound* sound = Slot(id);
  if (!sound || !sound->playing) return;
  sound->playing = false;
  sound->clip.reset();
}

bool NullAudioBackend::IsPlaying(SoundId id) const { return Find(id) != nullptr; }

void NullAudioBackend::Update(float realDeltaSeconds) {
  // A negative or NaN delta counts as 0, so no sound runs backwards.
  const double delta = realDeltaSeconds > 0.0f ? realDeltaSeconds : 0.0f;
  for (Sound& sound : sounds) {
    if (!sound.playing) continue;
    if (sound.fresh) {
      sound.fresh = false;
      continue;
    }
    sound.seconds += delta * sound.mix.rate;
    const double length = sound.clip->Length();
    if (sound.seconds < length) continue;
    if (sound.mix.loop && length > 0.0) {
      // Keeps the overshoot so the loop stays in time: 2.3 seconds into a 2 second clip goes on at
      // 0.3.
      sound.seconds = std::fmod(sound.seconds, length);
    } else {
      sound.playing = false;
      sound.clip.reset();
    }
  }
}

int NullAudioBackend::PlayingCount() const {
  int count = 0;
  for (const Sound& sound : sounds) count += sound.playing ? 1 : 0;
  return count;
}

int NullAudioBackend::PlayingCount(const AudioClip* clip) const {
  int count = 0;
  for (const Sound& sound : sounds) count += sound.playing && sound.clip.get() == clip ? 1 : 0;
  return count;
}

const NullAudioBackend::Sound* NullAudioBackend::Playing(const AudioClip* clip) const {
  const Sound* latest = nullptr;
  std::uint64_t latestOrder = 0;
  // Orders count from 1, so the initial 0 loses to any started sound.
  for (std::size_t i = 0; i < sounds.size(); ++i)
    if (sounds[i].playing && sounds[i].clip.get() == clip && startOrder[i] > latestOrder) {
      latest = &sounds[i];
      latestOrder = startOrder[i];
    }
  return latest;
}

std::unique_ptr<AudioBackend> CreateNullAudioBackend() { return std::make_unique<NullAudioBackend>(); }

}  // namespace Engine
