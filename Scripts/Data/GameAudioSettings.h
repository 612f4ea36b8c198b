#pragma once
#include <memory>
#include <vector>

#include "Engine/Reflect/Fields.h"
#include "Engine/Reflect/Asset.h"
#include "Scripts/Audio/SoundEvent.h"
#include "Scripts/Data/BattlefieldTypes.h"
#include "Scripts/Data/SurfaceImpact.h"

namespace Engine {
class Collider;
}

namespace Harrowmark {

// Names every sound slot of the game; any slot may be empty, and an empty slot is silent.
class GameAudioSettings : public Engine::SettingsAsset {
 public:
  ENGINE_SETTINGS(GameAudioSettings)

  // Weapon
  Engine::AssetRef<SoundEvent> shotFired;
  Engine::AssetRef<SoundEvent> magazineEmpty;
  Engine::AssetRef<SoundEvent> reloadStarted;
  Engine::AssetRef<SoundEvent> reloadCompleted;

  // Impacts: the default plays when no entry matches the struck collider's tag.
  Engine::AssetRef<SoundEvent> defaultSurfaceImpact;
  std::vector<std::shared_ptr<SurfaceImpact>> surfaceImpacts;

  // Enemies
  Engine::AssetRef<SoundEvent> enemyHit;
  Engine::AssetRef<SoundEvent> enemyDefeated;
  Engine::AssetRef<SoundEvent> vehicleExplosion;
  Engine::AssetRef<SoundEvent> aircraftCrashLoop;  // loops while an aircraft falls
  Engine::AssetRef<SoundEvent> aircraftCrashImpact;

  // Player base
  Engine::AssetRef<SoundEvent> areaBlast;
  Engine::AssetRef<SoundEvent> baseHit;
  Engine::AssetRef<SoundEvent> armorBroken;

  // Objectives
  Engine::AssetRef<SoundEvent> waveStarted;
  Engine::AssetRef<SoundEvent> waveCleared;
  Engine::AssetRef<SoundEvent> gameOver;

  // Incoming warnings, one per battlefield route
  Engine::AssetRef<SoundEvent> roadWarning;
  Engine::AssetRef<SoundEvent> seaWarning;
  Engine::AssetRef<SoundEvent> airWarning;
  Engine::AssetRef<SoundEvent> lowlandWarning;

  // Interface
  Engine::AssetRef<SoundEvent> buttonPressed;
  Engine::AssetRef<SoundEvent> menuOpened;
  Engine::AssetRef<SoundEvent> menuClosed;

  // Ambience: a looping background bed
  Engine::AssetRef<SoundEvent> valleyAmbience;

  // The impact sound for the struck collider: the first table entry with a sound whose tag
  // equals the collider's tag exactly, else the default (which may be empty).
  const SoundEvent* GetSurfaceImpact(const Engine::Collider* struckCollider) const;
  // The incoming-fire warning of a route; null for an empty slot or an unknown side.
  const SoundEvent* GetWarning(BattlefieldSide side) const;

  void DescribeFields(Engine::FieldVisitor& v) override;
};

}  // namespace Harrowmark
