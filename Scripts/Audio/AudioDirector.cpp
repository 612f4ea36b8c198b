/*
 * Plays sound events through a pool of reusable audio sources that grows up to a limit. The static
 * functions look up the world's director and do nothing, or return an empty result, when there is
 * none. Sounds start in Play, which picks a clip, takes a voice, configures it and starts it.
 * OnAfterFrame moves following voices and hands finished ones to Release, which also lowers the
 * per-event count that Play checks. Handles name a voice by index and generation, so they go stale
 * once the voice is reused.
 */
#include "Scripts/Audio/AudioDirector.h"

#include "Engine/Core/Format.h"
#include "Engine/Runtime/World.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"

namespace Harrowmark {

namespace {

// Enough for every sound slot of the game; the list only grows past it for authored extras.
constexpr std::size_t ReservedEvents = 32;

}  // namespace

AudioDirector* AudioDirector::Instance(const Engine::World& world) {
  return world.GetRegistries().services.Get<AudioDirector>();
}

const GameAudioSettings* AudioDirector::Settings(const Engine::World& world) {
  AudioDirector* director = Instance(world);
  return director ? director->settings.get() : nullptr;
}

void AudioDirector::PlayPoint(const Engine::World& world, const SoundEvent* soundEvent, Engine::Vec3 position) {
  if (AudioDirector* director = Instance(world)) director->PlayAtPoint(soundEvent, position);
}

AudioDirector::Handle AudioDirector::PlayFollowing(const Engine::World& world, const SoundEvent* soundEvent,
                                                   Engine::SceneObject* target) {
  AudioDirector* director = Instance(world);
  return director ? director->PlayAttached(soundEvent, target) : Handle();
}

void AudioDirector::PlayInterface(const Engine::World& world, const SoundEvent* soundEvent) {
  if (AudioDirector* director = Instance(world)) director->PlayUserInterface(soundEvent);
}

// The member pointer lets a caller name one field of the settings. The result is null without a
// director, without settings or with an empty slot.
const SoundEvent* AudioDirector::Slot(const Engine::World& world, Engine::AssetRef<SoundEvent> GameAudioSettings::*slot) {
  const GameAudioSettings* audio = Settings(world);
  return audio ? (audio->*slot).get() : nullptr;
}

void AudioDirector::OnCreate() {
  // The world's first director stays in charge; a later one in the same world removes its
  // own object (a scene that brings its own director along meets the surviving one).
  if (!GetWorld().GetRegistries().services.Claim(*this)) {
    GetScene().Destroy(Object());
    return;
  }
  // Only the director that won the claim gets here, and Play checks this flag before using any
  // voice.
  standing = true;
  // CreateVoice stops at this limit, so the list is never reallocated and the Voice pointers
  // passed between methods stay valid.
  voices.reserve(MaximumVoices);
  activeCounts.reserve(ReservedEvents);
  voiceRoot = &GetScene().CreateObject(std::string(VoiceRootName), &Object());
  for (int i = 0; i < StartingVoices; ++i) CreateVoice();
}

void AudioDirector::OnDestroyed() {
  if (Engine::World* world = WorldOrNull()) world->GetRegistries().services.Release(*this);
}

void AudioDirector::ApplySettings(Engine::AssetRef<GameAudioSettings> audioSettings) {
  // The first settings win; later ones are ignored.
  if (!settings) settings = std::move(audioSettings);
}

AudioDirector::Voice* AudioDirector::CreateVoice() {
  Engine::SceneObject* root = voiceRoot.Get();
  // Null tells the caller that the pool is full or its root is gone. No playing voice is taken
  // over to make room.
  if (!root || static_cast<int>(voices.size()) >= MaximumVoices) return nullptr;
  Engine::SceneObject& object =
      GetScene().CreateObject(Engine::Format(VoiceNameFormat, static_cast<int>(voices.size())), root);
  auto* source = object.AddComponent<Engine::AudioSource>();
  // Play starts the source itself, once it is configured.
  source->SetPlayOnAwake(false);
  Voice& voice = voices.emplace_back();
  voice.Source = source;
  return &voice;
}

// Reuses the first idle voice, so the pool grows only when all are busy.
AudioDirector::Voice* AudioDirector::TakeVoice() {
  for (Voice& voice : voices)
    if (!voice.InUse) return &voice;
  return CreateVoice();
}

// Adds a zero entry for an event not seen before. Adding may move the list, so use the returned
// reference before the next call.
int& AudioDirector::CountSlot(const SoundEvent* soundEvent) {
  for (auto& entry : activeCounts)
    if (entry.first == soundEvent) return entry.second;
  return activeCounts.emplace_back(soundEvent, 0).second;
}

// Unlike CountSlot this adds no entry, so merely asking about an event leaves the list alone.
int AudioDirector::CountFor(const SoundEvent* soundEvent) const {
  for (const auto& entry : activeCounts)
    if (entry.first == soundEvent) return entry.second;
  return 0;
}

AudioDirector::Voice* AudioDirector::Play(const SoundEvent* soundEvent, Engine::Vec3 position,
                                          Engine::SceneObject* follow, bool flat) {
  if (!soundEvent || !standing) return nullptr;
  Engine::Random& random = GetWorld().GetRandom();
  Engine::AssetRef<Engine::AudioClip> clip = soundEvent->PickClip(random);
  if (!clip) return nullptr;
  // Checked before a voice is taken, so a refused sound cannot grow the pool. With a limit of 2
  // and two playing, the third request is dropped.
  if (CountFor(soundEvent) >= soundEvent->maxConcurrent) return nullptr;
  Voice* voice = TakeVoice();
  if (!voice) return nullptr;
  Engine::AudioSource* source = voice->Source.Get();
  if (!source) return nullptr;

  source->SetClip(clip);
  source->SetVolume(soundEvent->PickVolume(random));
  source->SetPitch(soundEvent->PickPitch(random));
  source->SetLoop(soundEvent->loop);
  // An interface sound is flat before it starts, so not even its first moment is placed.
  source->SetSpatialBlend(soundEvent->positional && !flat ? 1.0f : 0.0f);
  source->SetMinDistance(soundEvent->minDistance);
  source->SetMaxDistance(soundEvent->maxDistance);
  source->SetRolloff(static_cast<Engine::AudioRolloff>(soundEvent->rolloff));
  source->SetMixerGroup(soundEvent->mixerGroup);
  source->Object().SetPosition(position);

  voice->Event = soundEvent;
  voice->Follow = follow;
  // `Follow` reads as null both when no target was given and when the target has gone; this flag
  // tells the two apart.
  voice->FollowRequested = follow != nullptr;
  voice->InUse = true;
  // Handles to the voice's previous sound stop matching from here on.
  ++voice->Generation;
  // A negative time means no timed cut, as OnAfterFrame counts down only positive values. The
  // pitch must already be set on the source, because it is read back here.
  voice->SecondsRemaining = soundEvent->loop ? -1.0f : soundEvent->GetPlaySeconds(clip.get(), source->Pitch());
  ++CountSlot(soundEvent);
  source->Play();
  return voice;
}

void AudioDirector::PlayAtPoint(const SoundEvent* soundEvent, Engine::Vec3 position) {
  Play(soundEvent, position, nullptr, false);
}

AudioDirector::Handle AudioDirector::PlayAttached(const SoundEvent* soundEvent, Engine::SceneObject* target) {
  // Without a target nothing plays, rather than playing at some default position.
  if (!target) return Handle();
  Voice* voice = Play(soundEvent, target->Position(), target, false);
  return voice ? Handle(*this, IndexOf(*voice), voice->Generation) : Handle();
}

void AudioDirector::PlayUserInterface(const SoundEvent* soundEvent) {
  Play(soundEvent, Engine::Vec3::Zero(), nullptr, true);
}

// Returns a voice to the pool. An idle voice is left alone, so a repeated call cannot lower the
// count twice.
void AudioDirector::Release(Voice& voice) {
  if (!voice.InUse) return;
  if (voice.Event) {
    int& count = CountSlot(voice.Event);
    count = count > 0 ? count - 1 : 0;
  }
  if (Engine::AudioSource* source = voice.Source.Get()) {
    source->Stop();
    source->SetClip(nullptr);
    source->SetLoop(false);
  }
  voice.Event = nullptr;
  voice.Follow.Reset();
  voice.FollowRequested = false;
  // The generation is not touched here, so a handle to this sound still finds the voice and learns
  // from this flag that it has ended.
  voice.InUse = false;
  voice.SecondsRemaining = -1.0f;
}

void AudioDirector::StopAll() {
  for (Voice& voice : voices) Release(voice);
  // Cleared last, because Release looks up each voice's count in this list.
  activeCounts.clear();
}

// After every frame update: follow moving objects, cut sounds at their play portion on real
// time (so cut-offs happen while the game is paused too) and free voices whose sound ended.
void AudioDirector::OnAfterFrame() {
  const float realDelta = Time().RealDeltaTime();
  for (Voice& voice : voices) {
    if (!voice.InUse) continue;
    Engine::SceneObject* followed = voice.Follow.Get();
    // The target was destroyed, so its sound ends with it.
    if (voice.FollowRequested && !followed) {
      Release(voice);
      continue;
    }
    Engine::AudioSource* source = voice.Source.Get();
    if (followed && source) source->Object().SetPosition(followed->Position());
    // With 0.05 seconds left and frames of 0.02, the voice is released on the third frame.
    if (voice.SecondsRemaining > 0.0f) {
      voice.SecondsRemaining -= realDelta;
      if (voice.SecondsRemaining <= 0.0f) {
        Release(voice);
        continue;
      }
    }
    // A looping voice is not freed for being silent; it lasts until it is stopped, or its target
    // or source is gone.
    if (!source || (!source->Loop() && !source->IsPlaying())) Release(voice);
  }
}

AudioDirector::Handle::Handle(AudioDirector& owner, int voiceIndex, std::uint32_t voiceGeneration)
    : director(&owner), voice(voiceIndex), generation(voiceGeneration) {}

// Finds the voice only while it still carries this handle's sound. A handle of generation 3 gets
// null once the voice has been reused as generation 4.
const AudioDirector::Voice* AudioDirector::Handle::OwnVoice() const {
  const AudioDirector* owner = director.Get();
  if (!owner || voice < 0 || voice >= static_cast<int>(owner->voices.size())) return nullptr;
  const Voice& held = owner->voices[static_cast<std::size_t>(voice)];
  return held.Generation == generation ? &held : nullptr;
}

bool AudioDirector::Handle::IsPlaying() const {
  const Voice* held = OwnVoice();
  return held && held->InUse;
}

void AudioDirector::Handle::Stop() {
  // OwnVoice gives a const pointer, so the voice is fetched again through the director. Release
  // ignores it if the sound has already ended.
  if (OwnVoice()) director->Release(director->voices[static_cast<std::size_t>(voice)]);
}

void AudioDirector::DescribeFields(Engine::FieldVisitor& v) {
  Engine::Field(v, "settings", settings);
  Engine::ReadOnly(v, "voiceCount", voices.size());
  int busy = 0;
  for (const Voice& voice : voices) busy += voice.InUse ? 1 : 0;
  Engine::ReadOnly(v, "voicesInUse", busy);
}

}  // namespace Harrowmark
