/*
 * Turns the weapon's moments into a muzzle flash, pooled impact markers and sounds. Configure has
 * to come first, since the shot, empty-magazine and reload calls return at once while no settings
 * are held. The flash is a single object that PlayShot switches on and OnFrame hides when its
 * countdown runs out. Markers travel in a circle: PlayImpact takes one from the pool and hands it
 * a callback, and the marker calls that at the end of its life, which brings it back through
 * ReturnImpact.
 */
#include "Scripts/Weapons/WeaponFeedback.h"

#include "Engine/Core/Log.h"
#include "Engine/Math/Quat.h"
#include "Engine/Runtime/World.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"
#include "Scripts/Audio/AudioDirector.h"

namespace Harrowmark {

void WeaponFeedback::Configure(Engine::SceneObject* muzzle, Engine::AssetRef<WeaponSettings> weaponSettings,
                               Engine::SceneObject* defaultMuzzleFlashTemplate,
                               WeaponImpactEffect* defaultImpactEffectTemplate) {
  settings = std::move(weaponSettings);
  muzzleTransform = muzzle;
  if (!muzzleFlashTemplate) muzzleFlashTemplate = defaultMuzzleFlashTemplate;
  if (!impactEffectTemplate) impactEffectTemplate = defaultImpactEffectTemplate;
  // The lambda holds a bare this, so every marker has to drop its copy before this component goes;
  // OnDestroyed sees to that.
  if (!returnToPool) returnToPool = [this](WeaponImpactEffect& impact) { ReturnImpact(impact); };

  // An assigned source wins, then one already on this object; a new one is added as the last
  // resort.
  if (!audioSource) {
    Engine::AudioSource* own = GetComponent<Engine::AudioSource>();
    audioSource = own ? own : Object().AddComponent<Engine::AudioSource>();
  }
  if (Engine::AudioSource* source = audioSource.Get()) {
    source->SetPlayOnAwake(false);
    source->SetSpatialBlend(0.0f);
  }

  Engine::SceneObject* flashTemplate = muzzleFlashTemplate.Get();
  // A repeated call keeps the flash it already has, even if it names another muzzle. Without a
  // muzzle or a template there is no flash, and PlayShot just makes its sound.
  if (!muzzleFlash && flashTemplate && muzzle) {
    Engine::SceneObject& flash = GetScene().Instantiate(*flashTemplate, muzzle);
    flash.SetName(std::string(MuzzleFlashName));
    flash.SetLocalPosition(Engine::Vec3::Zero());
    flash.SetLocalRotation(Engine::Quat::Identity());
    flash.SetActive(false);
    muzzleFlash = &flash;
  }

  // Markers already created make a repeated call skip this block, so the prepared batch is not
  // doubled.
  if (impactEffectTemplate && settings && impactPool.CreatedCount() == 0) {
    PoolRoot();
    const int prepared = settings->preparedImpactEffects;
    // A negative count would wrap to a huge std::size_t, so it reserves 0 instead. The loop then
    // makes nothing, and markers are created on demand by GetImpact.
    impactPool.Reserve(static_cast<std::size_t>(prepared > 0 ? prepared : 0));
    for (int i = 0; i < prepared; ++i) CreateImpact();
  }
}

Engine::Vec3 WeaponFeedback::MuzzlePosition() const {
  const Engine::SceneObject* muzzle = muzzleTransform.Get();
  return muzzle ? muzzle->Position() : Object().Position();
}

// The result tells PlayMoment whether the event was handed to the director; false lets the
// fallback clip play, so a moment never sounds twice.
bool WeaponFeedback::PlayPositional(const SoundEvent* soundEvent, Engine::Vec3 position) {
  if (!soundEvent || !soundEvent->HasClip()) return false;
  AudioDirector::PlayPoint(GetWorld(), soundEvent, position);
  return true;
}

void WeaponFeedback::PlayFlat(const Engine::AssetRef<Engine::AudioClip>& clip, float volume) {
  Engine::AudioSource* source = audioSource.Get();
  if (clip && source) source->PlayOneShot(clip, volume);
}

void WeaponFeedback::PlayMoment(const SoundEvent* soundEvent, Engine::Vec3 position,
                                const Engine::AssetRef<Engine::AudioClip>& clip, float volume) {
  if (!PlayPositional(soundEvent, position)) PlayFlat(clip, volume);
}

void WeaponFeedback::PlayShot() {
  if (!settings) return;
  if (Engine::SceneObject* flash = muzzleFlash.Get()) {
    // A fresh roll each shot, so sustained fire flickers instead of showing one frozen flash.
    const float roll = GetWorld().GetRandom().Range(0.0f, 360.0f);
    // Turning about the local forward axis spins the flash without changing where it points.
    flash->SetLocalRotation(Engine::Quat::AngleAxis(roll, Engine::Vec3::Forward()));
    flash->SetActive(true);
    // Set, not added to, so a shot during a flash restarts it: with a duration of 0.05, a second
    // shot 0.03 after the first keeps the flash up until 0.08.
    muzzleFlashTimeRemaining = settings->muzzleFlashDuration;
  }
  const GameAudioSettings* audio = AudioDirector::Settings(GetWorld());
  // Audio settings may be absent; the null event then sends PlayMoment to the clip.
  PlayMoment(audio ? audio->shotFired.get() : nullptr, MuzzlePosition(), settings->firingSound, firingVolume);
}

void WeaponFeedback::PlayEmptyMagazine() {
  if (!settings) return;
  const GameAudioSettings* audio = AudioDirector::Settings(GetWorld());
  PlayMoment(audio ? audio->magazineEmpty.get() : nullptr, MuzzlePosition(), settings->emptyMagazineSound,
             feedbackVolume);
}

void WeaponFeedback::PlayReloadStarted() {
  if (!settings) return;
  const GameAudioSettings* audio = AudioDirector::Settings(GetWorld());
  PlayMoment(audio ? audio->reloadStarted.get() : nullptr, MuzzlePosition(), settings->reloadStartedSound,
             feedbackVolume);
}

void WeaponFeedback::PlayReloadCompleted() {
  if (!settings) return;
  const GameAudioSettings* audio = AudioDirector::Settings(GetWorld());
  PlayMoment(audio ? audio->reloadCompleted.get() : nullptr, MuzzlePosition(), settings->reloadCompletedSound,
             feedbackVolume);
}

// The marker and the surface sound come before the settings check, so they work without settings.
// A damageable target adds a second sound on top of the surface one.
void WeaponFeedback::PlayImpact(const WeaponHitInfo& hit) {
  if (WeaponImpactEffect* impact = GetImpact()) impact->Play(hit, returnToPool);
  const GameAudioSettings* audio = AudioDirector::Settings(GetWorld());
  // The surface sound has no fallback clip.
  if (audio) PlayPositional(audio->GetSurfaceImpact(hit.Collider()), hit.Point());
  if (!settings || !hit.HitDamageableTarget()) return;
  // A defeating hit plays the defeat sound in place of the hit sound, not along with it.
  if (hit.TargetWasDefeated())
    PlayMoment(audio ? audio->enemyDefeated.get() : nullptr, hit.Point(), settings->enemyDefeatedSound, feedbackVolume);
  else
    PlayMoment(audio ? audio->enemyHit.get() : nullptr, hit.Point(), settings->enemyHitSound, feedbackVolume);
}

void WeaponFeedback::OnFrame() {
  Engine::SceneObject* flash = muzzleFlash.Get();
  if (!flash || !flash->ActiveSelf()) return;
  // The countdown may pass zero: 0.02 left and a frame of 0.03 give -0.01, which hides the flash.
  // The next PlayShot overwrites the remainder.
  muzzleFlashTimeRemaining -= Time().DeltaTime();
  if (muzzleFlashTimeRemaining <= 0.0f) flash->SetActive(false);
}

// Made on first use, and made again if the earlier root has been destroyed, so callers can rely on
// the reference.
Engine::SceneObject& WeaponFeedback::PoolRoot() {
  if (Engine::SceneObject* root = effectPoolRoot.Get()) return *root;
  Engine::SceneObject& root = GetScene().CreateObject(std::string(ImpactPoolName), &Object());
  effectPoolRoot = &root;
  return root;
}

WeaponImpactEffect* WeaponFeedback::CreateImpact() {
  const WeaponImpactEffect* original = impactEffectTemplate.Get();
  if (!original) return nullptr;
  Engine::SceneObject& copy = GetScene().Instantiate(original->Object(), &PoolRoot());
  auto* impact = copy.GetComponent<WeaponImpactEffect>();
  if (!impact) {
    // A marker template whose effect cannot be copied would make a dead object per impact.
    Engine::Log::Error("The impact marker template lost its WeaponImpactEffect when copied; impacts show no marker.",
                       this);
    GetScene().Destroy(copy);
    // With the template cleared, later calls stop at the null check above, so a failed copy is
    // logged once and not at every impact or for the rest of the prepared batch.
    impactEffectTemplate.Reset();
    return nullptr;
  }
  impact->Object().SetName(std::string(ImpactName));
  impact->Object().SetActive(false);
  impactPool.Add(*impact);
  return impact;
}

WeaponImpactEffect* WeaponFeedback::GetImpact() {
  if (!impactEffectTemplate) return nullptr;
  // A marker destroyed from outside is skipped; the pool makes another when it runs dry.
  if (WeaponImpactEffect* idle = impactPool.Take()) return idle;
  // A new marker is filed in the pool first and then taken like any other, so the pool counts it
  // as in use while it shows.
  return CreateImpact() ? impactPool.Take() : nullptr;
}

// Reached from a marker's Finish. The marker is hidden and parked before the pool gets it back, so
// one taken again starts out inactive and under the root.
void WeaponFeedback::ReturnImpact(WeaponImpactEffect& impact) {
  impact.Object().SetActive(false);
  ParkUnderPoolRoot(impact);
  impactPool.Return(impact);
}

void WeaponFeedback::ParkUnderPoolRoot(WeaponImpactEffect& impact) {
  Engine::SceneObject& root = PoolRoot();
  // A marker already under the root skips the reparenting; one moved elsewhere, or left over from
  // an earlier root, is brought back.
  if (impact.Object().Parent() != &root) impact.Object().SetParent(&root, false);
}

void WeaponFeedback::ResetFeedback() {
  muzzleFlashTimeRemaining = 0.0f;
  if (Engine::SceneObject* flash = muzzleFlash.Get()) flash->SetActive(false);
  impactPool.ResetAll([this](WeaponImpactEffect& impact) {
    // Stopping drops the marker's callback without calling it, so a marker cut short here cannot
    // return itself to the pool a second time.
    impact.StopImmediately();
    ParkUnderPoolRoot(impact);
  });
}

void WeaponFeedback::OnDestroyed() {
  // Markers may outlive this component on their own objects; none may call back into it.
  for (const auto& held : impactPool.All())
    if (WeaponImpactEffect* impact = held.Get()) impact->StopImmediately();
}

void WeaponFeedback::DescribeFields(Engine::FieldVisitor& v) {
  using Engine::Field;
  Field(v, "muzzleFlashTemplate", muzzleFlashTemplate);
  Field(v, "impactEffectTemplate", impactEffectTemplate);
  Field(v, "audioSource", audioSource);
  Field(v, "firingVolume", firingVolume, Engine::Range(0, 1));
  Field(v, "feedbackVolume", feedbackVolume, Engine::Range(0, 1));
  Field(v, "settings", settings);
  Field(v, "muzzleTransform", muzzleTransform);
  // These three mirror running state, so they are exposed for reading, not editing.
  Engine::ReadOnly(v, "impactCount", impactPool.CreatedCount());
  Engine::ReadOnly(v, "availableImpacts", impactPool.IdleCount());
  Engine::ReadOnly(v, "muzzleFlashTimeRemaining", muzzleFlashTimeRemaining);
}

}  // namespace Harrowmark
