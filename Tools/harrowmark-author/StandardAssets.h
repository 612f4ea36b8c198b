#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/Scene/SceneObject.h"

namespace Harrowmark::Authoring {

// The resources themselves (paths, kinds, which are required) are the game's own table,
// GameBootstrap::EditableResources(); besides them the tool writes and checks the scene.

// "Scenes/DefencePrototype": the scene the game assembles itself in, relative to the resource
// root and without ".json".
std::string StandardScenePath();

// "Terrain/Battlefield": the height field of the scene's terrain, written by the battlefield
// generator (Tools/harrowmark-battlefield).
std::string StandardTerrainPath();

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

// The standard scene, in the same way: its root objects, in file order. The base object
// "PlayerBase" carries the WeaponController and the PlayerBase, with the main camera on
// its turret.
std::vector<std::unique_ptr<Engine::SceneObject>> BuildDefencePrototypeScene();

// The file text of a resource's standard content: the starter balance, the default weapon
// and audio records, a template above, the scene at StandardScenePath() or its terrain at
// StandardTerrainPath(). Empty for any other path.
std::string StandardFileText(std::string_view path);

}  // namespace Harrowmark::Authoring
