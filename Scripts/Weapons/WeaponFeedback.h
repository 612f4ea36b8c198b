#pragma once
#include "Engine/Reflect/Fields.h"
#include "Engine/Scene/Component.h"
#include "Scripts/Data/WeaponSettings.h"
#include "Scripts/Weapons/WeaponImpactEffect.h"

namespace Harrowmark {

// The weapon's look and sound: muzzle flash, impact markers, shot and reload sounds. For now it
// only takes its set-up from the weapon; the effects and sounds arrive with the weapon feedback.
class WeaponFeedback : public Engine::Component {
 public:
  ENGINE_COMPONENT(WeaponFeedback)

  Engine::Ref<Engine::SceneObject> muzzleFlashTemplate;
  Engine::Ref<WeaponImpactEffect> impactEffectTemplate;
  // Audio
  float firingVolume = 0.65f;
  float feedbackVolume = 0.8f;

  // Authored templates win; the defaults fill only what is empty.
  void Configure(Engine::SceneObject* muzzle, Engine::AssetRef<WeaponSettings> weaponSettings,
                 Engine::SceneObject* defaultMuzzleFlashTemplate, WeaponImpactEffect* defaultImpactEffectTemplate);

  void DescribeFields(Engine::FieldVisitor& v) override;

 private:
  Engine::AssetRef<WeaponSettings> settings;
  Engine::Ref<Engine::SceneObject> muzzleTransform;
};

}  // namespace Harrowmark
