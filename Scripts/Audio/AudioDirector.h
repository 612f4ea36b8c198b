#pragma once
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "Engine/Audio/AudioSource.h"
#include "Engine/Math/Vec3.h"
#include "Engine/Reflect/Fields.h"
#include "Engine/Scene/Component.h"
#include "Scripts/Data/GameAudioSettings.h"

namespace Engine {
class World;
}

namespace Harrowmark {

// Plays the game's sound events through a pool of reusable voices, so that no audio source is
// created per sound. One count of running copies per event caps overlaps at the event's
// maxConcurrent; the pool grows one voice per shortage up to MaximumVoices and then refuses a
// sound rather than cutting another off. Every refusal is silent. There is one director, on
// the game's runtime object; the weapon feedback reaches it through the static operations.
class AudioDirector : public Engine::Component {
 public:
  ENGINE_COMPONENT(AudioDirector)

  static constexpr int StartingVoices = 12;
  static constexpr int MaximumVoices = 48;
  static constexpr std::string_view VoiceRootName = "Voices";
  static constexpr std::string_view VoiceNameFormat = "Voice {0:00}";

  struct Voice {
    Engine::Ref<Engine::AudioSource> Source;
    const SoundEvent* Event = nullptr;
    Engine::Ref<Engine::SceneObject> Follow;
    bool FollowRequested = false;
    bool InUse = false;
    // Real seconds until the play-portion cut-off; -1 for none; 0 on a voice that never played.
    float SecondsRemaining = 0.0f;
    // Counts the sounds the voice has taken, so a handle can tell its own sound from a later one.
    std::uint32_t Generation = 0;
  };

  // Stops one sound later. It acts only on its own sound: once that sound has ended and its
  // voice plays another, IsPlaying is false and Stop does nothing. A default handle is none.
  class Handle {
   public:
    Handle() = default;
    explicit operator bool() const { return voice >= 0; }
    bool IsPlaying() const;
    void Stop();

   private:
    friend class AudioDirector;
    Handle(AudioDirector& owner, int voiceIndex, std::uint32_t generation);
    const Voice* OwnVoice() const;
    Engine::Ref<AudioDirector> director;
    int voice = -1;
    std::uint32_t generation = 0;
  };

  // Content
  Engine::AssetRef<GameAudioSettings> settings;

  // The live director of `world` (the caller's: GetWorld()), or null. It holds the world's
  // director slot, so worlds side by side, even on one thread, each have their own.
  static AudioDirector* Instance(const Engine::World& world);
  // The instance's settings, or null without an instance or without settings.
  static const GameAudioSettings* Settings(const Engine::World& world);
  // The static forms do nothing (or return none) without an instance.
  static void PlayPoint(const Engine::World& world, const SoundEvent* soundEvent, Engine::Vec3 position);
  static Handle PlayFollowing(const Engine::World& world, const SoundEvent* soundEvent, Engine::SceneObject* target);
  static void PlayInterface(const Engine::World& world, const SoundEvent* soundEvent);
  // The event in one slot of the instance's settings, or null; for the callers that play a
  // slot by name, so that an empty slot, or no director, stays silent.
  static const SoundEvent* Slot(const Engine::World& world, Engine::AssetRef<SoundEvent> GameAudioSettings::*slot);
  static void PlaySlotAt(const Engine::World& world, Engine::AssetRef<SoundEvent> GameAudioSettings::*slot,
                         Engine::Vec3 position) {
    PlayPoint(world, Slot(world, slot), position);
  }
  static void PlaySlotFlat(const Engine::World& world, Engine::AssetRef<SoundEvent> GameAudioSettings::*slot) {
    PlayInterface(world, Slot(world, slot));
  }

  // Authored settings win; none is accepted and leaves every slot silent.
  void ApplySettings(Engine::AssetRef<GameAudioSettings> audioSettings);
  void PlayAtPoint(const SoundEvent* soundEvent, Engine::Vec3 position);
  // Plays at the target and follows it; the sound ends when the target is destroyed.
  Handle PlayAttached(const SoundEvent* soundEvent, Engine::SceneObject* target);
  // Flat, whatever the event's `positional` says.
  void PlayUserInterface(const SoundEvent* soundEvent);
  void StopAll();

  // Running copies of an event.
  int CountFor(const SoundEvent* soundEvent) const;
  std::span<const Voice> Voices() const { return voices; }

  void DescribeFields(Engine::FieldVisitor& v) override;

 protected:
  void OnCreate() override;
  void OnAfterFrame() override;
  void OnDestroyed() override;

 private:
  Voice* CreateVoice();
  Voice* TakeVoice();
  Voice* Play(const SoundEvent* soundEvent, Engine::Vec3 position, Engine::SceneObject* follow, bool flat);
  void Release(Voice& voice);
  int& CountSlot(const SoundEvent* soundEvent);
  int IndexOf(const Voice& voice) const { return static_cast<int>(&voice - voices.data()); }

  std::vector<Voice> voices;
  // By the event's identity; few events ever play, so a short list beats a map.
  std::vector<std::pair<const SoundEvent*, int>> activeCounts;
  Engine::Ref<Engine::SceneObject> voiceRoot;
  bool standing = false;  // this is the instance and has its voices
};

}  // namespace Harrowmark
