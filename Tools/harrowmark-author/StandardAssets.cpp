#include "Tools/harrowmark-author/StandardAssets.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "Engine/Physics/BoxCollider.h"
#include "Engine/Physics/PlaneCollider.h"
#include "Engine/Physics/TerrainCollider.h"
#include "Scripts/Core/GameLayers.h"
#include "Engine/Render/Camera.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/Render/TrailRenderer.h"
#include "Scripts/Core/GameBootstrap.h"
#include "Scripts/Data/GameAudioSettings.h"
#include "Scripts/Data/GameBalanceSettings.h"
#include "Scripts/Data/WeaponSettings.h"
#include "Scripts/Enemies/EnemyAttackSlot.h"
#include "Scripts/Enemies/EnemyProjectile.h"
#include "Scripts/Enemies/EnemySpawnZone.h"
#include "Scripts/Enemies/EnemyUnit.h"
#include "Scripts/Feedback/Spinner.h"
#include "Scripts/Enemies/PracticeTarget.h"
#include "Scripts/Enemies/TargetDummy.h"
#include "Scripts/Enemies/TerrainFollowingMovement.h"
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
#include "Tools/harrowmark-battlefield/BattlefieldTerrain.h"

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

// One route of the spawn-location template, laid out in the base's frame: the game puts the
// template at the base, which faces +Z, so +X is the base's right. Positions are given in that
// frame and stored relative to the route. The attack positions come in rings, nearest first:
// the first ring holds the tree's roots, and each ring opens at its own phase.
struct AttackRing {
  int firstPhase;
  std::vector<Vec3> positions;
};

struct AttackTree {
  EnemyTravelMode style;
  float spacing;  // metres of room each position offers; the rings' points lie further apart
  std::vector<AttackRing> rings;
};

struct RouteLayout {
  const char* name;
  BattlefieldSide side;
  Vec3 position;
  std::array<Vec3, EnemySpawnZone::MaximumSpawnLocations> spawns;
  std::vector<EnemyUnitType> allowed;
  std::vector<AttackTree> trees;
};

int AttackPositionCount(const SceneObject& route) {
  std::vector<EnemyAttackSlot*> slots;
  route.GetComponentsInChildren(slots, true);
  return static_cast<int>(slots.size());
}

// Nearest first, ties in list order.
std::vector<EnemyAttackSlot*> Nearest(const std::vector<std::pair<Vec3, EnemyAttackSlot*>>& among, Vec3 from,
                                      std::size_t count, const EnemyAttackSlot* except = nullptr) {
  std::vector<std::pair<float, std::size_t>> order;
  for (std::size_t i = 0; i < among.size(); ++i)
    if (among[i].second != except) order.emplace_back(Engine::Distance(among[i].first, from), i);
  std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<EnemyAttackSlot*> result;
  for (std::size_t i = 0; i < order.size() && i < count; ++i) result.push_back(among[order[i].second].second);
  return result;
}

// Each position branches to the two nearest of the next ring and to its nearest neighbour in
// its own ring, so the search spreads sideways as well as outward; the outer ring leads back
// to the nearest root, which closes loops the search must cope with.
void AddAttackTree(SceneObject& route, EnemySpawnZone& zone, Vec3 routePosition, const AttackTree& tree) {
  std::vector<std::vector<std::pair<Vec3, EnemyAttackSlot*>>> rings;
  for (const AttackRing& ring : tree.rings) {
    auto& placed = rings.emplace_back();
    for (Vec3 position : ring.positions) {
      auto object = std::make_unique<SceneObject>("Attack Position " + std::to_string(AttackPositionCount(route) + 1));
      object->SetLocalPosition(position - routePosition);
      auto* slot = route.AddChild(std::move(object)).AddComponent<EnemyAttackSlot>();
      slot->firstAvailablePhase = ring.firstPhase;
      slot->spacingRadius = tree.spacing;
      placed.emplace_back(position, slot);
    }
  }
  for (std::size_t r = 0; r < rings.size(); ++r) {
    for (auto& [position, slot] : rings[r]) {
      std::vector<EnemyAttackSlot*> next;
      const auto& outward = r + 1 < rings.size() ? rings[r + 1] : rings.front();
      for (EnemyAttackSlot* branch : Nearest(outward, position, r + 1 < rings.size() ? 2 : 1)) next.push_back(branch);
      for (EnemyAttackSlot* branch : Nearest(rings[r], position, 1, slot)) next.push_back(branch);
      slot->Configure(tree.style, slot->firstAvailablePhase, slot->spacingRadius, next);
    }
  }
  for (const auto& [position, slot] : rings.front()) zone.attackTreeRoots.emplace_back(slot);
}

void AddRoute(SceneObject& root, const RouteLayout& layout) {
  auto route = std::make_unique<SceneObject>(layout.name);
  route->SetLocalPosition(layout.position);
  auto* zone = route->AddComponent<EnemySpawnZone>();
  zone->side = layout.side;
  zone->allowedUnitTypes = layout.allowed;
  for (std::size_t i = 0; i < layout.spawns.size(); ++i) {
    auto spawn = std::make_unique<SceneObject>("Spawn " + std::to_string(i + 1));
    spawn->SetLocalPosition(layout.spawns[i] - layout.position);
    SceneObject& placed = route->AddChild(std::move(spawn));
    zone->spawnLocations.emplace_back(&placed);
  }
  for (const AttackTree& tree : layout.trees) AddAttackTree(*route, *zone, layout.position, tree);
  root.AddChild(std::move(route));
}

SceneObject& AddObject(SceneObject& parent, std::string name, int layer, Vec3 position) {
  auto child = std::make_unique<SceneObject>(std::move(name));
  child->SetLayer(layer);
  child->SetLocalPosition(position);
  return parent.AddChild(std::move(child));
}

// The tags of the surfaces the audio settings name an impact sound for.
constexpr std::string_view GroundSurfaceTag = "Ground";
constexpr std::string_view WaterSurfaceTag = "Water";
constexpr std::string_view MetalSurfaceTag = "Metal";

// The battlefield: the hills, road, lowland and shore of Terrain/Battlefield (see the
// generator in Tools/harrowmark-battlefield for where each lies), the road's surface to see,
// and the sea's water surface, which sea units ride on.
void AddBattlefield(std::vector<std::unique_ptr<SceneObject>>& roots) {
  // Surface tags pick the impact sound a bullet makes: ground, water, metal.
  auto terrain = MakeRoot("Terrain", GameLayers::Terrain);
  terrain->SetTag(std::string(GroundSurfaceTag));
  terrain->AddComponent<Engine::TerrainCollider>()->SetHeightFieldPath(StandardTerrainPath());
  roots.push_back(std::move(terrain));

  // Along z = 10 from the base's right to the field's edge at x = 200; the terrain beneath is
  // flat at 0, so the strip lies just above it.
  auto road = MakeRoot("Road", GameLayers::Terrain);
  road->SetTag(std::string(GroundSurfaceTag));
  road->SetLocalPosition({107.0f, 0.03f, 10.0f});
  road->SetLocalScale({186.0f, 1.0f, 7.0f});
  AddShape(*road, "Plane", {0.22f, 0.22f, 0.23f, 1.0f});
  roots.push_back(std::move(road));

  // From the shore at z = -20 out to the horizon; the surface is what the rays of sea units
  // land on, the seabed lies below it.
  auto sea = MakeRoot("Sea", GameLayers::Water);
  sea->SetTag(std::string(WaterSurfaceTag));
  sea->SetLocalPosition({0.0f, Battlefield::SeaSurfaceHeight, -320.0f});
  sea->SetLocalScale({1200.0f, 1.0f, 600.0f});
  AddShape(*sea, "Water", {0.1f, 0.32f, 0.5f, 1.0f});
  auto* water = sea->AddComponent<Engine::PlaneCollider>();
  water->SetBounded(true);
  water->SetSize({1.0f, 1.0f});
  roots.push_back(std::move(sea));
}

std::unique_ptr<SceneObject> MakeTargetDummy(std::string name, Vec3 position) {
  auto dummy = MakeRoot(std::move(name), GameLayers::Enemies);
  dummy->SetTag(std::string(MetalSurfaceTag));
  dummy->SetLocalPosition(position);
  dummy->SetLocalScale({1.2f, 2.0f, 1.2f});
  AddShape(*dummy, "Cube", {0.85f, 0.75f, 0.3f, 1.0f});
  dummy->AddComponent<Engine::BoxCollider>();
  dummy->AddComponent<TargetDummy>();
  return dummy;
}

// The base: bunker, and a turret that turns about its yaw object and tilts about its pitch
// object, carrying the barrel, the muzzle and the camera that looks over it. The camera rides
// on the pitch pivot, so dragging turns the view and the view's centre is where shots land.
std::unique_ptr<SceneObject> MakePlayerBase() {
  auto base = MakeRoot(std::string(Bootstrap::PlayerBaseName), GameLayers::Player);
  auto* weapon = base->AddComponent<WeaponController>();
  auto* player = base->AddComponent<PlayerBase>();
  auto* aim = base->AddComponent<TurretAimController>();
  base->AddComponent<DragAimInput>();
  base->AddComponent<TapFireInput>();

  // Enemy shots aim at the top of the bunker: aimed at its foot, half of them went into the
  // ground or under the shore on their way.
  player->aimPoint = &AddObject(*base, "Aim Point", GameLayers::Player, {0.0f, 2.5f, 0.0f});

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

std::string StandardTerrainPath() { return "Terrain/Battlefield"; }

namespace {

// One part of a unit's model, in the unit's own box (-0.5 to 0.5 on each axis, which the
// roster's modelScale stretches). Body parts take the unit's colour; details keep theirs.
struct Part {
  const char* name;
  const char* mesh;
  Vec3 position;
  Vec3 scale;
  Vec3 rotation = Vec3::Zero();  // Euler degrees; kept at zero, see AddUnitModels
  bool detail = false;
};

SceneObject& AddPart(SceneObject& model, const Part& part, Rgba body, Rgba detail) {
  std::string name = part.detail ? std::string(EnemyUnit::ModelDetailPrefix) + part.name : std::string(part.name);
  SceneObject& object = AddObject(model, std::move(name), GameLayers::Enemies, part.position);
  object.SetLocalScale(part.scale);
  object.SetLocalRotation(Engine::Quat::Euler(part.rotation.x, part.rotation.y, part.rotation.z));
  AddShape(object, part.mesh, part.detail ? detail : body);
  return object;
}

// A silhouette per unit type, readable at a hundred metres: a figure, tracked and wheeled
// vehicles, hulls with bows and superstructures, and aircraft with wings and a rotor. Parts
// are not turned: the unit's uneven scale would shear a turned part.
void AddUnitModels(SceneObject& root) {
  const Rgba body{0.5f, 0.5f, 0.5f, 1.0f};
  const Rgba dark{0.17f, 0.18f, 0.19f, 1.0f};
  SceneObject& models = AddObject(root, std::string(EnemyUnit::ModelsName), GameLayers::Enemies, Vec3::Zero());
  struct Model {
    EnemyUnitType type;
    std::vector<Part> parts;
  };
  const std::vector<Model> all = {
      {EnemyUnitType::Soldier,
       {{"Legs", "Cube", {0.0f, -0.3f, 0.0f}, {0.45f, 0.4f, 0.3f}},
        {"Torso", "Cube", {0.0f, 0.08f, 0.0f}, {0.7f, 0.38f, 0.4f}},
        {"Head", "Sphere", {0.0f, 0.4f, 0.0f}, {0.36f, 0.22f, 0.36f}},
        {"Rifle", "Cube", {0.22f, 0.1f, 0.3f}, {0.08f, 0.06f, 0.7f}, Vec3::Zero(), true}}},
      {EnemyUnitType::Tank,
       {{"Hull", "Cube", {0.0f, -0.2f, 0.0f}, {0.8f, 0.45f, 1.0f}},
        {"Left Track", "Cube", {-0.42f, -0.28f, 0.0f}, {0.2f, 0.44f, 1.05f}, Vec3::Zero(), true},
        {"Right Track", "Cube", {0.42f, -0.28f, 0.0f}, {0.2f, 0.44f, 1.05f}, Vec3::Zero(), true},
        {"Turret", "Cylinder", {0.0f, 0.18f, -0.08f}, {0.55f, 0.16f, 0.5f}},
        {"Gun", "Cube", {0.0f, 0.2f, 0.45f}, {0.09f, 0.09f, 0.75f}, Vec3::Zero(), true}}},
      {EnemyUnitType::SupplyCarrier,
       {{"Chassis", "Cube", {0.0f, -0.4f, 0.0f}, {0.9f, 0.2f, 1.0f}, Vec3::Zero(), true},
        {"Cab", "Cube", {0.0f, -0.05f, 0.36f}, {0.9f, 0.6f, 0.28f}},
        {"Cargo", "Cube", {0.0f, 0.05f, -0.16f}, {1.0f, 0.8f, 0.68f}}}},
      {EnemyUnitType::PatrolBoat,
       {{"Hull", "Cube", {0.0f, -0.25f, -0.15f}, {0.9f, 0.5f, 0.7f}},
        {"Bow", "Wedge", {0.0f, -0.25f, 0.35f}, {0.9f, 0.5f, 0.3f}},
        {"Cabin", "Cube", {0.0f, 0.2f, -0.12f}, {0.5f, 0.45f, 0.32f}},
        {"Gun", "Cube", {0.0f, 0.05f, 0.28f}, {0.08f, 0.08f, 0.3f}, Vec3::Zero(), true}}},
      {EnemyUnitType::Gunboat,
       {{"Hull", "Cube", {0.0f, -0.25f, -0.12f}, {0.85f, 0.5f, 0.76f}},
        {"Bow", "Wedge", {0.0f, -0.25f, 0.38f}, {0.85f, 0.5f, 0.24f}},
        {"Bridge", "Cube", {0.0f, 0.2f, -0.2f}, {0.45f, 0.5f, 0.24f}},
        {"Turret", "Cylinder", {0.0f, 0.08f, 0.18f}, {0.36f, 0.12f, 0.2f}},
        {"Gun", "Cube", {0.0f, 0.1f, 0.34f}, {0.06f, 0.08f, 0.26f}, Vec3::Zero(), true},
        {"Mast", "Cube", {0.0f, 0.5f, -0.22f}, {0.05f, 0.5f, 0.03f}, Vec3::Zero(), true}}},
      {EnemyUnitType::Warship,
       {{"Hull", "Cube", {0.0f, -0.3f, -0.1f}, {0.8f, 0.4f, 0.8f}},
        {"Bow", "Wedge", {0.0f, -0.3f, 0.4f}, {0.8f, 0.4f, 0.2f}},
        {"Superstructure", "Cube", {0.0f, 0.08f, -0.12f}, {0.45f, 0.4f, 0.3f}},
        {"Bridge", "Cube", {0.0f, 0.34f, -0.06f}, {0.3f, 0.18f, 0.12f}},
        {"Funnel", "Cylinder", {0.0f, 0.28f, -0.3f}, {0.16f, 0.2f, 0.1f}, Vec3::Zero(), true},
        {"Fore Turret", "Cylinder", {0.0f, -0.04f, 0.2f}, {0.26f, 0.06f, 0.12f}},
        {"Aft Turret", "Cylinder", {0.0f, -0.04f, -0.4f}, {0.26f, 0.06f, 0.12f}},
        {"Mast", "Cube", {0.0f, 0.55f, -0.12f}, {0.03f, 0.45f, 0.02f}, Vec3::Zero(), true}}},
      {EnemyUnitType::Bomber,
       {{"Fuselage", "Sphere", {0.0f, 0.0f, 0.0f}, {0.17f, 0.5f, 1.0f}},
        {"Wing", "Cube", {0.0f, 0.0f, 0.05f}, {1.0f, 0.12f, 0.28f}},
        {"Tailplane", "Cube", {0.0f, 0.1f, -0.42f}, {0.42f, 0.08f, 0.12f}},
        {"Fin", "Cube", {0.0f, 0.3f, -0.42f}, {0.03f, 0.5f, 0.14f}},
        {"Left Engine", "Sphere", {-0.25f, -0.16f, 0.1f}, {0.07f, 0.28f, 0.3f}, Vec3::Zero(), true},
        {"Right Engine", "Sphere", {0.25f, -0.16f, 0.1f}, {0.07f, 0.28f, 0.3f}, Vec3::Zero(), true}}},
      {EnemyUnitType::Jet,
       {{"Fuselage", "Sphere", {0.0f, 0.0f, 0.05f}, {0.16f, 0.6f, 1.0f}},
        {"Wing", "Wedge", {0.0f, -0.05f, -0.08f}, {1.0f, 0.16f, 0.62f}},
        {"Fin", "Wedge", {0.0f, 0.35f, -0.36f}, {0.04f, 0.6f, 0.26f}},
        {"Canopy", "Sphere", {0.0f, 0.3f, 0.2f}, {0.1f, 0.5f, 0.16f}, Vec3::Zero(), true}}},
      {EnemyUnitType::Helicopter,
       {{"Cabin", "Sphere", {0.0f, -0.05f, 0.12f}, {0.42f, 0.7f, 0.5f}},
        {"Tail Boom", "Cube", {0.0f, 0.0f, -0.3f}, {0.08f, 0.16f, 0.55f}},
        {"Tail Fin", "Cube", {0.0f, 0.16f, -0.55f}, {0.03f, 0.36f, 0.1f}},
        {"Left Skid", "Cube", {-0.18f, -0.46f, 0.1f}, {0.03f, 0.05f, 0.5f}, Vec3::Zero(), true},
        {"Right Skid", "Cube", {0.18f, -0.46f, 0.1f}, {0.03f, 0.05f, 0.5f}, Vec3::Zero(), true}}},
  };
  for (const Model& entry : all) {
    const auto& names = Engine::EnumNames<EnemyUnitType>::names;
    SceneObject& model = AddObject(models, std::string(names[static_cast<std::size_t>(entry.type)]),
                                   GameLayers::Enemies, Vec3::Zero());
    for (const Part& part : entry.parts) AddPart(model, part, body, dark);
    if (entry.type != EnemyUnitType::Helicopter) continue;
    // Two crossed blades on a hub that turns.
    SceneObject& rotor = AddObject(model, std::string(EnemyUnit::ModelDetailPrefix) + "Rotor", GameLayers::Enemies,
                                   {0.0f, 0.42f, 0.1f});
    rotor.AddComponent<Spinner>();
    AddPart(rotor, {"Blade", "Cube", Vec3::Zero(), {1.05f, 0.04f, 0.06f}, Vec3::Zero(), true}, body, dark);
    AddPart(rotor, {"Crossing Blade", "Cube", Vec3::Zero(), {0.06f, 0.04f, 1.05f}, Vec3::Zero(), true}, body, dark);
  }
}

}  // namespace

std::unique_ptr<SceneObject> BuildEnemyUnitTemplate() {
  // A unit takes its scale from its roster record and its colour on its body. The model of its
  // type (under "Models") is shown and the template's own box hidden; a type without a model
  // shows the box in its colour.
  auto root = MakeRoot("EnemyUnit", GameLayers::Enemies);
  root->SetTag(std::string(MetalSurfaceTag));
  AddShape(*root, "Cube", {0.5f, 0.5f, 0.5f, 1.0f});
  auto* collider = root->AddComponent<Engine::BoxCollider>();  // the unit's box and a little above, scaled with it
  collider->SetCenter({0.0f, 0.125f, 0.0f});
  collider->SetSize({1.0f, 1.25f, 1.0f});
  AddUnitModels(*root);
  // The smoke a falling aircraft trails on its way down; off until a crash begins.
  AddTrail(*root, 1.8f, 1.6f, {0.14f, 0.13f, 0.12f, 0.75f});
  root->GetComponent<Engine::TrailRenderer>()->emitting = false;
  // Ground units walk on the terrain, sea units ride on the water surface.
  auto* terrain = root->AddComponent<TerrainFollowingMovement>();
  terrain->walkableSurfaceLayers = Engine::LayerSet::Only(GameLayers::Terrain).With(GameLayers::Water);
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
  auto* explosion = root->AddComponent<PlaceholderExplosion>();
  // A bright fireball and a dark cloud of smoke, seen from where enemies stop.
  SceneObject& fireball = AddObject(*root, "Fireball", GameLayers::Effects, Vec3::Zero());
  AddShape(fireball, "Sphere", {1.0f, 0.78f, 0.25f, 1.0f});
  fireball.SetActive(false);
  SceneObject& smoke = AddObject(*root, "Smoke", GameLayers::Effects, Vec3::Zero());
  AddShape(smoke, "Sphere", {0.16f, 0.15f, 0.14f, 0.8f}, /*transparent=*/true);
  smoke.SetActive(false);
  explosion->fireball = &fireball;
  explosion->smoke = &smoke;
  return root;
}

std::unique_ptr<SceneObject> BuildPracticeTargetTemplate() {
  // A board facing the base, which the battle script places in front of the camera.
  auto root = MakeRoot("PracticeTarget", GameLayers::Enemies);
  root->SetTag(std::string(MetalSurfaceTag));
  root->SetLocalScale({1.6f, 1.6f, 0.25f});
  AddShape(*root, "Cube", {0.92f, 0.2f, 0.14f, 1.0f});
  root->AddComponent<Engine::BoxCollider>();
  // A white centre, standing proud on both faces, to aim at.
  SceneObject& bullseye = AddObject(*root, "Bullseye", GameLayers::Enemies, Vec3::Zero());
  bullseye.SetLocalScale({0.36f, 0.36f, 1.2f});
  AddShape(bullseye, "Cube", {0.96f, 0.95f, 0.9f, 1.0f});
  root->AddComponent<PracticeTarget>();
  return root;
}

std::unique_ptr<SceneObject> BuildEnemySpawnLocationsTemplate() {
  // Road on the right, sea at the rear, air on the left, lowland in front, matching the
  // battlefield's terrain: the road runs out along z = 10, the water begins about 20 m behind
  // the base, the air lane is open ground left of x = -60. Spawn locations lie 70 to 150 m out
  // so that units are seen coming; attack positions 25 to 70 m from the base.
  //
  // Room: ground positions offer 2 m (a Tank needs 1.74), sea positions 3.4 m (a Warship needs
  // 3.07) and air positions 2.5 m (a Heavy Bomber needs 2.2), with their points at least twice
  // that apart. Air units take their height from their record, so the air positions' own
  // height only shows where they are.
  auto root = MakeRoot("EnemySpawnLocations", GameLayers::Default);
  using T = EnemyUnitType;
  using M = EnemyTravelMode;
  AddRoute(*root, {"Road Route", BattlefieldSide::Road, {40.0f, 0.0f, 10.0f},
                   {{{95.0f, 0.0f, 10.0f}, {110.0f, 0.0f, 7.0f}, {110.0f, 0.0f, 13.0f}}},
                   {T::Soldier, T::Tank, T::SupplyCarrier},
                   {{M::Ground, 2.0f,
                     {{1, {{28.0f, 0.0f, 10.0f}, {32.0f, 0.0f, 4.0f}, {32.0f, 0.0f, 16.0f}}},
                    {1, {{38.0f, 0.0f, 10.0f}, {40.0f, 0.0f, 2.0f}, {40.0f, 0.0f, 18.0f}}},
                    {2, {{46.0f, 0.0f, 6.0f}, {46.0f, 0.0f, 14.0f}, {50.0f, 0.0f, 0.0f}, {50.0f, 0.0f, 20.0f}}},
                    {3, {{56.0f, 0.0f, 10.0f}, {58.0f, 0.0f, 4.0f}, {58.0f, 0.0f, 16.0f}}}}}}});
  AddRoute(*root, {"Sea Route", BattlefieldSide::Sea, {0.0f, 0.0f, -45.0f},
                   {{{0.0f, 0.0f, -105.0f}, {-35.0f, 0.0f, -100.0f}, {35.0f, 0.0f, -100.0f}}},
                   {T::PatrolBoat, T::Gunboat, T::Warship},
                   {{M::Sea, 3.4f,
                     {{1, {{0.0f, 0.0f, -32.0f}, {-12.0f, 0.0f, -34.0f}, {12.0f, 0.0f, -34.0f}}},
                    {1, {{-24.0f, 0.0f, -38.0f}, {24.0f, 0.0f, -38.0f}, {0.0f, 0.0f, -44.0f}}},
                    {2, {{-12.0f, 0.0f, -48.0f}, {12.0f, 0.0f, -48.0f}, {-36.0f, 0.0f, -44.0f}, {36.0f, 0.0f, -44.0f}}},
                    {3, {{0.0f, 0.0f, -58.0f}, {-24.0f, 0.0f, -56.0f}, {24.0f, 0.0f, -56.0f}}}}}}});
  AddRoute(*root, {"Air Route", BattlefieldSide::Air, {-40.0f, 10.0f, 15.0f},
                   {{{-150.0f, 12.0f, 20.0f}, {-160.0f, 12.0f, 45.0f}, {-160.0f, 12.0f, -5.0f}}},
                   {T::Bomber, T::Jet, T::Helicopter},
                   {{M::Air, 2.5f,
                     {{1, {{-30.0f, 10.0f, 10.0f}, {-32.0f, 10.0f, 22.0f}, {-32.0f, 10.0f, -2.0f}}},
                    {1, {{-42.0f, 10.0f, 16.0f}, {-42.0f, 10.0f, 4.0f}, {-40.0f, 10.0f, 30.0f}}},
                    {2, {{-52.0f, 10.0f, 10.0f}, {-50.0f, 10.0f, 24.0f}, {-50.0f, 10.0f, -6.0f}, {-46.0f, 10.0f, 40.0f}}},
                    {3, {{-62.0f, 10.0f, 18.0f}, {-60.0f, 10.0f, 2.0f}, {-58.0f, 10.0f, 34.0f}}}}}}});
  // The lowland mixes ground units with helicopters: one route, two trees of its own styles.
  AddRoute(*root, {"Lowland Route", BattlefieldSide::Lowland, {0.0f, 0.0f, 45.0f},
                   {{{0.0f, 0.0f, 120.0f}, {-25.0f, 0.0f, 125.0f}, {25.0f, 0.0f, 125.0f}}},
                   {T::Soldier, T::Tank, T::SupplyCarrier, T::Helicopter},
                   {{M::Ground, 2.0f,
                     {{1, {{0.0f, 0.0f, 30.0f}, {-8.0f, 0.0f, 32.0f}, {8.0f, 0.0f, 32.0f}}},
                    {1, {{-16.0f, 0.0f, 38.0f}, {16.0f, 0.0f, 38.0f}, {0.0f, 0.0f, 40.0f}}},
                    {2, {{-8.0f, 0.0f, 46.0f}, {8.0f, 0.0f, 46.0f}, {-24.0f, 0.0f, 44.0f}, {24.0f, 0.0f, 44.0f}}},
                    {3, {{0.0f, 0.0f, 54.0f}, {-16.0f, 0.0f, 54.0f}, {16.0f, 0.0f, 54.0f}}}}},
                    {M::Air, 2.5f,
                     {{3, {{-12.0f, 9.0f, 60.0f}, {12.0f, 9.0f, 60.0f}}},
                      {3, {{0.0f, 9.0f, 70.0f}, {-24.0f, 9.0f, 66.0f}, {24.0f, 9.0f, 66.0f}}}}}}});
  return root;
}

std::unique_ptr<SceneObject> BuildMuzzleFlashTemplate() {
  // A hot core and two crossed blades of flame across the bore: the random roll each shot
  // turns the blades, so sustained fire flickers.
  auto root = MakeRoot("MuzzleFlash", GameLayers::Effects);
  root->SetLocalScale({0.35f, 0.35f, 0.6f});
  AddShape(*root, "Sphere", {1.0f, 0.85f, 0.4f, 0.9f}, /*transparent=*/true);
  for (float roll : {0.0f, 90.0f}) {
    auto blade = std::make_unique<SceneObject>(roll == 0.0f ? "Blade" : "Cross Blade");
    blade->SetLayer(GameLayers::Effects);
    blade->SetLocalPosition({0.0f, 0.0f, 0.35f});
    blade->SetLocalEulerAngles({0.0f, 0.0f, roll});
    blade->SetLocalScale({2.6f, 0.45f, 1.0f});
    AddShape(*blade, "Quad", {1.0f, 0.7f, 0.25f, 0.75f}, /*transparent=*/true);
    root->AddChild(std::move(blade));
  }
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
  AddBattlefield(roots);
  roots.push_back(MakePlayerBase());
  // For trying the weapon in the scene; the game switches them off when it assembles. They
  // stand on the flat plateau around the base, so 1 m up puts their feet on the ground.
  roots.push_back(MakeTargetDummy("Target Dummy", {0.0f, 1.0f, 25.0f}));
  roots.push_back(MakeTargetDummy("Target Dummy Left", {-10.0f, 1.0f, 21.0f}));
  roots.push_back(MakeTargetDummy("Target Dummy Right", {10.0f, 1.0f, 21.0f}));
  return roots;
}

std::string StandardFileText(std::string_view path) {
  if (path == StandardScenePath()) return SceneFileText(Bootstrap::PrototypeSceneName, BuildDefencePrototypeScene());
  if (path == StandardTerrainPath()) return Battlefield::BuildFileText();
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
