#pragma once
#include <memory>

#include "Engine/Physics/BoxCollider.h"
#include "Engine/Render/Camera.h"
#include "Engine/Scene/SceneObject.h"
#include "Scripts/Core/GamePreferences.h"
#include "Scripts/Data/WeaponSettings.h"
#include "Scripts/GameTypes.h"
#include "Scripts/Player/TurretAimController.h"
#include "Scripts/Weapons/Projectile.h"
#include "Scripts/Weapons/WeaponController.h"
#include "Support/TestWorld.h"

namespace WeaponTests {

// A base carrying the weapon, with a projectile template outside the scene. Nothing is
// configured until the test has adjusted the settings.
struct WeaponScene {
  WeaponScene() {
    // Copies of the projectile template are made by registered type.
    Harrowmark::RegisterGameTypes();
    projectileTemplate.AddComponent<Harrowmark::Projectile>();
    base = &w.GetScene().CreateObject("PlayerBase");
    weapon = base->AddComponent<Harrowmark::WeaponController>();
  }

  void Configure() { weapon->Configure(settings, &projectileTemplate, nullptr, nullptr); }
  void Frames(int count, float dt = 1.0f / 60.0f) { w.Frames(count, dt); }
  Harrowmark::GamePreferences Preferences() { return Harrowmark::GamePreferences(w.world); }

  // A box collider of `size` centred at `position`, on its own root object.
  Engine::SceneObject& AddBox(const char* name, Engine::Vec3 position, Engine::Vec3 size,
                              Engine::SceneObject* parent = nullptr) {
    Engine::SceneObject& box = w.GetScene().CreateObject(name, parent);
    box.SetPosition(position);
    box.AddComponent<Engine::BoxCollider>()->SetSize(size);
    return box;
  }

  // The main camera, looking along +Z from `position`, as a child of `parent` when given.
  Engine::Camera& AddCamera(Engine::Vec3 position, Engine::SceneObject* parent = nullptr) {
    Engine::SceneObject& object = w.GetScene().CreateObject("Main Camera", parent);
    object.SetTag(std::string(Engine::Camera::MainCameraTag));
    object.SetPosition(position);
    return *object.AddComponent<Engine::Camera>();
  }

  TestSupport::TestWorld w;
  std::shared_ptr<Harrowmark::WeaponSettings> settings = std::make_shared<Harrowmark::WeaponSettings>();
  Engine::SceneObject projectileTemplate{"PlayerProjectile"};
  Engine::SceneObject* base = nullptr;
  Harrowmark::WeaponController* weapon = nullptr;
};

}  // namespace WeaponTests
