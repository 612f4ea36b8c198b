#include "Scripts/Weapons/WeaponFeedback.h"

#include "Engine/Scene/SceneObject.h"

namespace Harrowmark {

void WeaponFeedback::Configure(Engine::SceneObject* muzzle, Engine::AssetRef<WeaponSettings> weaponSettings,
                               Engine::SceneObject* defaultMuzzleFlashTemplate,
                               WeaponImpactEffect* defaultImpactEffectTemplate) {
  settings = std::move(weaponSettings);
  muzzleTransform = muzzle;
  if (!muzzleFlashTemplate) muzzleFlashTemplate = defaultMuzzleFlashTemplate;
  if (!impactEffectTemplate) impactEffectTemplate = defaultImpactEffectTemplate;
}

void WeaponFeedback::DescribeFields(Engine::FieldVisitor& v) {
  using Engine::Field;
  Field(v, "muzzleFlashTemplate", muzzleFlashTemplate);
  Field(v, "impactEffectTemplate", impactEffectTemplate);
  Field(v, "firingVolume", firingVolume, Engine::Range(0, 1));
  Field(v, "feedbackVolume", feedbackVolume, Engine::Range(0, 1));
  Field(v, "settings", settings);
  Field(v, "muzzleTransform", muzzleTransform);
}

}  // namespace Harrowmark
