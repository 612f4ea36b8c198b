#pragma once
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "Engine/Scene/SceneObject.h"

namespace Harrowmark::Authoring {

enum class ResourceKind { Settings, Template };

// One of the resources the game loads at start-up, in the order it loads them.
struct StandardResource {
  std::string_view path;  // relative to the resource root, without ".json"
  ResourceKind kind;
  bool required;
};

// The twelve resources: the eleven the game needs to assemble, then the optional audio.
std::span<const StandardResource> StandardResources();

// The standard content of every template: the one definition from which both the shipped
// files and the files `create-missing` writes come. Each returns a detached hierarchy whose
// root is named after the file.
std::unique_ptr<Engine::SceneObject> BuildEnemyUnitTemplate();
std::unique_ptr<Engine::SceneObject> BuildPlayerProjectileTemplate();
std::unique_ptr<Engine::SceneObject> BuildEnemyProjectileTemplate();
std::unique_ptr<Engine::SceneObject> BuildHeavyImpactTemplate();
std::unique_ptr<Engine::SceneObject> BuildPracticeTargetTemplate();
std::unique_ptr<Engine::SceneObject> BuildEnemySpawnLocationsTemplate();
std::unique_ptr<Engine::SceneObject> BuildMuzzleFlashTemplate();
std::unique_ptr<Engine::SceneObject> BuildBulletImpactTemplate();
std::unique_ptr<Engine::SceneObject> BuildGameInterfaceTemplate();

// The file text of a resource's standard content: the starter balance, the default weapon
// and audio records, or a template above. Empty for a path that is not one of the twelve.
std::string StandardFileText(std::string_view path);

}  // namespace Harrowmark::Authoring
