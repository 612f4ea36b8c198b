#include "Tools/harrowmark-author/StandardAssets.h"

#include <array>
#include <vector>

#include "Engine/Physics/BoxCollider.h"
#include "Scripts/Core/GameLayers.h"
#include "Engine/Render/Camera.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/Render/TrailRenderer.h"
#include "Scripts/Core/GameBootstrap.h"
#include "Scripts/Data/GameAudioSettings.h"
#include "Scripts/Data/GameBalanceSettings.h"
#include "Scripts/Data/WeaponSettings.h"
#include "Scripts/Enemies/EnemyProjectile.h"
#include "Scripts/Enemies/EnemySpawnZone.h"
#include "Scripts/Enemies/EnemyUnit.h"
#include "Scripts/Enemies/PracticeTarget.h"
#include "Scripts/Enemies/TargetDummy.h"
#include "Scripts/Feedback/PlaceholderExplosion.h"
#include "Scripts/Input/DragAimInput.h"
#include "Scripts/Input/TapFireInput.h"
#include "Scripts/Player/PlayerBase.h"
#include "Scripts/Player/TurretAimController.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/Weapons/Projectile.h"
#include "Scripts/Weapons/WeaponController.h"
#include "Scripts/Weapons/WeaponImpactEffect.h"
#include "Tools/harrowmark-author/JsonText.h"

namespace Harrowmark::Authoring {

namespace {

using Harrowmark::GameLayers;
using Engine::Rgba;
using Engine::SceneObject;
using Engine::Vec3;

using Bootstrap = GameBootstrap;

std::unique_ptr<SceneObject> MakeRoot(std::string name, int layer) {
  auto root = std::make_unique<SceneObject>(std::move(name));
  root->SetLayer(layer);
  return root;
}

void AddShape(SceneObject& object, std::string mesh, Rgba colour, bool transparent = false) {
  auto* renderer = object.AddComponent<Engine::MeshRenderer>();
  renderer->mesh = std::move(mesh);
  renderer->materialColor = colour;
  renderer->transparent = transparent;
}

void AddTrail(SceneObject& object, float seconds, float width, Rgba colour) {
  auto* trail = object.AddComponent<Engine::TrailRenderer>();
  trail->time = seconds;
  trail->startWidth = width;
  trail->endWidth = 0.0f;
  trail->startColor = colour;
  trail->endColor = {colour.r, colour.g, colour.b, 0.0f};
}

// One route of the spawn-location template: placed relative to the base, which the game puts
// at the template's origin facing +Z, with its spawn points further out along `outward`.
struct RouteLayout {
  const char* name;
  BattlefieldSide side;
  Vec3 position;
  Vec3 outward;  // from the route toward its first spawn location
  Vec3 across;   // from the first spawn location to the second; the third lies opposite
  std::vector<EnemyUnitType> allowed;
};

void AddRoute(SceneObject& root, const RouteLayout& layout) {
  auto route = std::make_unique<SceneObject>(layout.name);
  route->SetLocalPosition(layout.position);
  auto* zone = route->AddComponent<EnemySpawnZone>();
  zone->side = layout.side;
  zone->allowedUnitTypes = layout.allowed;
  const std::array<Vec3, EnemySpawnZone::MaximumSpawnLocations> offsets{
      layout.outward, layout.outward + layout.across, layout.outward - layout.across};
  for (std::size_t i = 0; i < offsets.size(); ++i) {
    auto spawn = std::make_unique<SceneObject>("Spawn " + std::to_string(i + 1));
    spawn->SetLocalPosition(offsets[i]);
    SceneObject& placed = route->AddChild(std::move(spawn));
    zone->spawnLocations.emplace_back(&placed);
  }
  root.AddChild(std::move(route));
}

SceneObject& AddObject(SceneObject& parent, std::string name, int layer, Vec3 position) {
  auto child = std::make_unique<SceneObject>(std::move(name));
  child->SetLayer(layer);
  child->SetLocalPosition(position);
  return parent.AddChild(std::move(child));
}

// A flat ground or water surface: a plane to see, a box below it for shots to strike.
std::unique_ptr<SceneObject> MakeSurface(std::string name, int layer, Vec3 position, Vec3 scale, Rgba colour) {
  auto surface = MakeRoot(std::move(name), layer);
  surface->SetLocalPosition(position);
  surface->SetLocalScale(scale);
  AddShape(*surface, "Plane", colour);
  surface->AddComponent<Engine::BoxCollider>()->SetCenter({0.0f, -0.5f, 0.0f});
  return surface;
}

// The base: bunker, and a turret that turns about its yaw object and tilts about its pitch
// object, carrying the barrel, the muzzle and the camera that looks over it. The camera rides
// on the pitch pivot, so dragging turns the view and the view's centre is where shots land.
std::unique_ptr<SceneObject> MakePlayerBase() {
  auto base = MakeRoot(std::string(Bootstrap::PlayerBaseName), GameLayers::Player);
  auto* weapon = base->AddComponent<WeaponController>();
  base->AddComponent<PlayerBase>();
  auto* aim = base->AddComponent<TurretAimController>();
  base->AddComponent<DragAimInput>();
  base->AddComponent<TapFireInput>();

  SceneObject& bunker = AddObject(*base, "Bunker", GameLayers::Player, {0.0f, 1.0f, 0.0f});
  bunker.SetLocalScale({4.0f, 2.0f, 4.0f});
  AddShape(bunker, "Cube", {0.45f, 0.44f, 0.4f, 1.0f});

  SceneObject& yaw = AddObject(*base, "Turret Yaw", GameLayers::Player, {0.0f, 2.3f, 0.0f});
  SceneObject& pitch = AddObject(yaw, "Turret Pitch", GameLayers::Player, Vec3::Zero());
  SceneObject& barrel = AddObject(pitch, "Barrel", GameLayers::Player, {0.0f, 0.0f, 0.9f});
  barrel.SetLocalRotation(Engine::Quat::Euler(90.0f, 0.0f, 0.0f));
  barrel.SetLocalScale({0.22f, 0.9f, 0.22f});
  AddShape(barrel, "Cylinder", {0.2f, 0.21f, 0.22f, 1.0f});
  weapon->muzzlePoint = &AddObject(pitch, "Muzzle", GameLayers::Player, {0.0f, 0.0f, 1.85f});

  SceneObject& camera = AddObject(pitch, "Main Camera", GameLayers::Default, {0.0f, 0.9f, -3.2f});
  camera.SetTag(std::string(Engine::Camera::MainCameraTag));
  auto* lens = camera.AddComponent<Engine::Camera>();
  lens->SetFieldOfView(60.0f);
  lens->SetNearClipPlane(0.3f);
  lens->SetFarClipPlane(600.0f);

  aim->yawPivot = &yaw;
  aim->pitchPivot = &pitch;
  aim->aimSetupVersion = TurretAimController::CurrentAimSetupVersion;
  weapon->aimController = aim;
  weapon->aimCamera = lens;
  return base;
}

}  // namespace

std::string StandardScenePath() { return "Scenes/" + std::string(Bootstrap::PrototypeSceneName); }

std::unique_ptr<SceneObject> BuildEnemyUnitTemplate() {
  // A unit takes its scale and colour from its roster record when configured.
  auto root = MakeRoot("EnemyUnit", GameLayers::Enemies);
  AddShape(*root, "Cube", {0.5f, 0.5f, 0.5f, 1.0f});
  root->AddComponent<Engine::BoxCollider>();  // a unit cube, scaled with the unit
  root->AddComponent<EnemyUnit>();
  return root;
}

std::unique_ptr<SceneObject> BuildPlayerProjectileTemplate() {
  auto root = MakeRoot("PlayerProjectile", GameLayers::Projectiles);
  root->SetLocalScale({0.12f, 0.12f, 0.12f});
  AddShape(*root, "Sphere", {1.0f, 0.86f, 0.35f, 1.0f});
  AddTrail(*root, 0.08f, 0.06f, {1.0f, 0.9f, 0.5f, 0.8f});
  // No collider: a projectile finds what it strikes by sweeping its path.
  root->AddComponent<Projectile>();
  return root;
}

std::unique_ptr<SceneObject> BuildEnemyProjectileTemplate() {
  // The shot is tinted with the firing unit's projectile colour at launch.
  auto root = MakeRoot("EnemyProjectile", GameLayers::Projectiles);
  root->SetLocalScale({0.3f, 0.3f, 0.3f});
  AddShape(*root, "Sphere", {1.0f, 0.3f, 0.1f, 1.0f});
  AddTrail(*root, 0.15f, 0.15f, {1.0f, 0.45f, 0.2f, 0.8f});
  root->AddComponent<EnemyProjectile>();
  return root;
}

std::unique_ptr<SceneObject> BuildHeavyImpactTemplate() {
  auto root = MakeRoot("HeavyImpact", GameLayers::Effects);
  AddShape(*root, "Sphere", {1.0f, 0.55f, 0.15f, 0.85f}, /*transparent=*/true);
  root->AddComponent<PlaceholderExplosion>();
  return root;
}

std::unique_ptr<SceneObject> BuildPracticeTargetTemplate() {
  // A board facing the base, which the battle script places in front of the camera.
  auto root = MakeRoot("PracticeTarget", GameLayers::Enemies);
  root->SetLocalScale({1.6f, 1.6f, 0.25f});
  AddShape(*root, "Cube", {0.92f, 0.2f, 0.14f, 1.0f});
  root->AddComponent<Engine::BoxCollider>();
  root->AddComponent<PracticeTarget>();
  return root;
}

std::unique_ptr<SceneObject> BuildEnemySpawnLocationsTemplate() {
  // Road on the right, sea at the rear, air on the left, lowland in front. The lowland route
  // mixes ground units with helicopters.
  auto root = MakeRoot("EnemySpawnLocations", GameLayers::Default);
  using T = EnemyUnitType;
  AddRoute(*root, {"Road Route", BattlefieldSide::Road, {40.0f, 0.0f, 15.0f}, {30.0f, 0.0f, 0.0f},
                   {0.0f, 0.0f, 18.0f}, {T::Soldier, T::Tank, T::SupplyCarrier}});
  AddRoute(*root, {"Sea Route", BattlefieldSide::Sea, {0.0f, 0.0f, -45.0f}, {0.0f, 0.0f, -35.0f},
                   {25.0f, 0.0f, 0.0f}, {T::PatrolBoat, T::Gunboat, T::Warship}});
  AddRoute(*root, {"Air Route", BattlefieldSide::Air, {-40.0f, 0.0f, 15.0f}, {-45.0f, 0.0f, 0.0f},
                   {0.0f, 0.0f, 25.0f}, {T::Bomber, T::Jet, T::Helicopter}});
  AddRoute(*root, {"Lowland Route", BattlefieldSide::Lowland, {0.0f, 0.0f, 50.0f}, {0.0f, 0.0f, 35.0f},
                   {20.0f, 0.0f, 0.0f}, {T::Soldier, T::Tank, T::SupplyCarrier, T::Helicopter}});
  return root;
}

std::unique_ptr<SceneObject> BuildMuzzleFlashTemplate() {
  auto root = MakeRoot("MuzzleFlash", GameLayers::Effects);
  root->SetLocalScale({0.35f, 0.35f, 0.6f});
  AddShape(*root, "Sphere", {1.0f, 0.85f, 0.4f, 0.9f}, /*transparent=*/true);
  return root;
}

std::unique_ptr<SceneObject> BuildBulletImpactTemplate() {
  // Sized and tinted by the marker itself each time it is shown.
  auto root = MakeRoot("BulletImpact", GameLayers::Effects);
  AddShape(*root, "Sphere", {1.0f, 0.62f, 0.15f, 1.0f});
  root->AddComponent<WeaponImpactEffect>();
  return root;
}

// BuildGameInterfaceTemplate: StandardInterface.cpp.

std::vector<std::unique_ptr<SceneObject>> BuildDefencePrototypeScene() {
  std::vector<std::unique_ptr<SceneObject>> roots;
  auto light = MakeRoot("Directional Light", GameLayers::Default);
  light->SetLocalRotation(Engine::Quat::Euler(50.0f, -30.0f, 0.0f));
  roots.push_back(std::move(light));
  roots.push_back(MakeSurface("Ground", GameLayers::Terrain, {0.0f, 0.0f, 35.0f}, {220.0f, 1.0f, 120.0f},
                              {0.32f, 0.46f, 0.22f, 1.0f}));
  roots.push_back(MakeSurface("Sea", GameLayers::Water, {0.0f, -0.3f, -75.0f}, {220.0f, 1.0f, 100.0f},
                              {0.1f, 0.32f, 0.5f, 1.0f}));
  roots.push_back(MakePlayerBase());
  // For trying the weapon in the scene; the game switches it off when it assembles.
  auto dummy = MakeRoot("Target Dummy", GameLayers::Enemies);
  dummy->SetLocalPosition({0.0f, 1.0f, 25.0f});
  dummy->SetLocalScale({1.2f, 2.0f, 1.2f});
  AddShape(*dummy, "Cube", {0.85f, 0.75f, 0.3f, 1.0f});
  dummy->AddComponent<Engine::BoxCollider>();
  dummy->AddComponent<TargetDummy>();
  roots.push_back(std::move(dummy));
  return roots;
}

std::string StandardFileText(std::string_view path) {
  if (path == StandardScenePath()) return SceneFileText(Bootstrap::PrototypeSceneName, BuildDefencePrototypeScene());
  if (path == Bootstrap::GameBalanceSettingsPath) {
    GameBalanceSettings balance;
    balance.ApplyStarterDefaults();
    return SettingsFileText(balance);
  }
  if (path == Bootstrap::WeaponSettingsPath) {
    WeaponSettings weapon;
    return SettingsFileText(weapon);
  }
  if (path == Bootstrap::GameAudioSettingsPath) {
    GameAudioSettings audio;
    return SettingsFileText(audio);
  }
  std::unique_ptr<SceneObject> root;
  if (path == Bootstrap::EnemyUnitPath) root = BuildEnemyUnitTemplate();
  else if (path == Bootstrap::PlayerProjectilePath) root = BuildPlayerProjectileTemplate();
  else if (path == Bootstrap::EnemyProjectilePath) root = BuildEnemyProjectileTemplate();
  else if (path == Bootstrap::HeavyImpactPath) root = BuildHeavyImpactTemplate();
  else if (path == Bootstrap::PracticeTargetPath) root = BuildPracticeTargetTemplate();
  else if (path == Bootstrap::EnemySpawnLocationsPath) root = BuildEnemySpawnLocationsTemplate();
  else if (path == Bootstrap::MuzzleFlashPath) root = BuildMuzzleFlashTemplate();
  else if (path == Bootstrap::BulletImpactPath) root = BuildBulletImpactTemplate();
  else if (path == Bootstrap::GameInterfacePath) root = BuildGameInterfaceTemplate();
  return root ? TemplateFileText(*root) : std::string();
}

}  // namespace Harrowmark::Authoring
