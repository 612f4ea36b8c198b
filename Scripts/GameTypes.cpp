/*
 * Passes the game's component classes to the engine's registry, one template call each, keeping no
 * state here and returning no result. A new component needs its header above and its own line in
 * the list.
 */
#include "Scripts/GameTypes.h"

#include "Engine/Scene/ComponentRegistry.h"
#include "Scripts/Audio/AudioDirector.h"
#include "Scripts/Core/GameManager.h"
#include "Scripts/Enemies/EnemyAttackSlot.h"
#include "Scripts/Enemies/EnemyProjectile.h"
#include "Scripts/Enemies/EnemySpawnZone.h"
#include "Scripts/Enemies/EnemyUnit.h"
#include "Scripts/Enemies/PracticeTarget.h"
#include "Scripts/Enemies/TargetDummy.h"
#include "Scripts/Enemies/TerrainFollowingMovement.h"
#include "Scripts/Feedback/CameraShake.h"
#include "Scripts/Feedback/PlaceholderExplosion.h"
#include "Scripts/Feedback/Spinner.h"
#include "Scripts/Input/DragAimInput.h"
#include "Scripts/Input/TapFireInput.h"
#include "Scripts/Player/PlayerBase.h"
#include "Scripts/Player/TurretAimController.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/Weapons/Projectile.h"
#include "Scripts/UI/SafeAreaFitter.h"
#include "Scripts/Weapons/WeaponController.h"
#include "Scripts/Weapons/WeaponFeedback.h"
#include "Scripts/Weapons/WeaponImpactEffect.h"

namespace Harrowmark {

// One line per component type.
void RegisterGameTypes() {
  using Engine::ComponentRegistry;
  ComponentRegistry::Register<AudioDirector>();
  ComponentRegistry::Register<CameraShake>();
  // Looks up its TurretAimController in OnCreate, not here, so that type may come later in the
  // list.
  ComponentRegistry::Register<DragAimInput>();
  ComponentRegistry::Register<EnemyAttackSlot>();
  ComponentRegistry::Register<EnemyProjectile>();
  ComponentRegistry::Register<EnemySpawnZone>();
  ComponentRegistry::Register<EnemyUnit>();
  // The autoplayer searches the scene for this type and ends its run when there is none.
  ComponentRegistry::Register<GameManager>();
  ComponentRegistry::Register<GameUI>();
  ComponentRegistry::Register<PlaceholderExplosion>();
  ComponentRegistry::Register<PlayerBase>();
  ComponentRegistry::Register<PracticeTarget>();
  ComponentRegistry::Register<Projectile>();
  ComponentRegistry::Register<SafeAreaFitter>();
  // Describes only its axis and rate; the cached turn starts at 0 degrees and is built on the
  // first frame that turns.
  ComponentRegistry::Register<Spinner>();
  // Fetches its WeaponController in OnCreate too, and ignores finger presses if none was found.
  ComponentRegistry::Register<TapFireInput>();
  ComponentRegistry::Register<TargetDummy>();
  ComponentRegistry::Register<TurretAimController>();
  ComponentRegistry::Register<TerrainFollowingMovement>();
  ComponentRegistry::Register<WeaponController>();
  ComponentRegistry::Register<WeaponFeedback>();
  ComponentRegistry::Register<WeaponImpactEffect>();
}

}  // namespace Harrowmark
