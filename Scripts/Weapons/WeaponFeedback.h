#pragma once
#include <cstddef>
#include <string_view>
#include <vector>

#include "Engine/Audio/AudioSource.h"
#include "Engine/Core/Ref.h"
#include "Engine/Math/Vec3.h"
#include "Engine/Reflect/Fields.h"
#include "Engine/Scene/Component.h"
#include "Scripts/Core/IdlePool.h"
#include "Scripts/Data/WeaponSettings.h"
#include "Scripts/Weapons/WeaponHitInfo.h"
#include "Scripts/Weapons/WeaponImpactEffect.h"

namespace Harrowmark {

class SoundEvent;

// The weapon's look and sound: a muzzle flash at every shot, a coloured marker at every
// impact, and the sounds of shots, impacts, the empty magazine and reloading. Sounds go to the
// audio director as sound events placed in the world; only a moment without a playable event
// falls back to the weapon settings' clip, played flat on the feedback's own audio source.
// The weapon controller configures it once and calls it at each moment.
class WeaponFeedback : public Engine::Component {
 public:
  ENGINE_COMPONENT(WeaponFeedback)

  static constexpr std::string_view MuzzleFlashName = "Muzzle Flash";
  static constexpr std::string_view ImpactPoolName = "Impact Effect Pool";
  static constexpr std::string_view ImpactName = "Bullet Impact";

  Engine::Ref<Engine::SceneObject> muzzleFlashTemplate;
  Engine::Ref<WeaponImpactEffect> impactEffectTemplate;
  // Audio
  Engine::Ref<Engine::AudioSource> audioSource;
  float firingVolume = 0.65f;
  float feedbackVolume = 0.8f;

  // Authored templates and source win; the defaults fill only what is empty. Makes the muzzle
  // flash and the prepared markers once.
  void Configure(Engine::SceneObject* muzzle, Engine::AssetRef<WeaponSettings> weaponSettings,
                 Engine::SceneObject* defaultMuzzleFlashTemplate, WeaponImpactEffect* defaultImpactEffectTemplate);

  void PlayShot();
  void PlayImpact(const WeaponHitInfo& hit);
  void PlayEmptyMagazine();
  void PlayReloadStarted();
  void PlayReloadCompleted();
  // Hides the flash and every marker at once; all markers are idle again, in creation order.
  void ResetFeedback();

  std::size_t ImpactCount() const { return impactPool.CreatedCount(); }
  std::size_t AvailableImpactCount() const { return impactPool.IdleCount(); }
  Engine::SceneObject* MuzzleFlash() const { return muzzleFlash.Get(); }
  Engine::SceneObject* ImpactPoolRoot() const { return effectPoolRoot.Get(); }

  void DescribeFields(Engine::FieldVisitor& v) override;

 protected:
  void OnFrame() override;
  void OnDestroyed() override;

 private:
  Engine::Vec3 MuzzlePosition() const;
  bool PlayPositional(const SoundEvent* soundEvent, Engine::Vec3 position);
  void PlayFlat(const Engine::AssetRef<Engine::AudioClip>& clip, float volume);
  // The event if it can play, else the fallback clip, flat.
  void PlayMoment(const SoundEvent* soundEvent, Engine::Vec3 position, const Engine::AssetRef<Engine::AudioClip>& clip,
                  float volume);

  WeaponImpactEffect* CreateImpact();
  WeaponImpactEffect* GetImpact();
  void ReturnImpact(WeaponImpactEffect& impact);
  void ParkUnderPoolRoot(WeaponImpactEffect& impact);
  Engine::SceneObject& PoolRoot();

  // Grows only when every marker is showing.
  IdlePool<WeaponImpactEffect> impactPool;
  Engine::AssetRef<WeaponSettings> settings;
  Engine::Ref<Engine::SceneObject> effectPoolRoot;
  Engine::Ref<Engine::SceneObject> muzzleTransform;
  Engine::Ref<Engine::SceneObject> muzzleFlash;
  float muzzleFlashTimeRemaining = 0.0f;
  // Made once, so that handing a marker its callback copies a small function without allocating.
  WeaponImpactEffect::FinishedCallback returnToPool;
};

}  // namespace Harrowmark
