#pragma once
#include "Engine/Runtime/HeadlessRunner.h"
#include <memory>
#include <span>
#include <string_view>

namespace Engine {
class Asset;
class Component;
class Resources;
class Scene;
class SceneObject;
class World;
}  // namespace Engine

namespace Harrowmark {

// Assembles the game from the authored scene and the editable assets, once per application
// start, right after the first scene has loaded and before any first-frame hook. Only the base
// object is wired by hand; everything else comes from fixed resource paths. Failures are logged
// and leave the game unassembled. Holds no state.
class GameBootstrap {
 public:
  static constexpr std::string_view PrototypeSceneName = "DefencePrototype";
  static constexpr std::string_view RuntimeObjectName = "[Harrowmark] Game";

  static constexpr std::string_view PlayerBaseName = "PlayerBase";
  static constexpr std::string_view LegacyPlayerBaseName = "PlayerDefence";
  static constexpr std::string_view SpawnLocationsName = "Enemy Spawn Locations";
  static constexpr std::string_view GameInterfaceName = "Game Interface";
  static constexpr std::string_view EventSystemName = "Event System";

  static constexpr std::string_view GameBalanceSettingsPath = "Settings/GameBalanceSettings";
  static constexpr std::string_view WeaponSettingsPath = "Settings/StandardMachineGunSettings";
  static constexpr std::string_view EnemyUnitPath = "Prefabs/EnemyUnit";
  static constexpr std::string_view PlayerProjectilePath = "Prefabs/PlayerProjectile";
  static constexpr std::string_view EnemyProjectilePath = "Prefabs/EnemyProjectile";
  static constexpr std::string_view HeavyImpactPath = "Prefabs/HeavyImpact";
  static constexpr std::string_view PracticeTargetPath = "Prefabs/PracticeTarget";
  static constexpr std::string_view EnemySpawnLocationsPath = "Prefabs/EnemySpawnLocations";
  static constexpr std::string_view MuzzleFlashPath = "Prefabs/MuzzleFlash";
  static constexpr std::string_view BulletImpactPath = "Prefabs/BulletImpact";
  static constexpr std::string_view GameInterfacePath = "UI/GameInterface";
  static constexpr std::string_view GameAudioSettingsPath = "Settings/GameAudioSettings";

  static constexpr std::string_view MissingBaseMessage = "The scene needs a PlayerBase object.";
  static constexpr std::string_view MissingWeaponMessage = "PlayerBase needs a WeaponController component.";
  static constexpr std::string_view MissingAssetsMessage =
      "Editable core assets are missing. Use Harrowmark > Create Missing Editable Assets.";

  static constexpr int TargetFrameRate = 60;

  enum class ResourceKind { Settings, Template, TemplateThroughComponent };

  // One of the resources start-up loads. The authoring tool works from the same rows, so what
  // it writes and checks is what the game loads.
  struct EditableResource {
    std::string_view path;  // relative to the resource root, without ".json"
    ResourceKind kind;
    bool required;
    // The settings record's type, or the root component a template is loaded through; empty
    // for a plain template.
    std::string_view typeName;
  };

  // What loading one resource gave. Present: the settings record loaded, or the template
  // loaded (and, when loaded through a component, its root carries that component).
  struct LoadedResource {
    std::shared_ptr<const Engine::Asset> settings;
    Engine::SceneObject* root = nullptr;
    Engine::Component* component = nullptr;
    bool present = false;
  };

  GameBootstrap() = delete;

  // The twelve resources in the order start-up loads them: the eleven required, then the
  // optional audio settings.
  static std::span<const EditableResource> EditableResources();
  // Loads one resource as start-up does; missing or malformed reads as not present.
  static LoadedResource LoadEditableResource(Engine::Resources& resources, const EditableResource& resource);

  static void BuildGameFromEditableAssets(Engine::World& world);
  // Creates the interface event dispatcher when the scene has none.
  static void EnsureEventSystemExists(Engine::Scene& scene);
};

// Registers the game's component types and the bootstrap as the world's start-up hook; call it
// before the first scene loads.
void InstallGame(Engine::World& world);
// The game's names and defaults for the engine's runners: program name, version, preference
// folder, resource root and first scene.
Engine::ApplicationInfo GameApplication();

}  // namespace Harrowmark
