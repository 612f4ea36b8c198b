/*
 * Turns the loaded scene into a playable game. InstallGame registers a start-up hook that runs
 * BuildGameFromEditableAssets, which checks the scene and its base, loads every row of the
 * resource table, and only then places objects and hands them to each other. The runtime object
 * comes near the end and carries the AudioDirector and the GameManager; its name in the scene also
 * marks the game as assembled. Each refusal happens before the first template is instantiated.
 */
#include "Scripts/Core/GameBootstrap.h"

#include <array>
#include <string>
#include <vector>

#include "Engine/Core/Log.h"
#include "Engine/Core/Time.h"
#include "Engine/Platform/Device.h"
#include "Engine/Render/Camera.h"
#include "Engine/Resources/Resources.h"
#include "Engine/Runtime/World.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/UI/EventDispatcher.h"
#include "Engine/UI/TouchInputModule.h"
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
#include "Scripts/Input/DragAimInput.h"
#include "Scripts/Input/TapFireInput.h"
#include "Scripts/Player/TurretAimController.h"
#include "Scripts/Player/PlayerBase.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/Weapons/WeaponController.h"
#include "Scripts/Weapons/WeaponImpactEffect.h"

namespace Harrowmark {

namespace {

using Bootstrap = GameBootstrap;

using Kind = GameBootstrap::ResourceKind;

// EditableAssets pairs its loaded results with these rows by index, so both must keep the same
// order and length. A Settings row of a new type also needs a branch in LoadSettings; without one
// it reads as not present and, if required, stops the assembly.
constexpr std::array<GameBootstrap::EditableResource, 12> ResourceTable{{
    {Bootstrap::GameBalanceSettingsPath, Kind::Settings, true, GameBalanceSettings::StaticTypeName},
    {Bootstrap::WeaponSettingsPath, Kind::Settings, true, WeaponSettings::StaticTypeName},
    {Bootstrap::EnemyUnitPath, Kind::Template, true, {}},
    {Bootstrap::PlayerProjectilePath, Kind::Template, true, {}},
    {Bootstrap::EnemyProjectilePath, Kind::Template, true, {}},
    {Bootstrap::HeavyImpactPath, Kind::Template, true, {}},
    {Bootstrap::PracticeTargetPath, Kind::Template, true, {}},
    {Bootstrap::EnemySpawnLocationsPath, Kind::Template, true, {}},
    {Bootstrap::MuzzleFlashPath, Kind::Template, true, {}},
    {Bootstrap::BulletImpactPath, Kind::TemplateThroughComponent, true, WeaponImpactEffect::StaticTypeName},
    {Bootstrap::GameInterfacePath, Kind::TemplateThroughComponent, true, GameUI::StaticTypeName},
    {Bootstrap::GameAudioSettingsPath, Kind::Settings, false, GameAudioSettings::StaticTypeName},
}};

// Load needs its type at compile time, so the row's type name is matched against the known ones
// here. An unknown name gives null.
std::shared_ptr<const Engine::Asset> LoadSettings(Engine::Resources& resources, const Bootstrap::EditableResource& r) {
  if (r.typeName == GameBalanceSettings::StaticTypeName) return resources.Load<GameBalanceSettings>(r.path);
  if (r.typeName == WeaponSettings::StaticTypeName) return resources.Load<WeaponSettings>(r.path);
  if (r.typeName == GameAudioSettings::StaticTypeName) return resources.Load<GameAudioSettings>(r.path);
  return nullptr;
}

// Looks at the root's own components only; one on a child does not count. The pointer is borrowed
// from the root.
Engine::Component* RootComponentNamed(const Engine::SceneObject& root, std::string_view typeName) {
  for (const auto& component : root.Components())
    if (component->TypeName() == typeName) return component.get();
  return nullptr;
}

// Every resource of the table, loaded in its order, so one test afterwards covers every gap.
struct EditableAssets {
  std::vector<Bootstrap::LoadedResource> loaded;

  // A missing optional row passes, which lets the game start without audio settings.
  bool RequiredPresent() const {
    for (std::size_t i = 0; i < loaded.size(); ++i)
      if (ResourceTable[i].required && !loaded[i].present) return false;
    return true;
  }
  // A path outside the table gives the shared empty record, so the getters below return null for
  // it instead of failing.
  const Bootstrap::LoadedResource& Get(std::string_view path) const {
    for (std::size_t i = 0; i < loaded.size(); ++i)
      if (ResourceTable[i].path == path) return loaded[i];
    static const Bootstrap::LoadedResource none;
    return none;
  }
  template <class T>
  Engine::AssetRef<T> Settings(std::string_view path) const {
    // The cast shares ownership with the loaded record and gives null both for an absent record
    // and for one of another type.
    return std::dynamic_pointer_cast<const T>(Get(path).settings);
  }
  Engine::SceneObject* Template(std::string_view path) const { return Get(path).root; }
  template <class T>
  T* TemplateComponent(std::string_view path) const {
    return dynamic_cast<T*>(Get(path).component);
  }
};

EditableAssets LoadEditableAssets(Engine::Resources& resources) {
  EditableAssets a;
  for (const auto& resource : ResourceTable) a.loaded.push_back(Bootstrap::LoadEditableResource(resources, resource));
  return a;
}

// The current name wins when both exist. The caller then renames what it got, so later lookups
// need only the current name.
Engine::SceneObject* FindBaseObject(Engine::Scene& scene) {
  if (Engine::SceneObject* base = scene.Find(Bootstrap::PlayerBaseName)) return base;
  return scene.Find(Bootstrap::LegacyPlayerBaseName);
}

// Routes are the zones of the placed copy and its active descendants, in hierarchy order.
std::vector<EnemySpawnZone*> PlaceSpawnLocations(Engine::Scene& scene, const Engine::SceneObject& original,
                                                 const Engine::SceneObject& base) {
  // The zones are gathered from this copy, not from the template, so the GameManager receives
  // objects that live in the scene.
  Engine::SceneObject& instance = scene.Instantiate(original, base.Position(), base.Rotation());
  instance.SetName(std::string(Bootstrap::SpawnLocationsName));
  std::vector<EnemySpawnZone*> zones;
  instance.GetComponentsInChildren(zones, false);
  return zones;
}

// Without a main camera there is no shake for the rest of the run.
CameraShake* PrepareCameraShake(const Engine::Scene& scene) {
  Engine::Camera* camera = Engine::Camera::Main(scene);
  if (!camera) return nullptr;
  // A shake already on the camera is reused, which keeps its authored values and avoids a second
  // one.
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

namespace {
// The game wires and asks for one of each of these; a second (a turret copied in the scene)
// would act on its own, unseen by the game, so it is named.
template <class T>
void WarnUnlessSingle(Engine::Scene& scene) {
  std::vector<T*> found;
  scene.FindComponents(found, /*includeInactive=*/true);
  if (found.size() <= 1) return;
  std::string where;
  for (T* component : found) where += (where.empty() ? "" : ", ") + component->Object().Path();
  // At least two were found by now, so front() has an element to name the type.
  Engine::Log::Warning("The scene has " + std::to_string(found.size()) + " " + std::string(found.front()->TypeName()) +
                       " components (" + where + "); the game expects one and uses the first");
}

void WarnAboutSecondInstances(Engine::Scene& scene) {
  WarnUnlessSingle<PlayerBase>(scene);
  WarnUnlessSingle<WeaponController>(scene);
  WarnUnlessSingle<TurretAimController>(scene);
  WarnUnlessSingle<DragAimInput>(scene);
  WarnUnlessSingle<TapFireInput>(scene);
  WarnUnlessSingle<CameraShake>(scene);
  WarnUnlessSingle<GameManager>(scene);
  WarnUnlessSingle<AudioDirector>(scene);
  WarnUnlessSingle<GameUI>(scene);
  WarnUnlessSingle<Engine::EventDispatcher>(scene);
}
}  // namespace

void GameBootstrap::BuildGameFromEditableAssets(Engine::World& world) {
  Engine::Scene& scene = world.GetScene();
  // The hook acts on the prototype scene alone, and a runtime object already there means that the
  // game is assembled.
  if (scene.Name() != PrototypeSceneName) return;
  if (scene.Find(RuntimeObjectName, true)) return;

  Engine::SceneObject* base = FindBaseObject(scene);
  if (!base) {
    Engine::Log::Error(MissingBaseMessage);
    return;
  }
  // This and the PlayerBase added below stay on the object even when a later check stops the
  // assembly.
  base->SetName(std::string(PlayerBaseName));
  // The weapon must be authored on the base, while a missing PlayerBase component is simply added.
  auto* weapon = base->GetComponent<WeaponController>();
  if (!weapon) {
    Engine::Log::Error(MissingWeaponMessage, base);
    return;
  }
  auto* baseHealth = base->GetComponent<PlayerBase>();
  if (!baseHealth) baseHealth = base->AddComponent<PlayerBase>();

  // Everything is loaded before anything is tested, so one message covers every gap.
  EditableAssets assets = LoadEditableAssets(world.GetResources());
  // This is the last check. The code below dereferences the spawn locations and the interface
  // without testing them, which holds only while their rows are marked required.
  if (!assets.RequiredPresent()) {
    Engine::Log::Error(MissingAssetsMessage);
    return;
  }

  weapon->Configure(assets.Settings<WeaponSettings>(WeaponSettingsPath), assets.Template(PlayerProjectilePath),
                    assets.Template(MuzzleFlashPath), assets.TemplateComponent<WeaponImpactEffect>(BulletImpactPath));
  std::vector<EnemySpawnZone*> zones = PlaceSpawnLocations(scene, *assets.Template(EnemySpawnLocationsPath), *base);
  GameUI* gameInterface = scene.Instantiate(*assets.TemplateComponent<GameUI>(GameInterfacePath));
  gameInterface->Object().SetName(std::string(GameInterfaceName));
  // Runs after the interface is placed, so a dispatcher that came with the interface is found and
  // no second one is made.
  EnsureEventSystemExists(scene);
  GamePreferences(world).ApplyRuntimeSettings();
  CameraShake* shake = PrepareCameraShake(scene);
  DeactivateTargetDummies(scene);

  // The earlier returns leave no object of this name behind, so a failed assembly can be tried
  // again with another call.
  Engine::SceneObject& runtime = scene.CreateObject(std::string(RuntimeObjectName));
  runtime.AddComponent<AudioDirector>()->ApplySettings(assets.Settings<GameAudioSettings>(GameAudioSettingsPath));
  // Configure has to run before the manager's first frame; an unconfigured manager logs an error
  // and disables itself there. The shake may be null, when the scene has no main camera.
  runtime.AddComponent<GameManager>()->Configure(
      base, baseHealth, weapon, assets.Settings<GameBalanceSettings>(GameBalanceSettingsPath),
      assets.Template(EnemyUnitPath), assets.Template(EnemyProjectilePath), assets.Template(HeavyImpactPath),
      assets.Template(PracticeTargetPath), zones, gameInterface, shake);

  world.GetTime().SetTargetFrameRate(TargetFrameRate);
  world.GetDevice().SetSleepTimeout(Engine::SleepTimeout::NeverSleep);
  // Comes last so that the components added or instantiated above are counted along with the
  // authored ones.
  WarnAboutSecondInstances(scene);
}

// The span views a constant table that lasts as long as the program, so callers may keep it.
std::span<const GameBootstrap::EditableResource> GameBootstrap::EditableResources() { return ResourceTable; }

// Callers should test `present` and not `root`: a template loaded through a component can have its
// root loaded while the component is missing, and then counts as not present.
GameBootstrap::LoadedResource GameBootstrap::LoadEditableResource(Engine::Resources& resources,
                                                                  const EditableResource& resource) {
  LoadedResource loaded;
  if (resource.kind == ResourceKind::Settings) {
    loaded.settings = LoadSettings(resources, resource);
    loaded.present = loaded.settings != nullptr;
    return loaded;
  }
  loaded.root = resources.LoadTemplate(resource.path);
  if (resource.kind == ResourceKind::Template) {
    loaded.present = loaded.root != nullptr;
    return loaded;
  }
  loaded.component = loaded.root ? RootComponentNamed(*loaded.root, resource.typeName) : nullptr;
  loaded.present = loaded.component != nullptr;
  return loaded;
}

void GameBootstrap::EnsureEventSystemExists(Engine::Scene& scene) {
  // Any dispatcher counts, even one on an inactive object: a scene never gets a second.
  if (scene.FindComponent<Engine::EventDispatcher>(/*includeInactive=*/true)) return;
  Engine::SceneObject& eventSystem = scene.CreateObject(std::string(EventSystemName));
  eventSystem.AddComponent<Engine::EventDispatcher>();
  eventSystem.AddComponent<Engine::TouchInputModule>();
  eventSystem.MarkSurviveSceneLoad();
}

void InstallGame(Engine::World& world) {
  RegisterGameTypes();
  // The hook holds a reference to the world, so the world must still be at the same address when
  // it runs.
  world.AddStartupHook([&world] { GameBootstrap::BuildGameFromEditableAssets(world); });
}

// The first scene is the very name that BuildGameFromEditableAssets tests for, so the hook
// assembles the game in the scene the runner opens. The initialisers must follow the order in
// which the struct declares its members.
Engine::ApplicationInfo GameApplication() {
  return {.programName = "harrowmark",
          .version = HARROWMARK_VERSION,
          .preferencesFolder = "harrowmark",
          .defaultAssets = HARROWMARK_SOURCE_ASSETS,
          .firstScene = std::string(GameBootstrap::PrototypeSceneName)};
}

}  // namespace Harrowmark
