#include "Scripts/Core/GameBootstrap.h"

#include <string>
#include <vector>

#include "Engine/Core/Log.h"
#include "Engine/Core/Time.h"
#include "Engine/Platform/Device.h"
#include "Engine/Render/Camera.h"
#include "Engine/Runtime/World.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/UI/EventDispatcher.h"
#include "Scripts/Audio/AudioDirector.h"
#include "Scripts/Core/GameManager.h"
#include "Scripts/Core/GamePreferences.h"
#include "Scripts/Data/GameAudioSettings.h"
#include "Scripts/Data/GameBalanceSettings.h"
#include "Scripts/Data/WeaponSettings.h"
#include "Scripts/Enemies/EnemySpawnZone.h"
#include "Scripts/Enemies/TargetDummy.h"
#include "Scripts/Feedback/CameraShake.h"
#include "Scripts/GameTypes.h"
#include "Scripts/Player/PlayerBase.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/Weapons/WeaponController.h"
#include "Scripts/Weapons/WeaponImpactEffect.h"

namespace Harrowmark {

namespace {

using Bootstrap = GameBootstrap;

// The twelve resources, in the order they are loaded.
struct EditableAssets {
  Engine::AssetRef<GameBalanceSettings> balance;
  Engine::AssetRef<WeaponSettings> weapon;
  Engine::SceneObject* enemyUnit = nullptr;
  Engine::SceneObject* playerProjectile = nullptr;
  Engine::SceneObject* enemyProjectile = nullptr;
  Engine::SceneObject* heavyImpact = nullptr;
  Engine::SceneObject* practiceTarget = nullptr;
  Engine::SceneObject* spawnLocations = nullptr;
  Engine::SceneObject* muzzleFlash = nullptr;
  WeaponImpactEffect* bulletImpact = nullptr;
  GameUI* gameInterface = nullptr;
  Engine::AssetRef<GameAudioSettings> audio;  // optional

  bool RequiredPresent() const {
    return balance && weapon && enemyUnit && playerProjectile && enemyProjectile && heavyImpact && practiceTarget &&
           spawnLocations && muzzleFlash && bulletImpact && gameInterface;
  }
};

EditableAssets LoadEditableAssets(Engine::Resources& resources) {
  EditableAssets a;
  a.balance = resources.Load<GameBalanceSettings>(Bootstrap::GameBalanceSettingsPath);
  a.weapon = resources.Load<WeaponSettings>(Bootstrap::WeaponSettingsPath);
  a.enemyUnit = resources.LoadTemplate(Bootstrap::EnemyUnitPath);
  a.playerProjectile = resources.LoadTemplate(Bootstrap::PlayerProjectilePath);
  a.enemyProjectile = resources.LoadTemplate(Bootstrap::EnemyProjectilePath);
  a.heavyImpact = resources.LoadTemplate(Bootstrap::HeavyImpactPath);
  a.practiceTarget = resources.LoadTemplate(Bootstrap::PracticeTargetPath);
  a.spawnLocations = resources.LoadTemplate(Bootstrap::EnemySpawnLocationsPath);
  a.muzzleFlash = resources.LoadTemplate(Bootstrap::MuzzleFlashPath);
  a.bulletImpact = resources.LoadTemplate<WeaponImpactEffect>(Bootstrap::BulletImpactPath);
  a.gameInterface = resources.LoadTemplate<GameUI>(Bootstrap::GameInterfacePath);
  a.audio = resources.Load<GameAudioSettings>(Bootstrap::GameAudioSettingsPath);
  return a;
}

Engine::SceneObject* FindBaseObject(Engine::Scene& scene) {
  if (Engine::SceneObject* base = scene.Find(Bootstrap::PlayerBaseName)) return base;
  return scene.Find(Bootstrap::LegacyPlayerBaseName);
}

// Routes are the zones of the placed copy and its active descendants, in hierarchy order.
std::vector<EnemySpawnZone*> PlaceSpawnLocations(Engine::Scene& scene, const Engine::SceneObject& original,
                                                 const Engine::SceneObject& base) {
  Engine::SceneObject& instance = scene.Instantiate(original, base.Position(), base.Rotation());
  instance.SetName(std::string(Bootstrap::SpawnLocationsName));
  std::vector<EnemySpawnZone*> zones;
  instance.GetComponentsInChildren(zones, false);
  return zones;
}

// Without a main camera there is no shake for the rest of the run.
CameraShake* PrepareCameraShake() {
  Engine::Camera* camera = Engine::Camera::Main();
  if (!camera) return nullptr;
  if (CameraShake* shake = camera->GetComponent<CameraShake>()) return shake;
  return camera->Object().AddComponent<CameraShake>();
}

// Dummies are for trying the weapon in the scene; they take no part in a played battle.
void DeactivateTargetDummies(Engine::Scene& scene) {
  std::vector<TargetDummy*> dummies;
  scene.FindComponents(dummies);
  for (TargetDummy* dummy : dummies) dummy->Object().SetActive(false);
}

}  // namespace

void GameBootstrap::BuildGameFromEditableAssets() {
  Engine::World& world = Engine::World::Current();
  Engine::Scene& scene = world.GetScene();
  if (scene.Name() != PrototypeSceneName) return;
  if (scene.Find(RuntimeObjectName, true)) return;

  Engine::SceneObject* base = FindBaseObject(scene);
  if (!base) {
    Engine::Log::Error(MissingBaseMessage);
    return;
  }
  base->SetName(std::string(PlayerBaseName));
  auto* weapon = base->GetComponent<WeaponController>();
  if (!weapon) {
    Engine::Log::Error(MissingWeaponMessage, base);
    return;
  }
  auto* baseHealth = base->GetComponent<PlayerBase>();
  if (!baseHealth) baseHealth = base->AddComponent<PlayerBase>();

  // Everything is loaded before anything is tested, so one message covers every gap.
  EditableAssets assets = LoadEditableAssets(world.GetResources());
  if (!assets.RequiredPresent()) {
    Engine::Log::Error(MissingAssetsMessage);
    return;
  }

  weapon->Configure(assets.weapon, assets.playerProjectile, assets.muzzleFlash, assets.bulletImpact);
  std::vector<EnemySpawnZone*> zones = PlaceSpawnLocations(scene, *assets.spawnLocations, *base);
  GameUI* gameInterface = scene.Instantiate(*assets.gameInterface);
  gameInterface->Object().SetName(std::string(GameInterfaceName));
  EnsureEventSystemExists();
  world.SetListenerVolume(GamePreferences::SoundVolume());
  CameraShake* shake = PrepareCameraShake();
  DeactivateTargetDummies(scene);

  Engine::SceneObject& runtime = scene.CreateObject(std::string(RuntimeObjectName));
  runtime.AddComponent<AudioDirector>()->ApplySettings(assets.audio);
  runtime.AddComponent<GameManager>()->Configure(base, baseHealth, weapon, assets.balance, assets.enemyUnit,
                                                 assets.enemyProjectile, assets.heavyImpact, assets.practiceTarget,
                                                 zones, gameInterface, shake);

  Engine::Time::SetTargetFrameRate(TargetFrameRate);
  world.GetDevice().SetSleepTimeout(Engine::SleepTimeout::NeverSleep);
}

void GameBootstrap::EnsureEventSystemExists() {
  Engine::Scene& scene = Engine::World::Current().GetScene();
  if (scene.FindComponent<Engine::EventDispatcher>()) return;
  Engine::SceneObject& eventSystem = scene.CreateObject(std::string(EventSystemName));
  eventSystem.AddComponent<Engine::EventDispatcher>();
  eventSystem.AddComponent<Engine::TouchInputModule>();
  eventSystem.MarkSurviveSceneLoad();
}

void InstallGame(Engine::World& world) {
  RegisterGameTypes();
  world.AddStartupHook(&GameBootstrap::BuildGameFromEditableAssets);
}

}  // namespace Harrowmark
