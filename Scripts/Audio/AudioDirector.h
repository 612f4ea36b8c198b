#pragma once
#include "Engine/Reflect/Fields.h"
#include "Engine/Scene/Component.h"
#include "Scripts/Data/GameAudioSettings.h"

namespace Harrowmark {

// Plays the game's sound events through a pool of voices; there is one, on the runtime object.
// For now it takes its settings and stands as the instance; the voices arrive with the audio.
class AudioDirector : public Engine::Component {
 public:
  ENGINE_COMPONENT(AudioDirector)

  static constexpr int StartingVoices = 12;
  static constexpr int MaximumVoices = 48;

  // Content
  Engine::AssetRef<GameAudioSettings> settings;

  // The live director, or null.
  static AudioDirector* Instance();
  // The instance's settings, or null without an instance.
  static Engine::AssetRef<GameAudioSettings> Settings();

  // Authored settings win; none is accepted and leaves the director silent.
  void ApplySettings(Engine::AssetRef<GameAudioSettings> audioSettings);

  void DescribeFields(Engine::FieldVisitor& v) override;

 protected:
  void OnCreate() override;
  void OnDestroyed() override;
};

}  // namespace Harrowmark
