#include "Scripts/Input/Autoplayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Engine/Core/Time.h"
#include "Engine/Math/MathUtil.h"
#include "Engine/Render/Camera.h"
#include "Engine/Runtime/World.h"
#include "Engine/Scene/Scene.h"
#include "Engine/UI/InterfacePress.h"
#include "Engine/UI/Toggle.h"
#include "Scripts/Core/GameManager.h"
#include "Scripts/Core/GamePreferences.h"
#include "Scripts/Data/EnemyUnitSettings.h"
#include "Scripts/Data/PhaseSettings.h"
#include "Scripts/Data/WeaponSettings.h"
#include "Scripts/Enemies/EnemyUnit.h"
#include "Scripts/Enemies/PracticeTarget.h"
#include "Scripts/Player/PlayerBase.h"
#include "Scripts/Player/TurretAimController.h"
#include "Scripts/Weapons/WeaponController.h"

namespace Harrowmark {

namespace {

// The interface as a player finds it: the scene paths of the controls the autoplayer presses.
constexpr const char* AcceptTermsPath = "Game Interface/Welcome/Welcome Card/Accept Terms";
constexpr const char* ContinuePath = "Game Interface/Welcome/Welcome Card/Continue";
constexpr const char* NewGamePath = "Game Interface/Main Menu/Safe Area/Buttons/New Game";
constexpr const char* ReloadPath = "Game Interface/Heads-Up Display/Safe Area/Reload";
constexpr const char* AreaBlastPath = "Game Interface/Heads-Up Display/Safe Area/Area Blast";

// Degrees of turret turn for a drag across the screen's short side, when no turret is found.
constexpr float DefaultYawPerScreen = 120.0f;
constexpr float DefaultPitchPerScreen = 115.0f;
// A stage whose control cannot be pressed for this many frames is given up on.
constexpr int StageFrameLimit = 600;

float Degrees(float radians) { return radians * 180.0f / 3.14159265f; }

bool IsAircraft(const EnemyUnit& enemy) { return enemy.TravelMode() == EnemyTravelMode::Air; }

// How much a player would want this enemy dead: the damage it deals, more for heavy shots and
// aircraft (they come fast and hit hard), less the farther away it stands.
float Threat(const EnemyUnit& enemy, Engine::Vec3 basePosition) {
  float damage = std::max(1.0f, enemy.AttackDamage());
  if (enemy.UnitSettings() && enemy.UnitSettings()->heavyProjectile) damage *= 1.6f;
  if (IsAircraft(enemy)) damage *= 1.4f;
  float distance = Engine::Distance(enemy.Object().Position(), basePosition);
  return damage / (distance + 25.0f);
}

int MagazineSize(const WeaponController& weapon) {
  return weapon.weaponSettings ? std::max(1, weapon.weaponSettings->magazineSize) : 100;
}

}  // namespace

Autoplayer::Autoplayer(const Settings& s) : settings(s) {}

bool Autoplayer::LookAround(Engine::Scene& scene) {
  if (!manager) manager = Engine::Ref<GameManager>(scene.FindComponent<GameManager>());
  if (!weapon) weapon = Engine::Ref<WeaponController>(scene.FindComponent<WeaponController>());
  if (!base) base = Engine::Ref<PlayerBase>(scene.FindComponent<PlayerBase>());
  if (!turret) turret = Engine::Ref<TurretAimController>(scene.FindComponent<TurretAimController>());
  if (!camera || !camera->IsActiveAndEnabled()) camera = Engine::Ref<Engine::Camera>(Engine::Camera::Main(scene));
  return manager.Get() != nullptr;
}

bool Autoplayer::TermsTicked(const Engine::Scene& scene) {
  const Engine::SceneObject* box = scene.FindByPath(AcceptTermsPath);
  const auto* toggle = box ? box->GetComponent<Engine::Toggle>() : nullptr;
  return toggle && toggle->IsOn();
}

bool Autoplayer::Press(Engine::World& world, const char* path) {
  Engine::Vec2 point;
  std::string reason;
  if (!Engine::FindPressPoint(world.GetScene(), path, point, reason)) return false;
  world.GetTouch().QueueDown(PressFingerId, point);
  pressDown = true;
  ++pressCount;
  return true;
}

void Autoplayer::ReleasePress(Engine::World& world) {
  world.GetTouch().QueueUp(PressFingerId);
  pressDown = false;
}

bool Autoplayer::BeforeFrame(Engine::World& world) {
  // A press is one frame down, then up, as a finger taps.
  if (pressDown) {
    ReleasePress(world);
    return true;
  }
  if (!LookAround(world.GetScene())) return false;
  GameManager* game = manager.Get();
  ++framesInStage;
  auto advance = [this](Stage next) {
    stage = next;
    framesInStage = 0;
  };
  switch (stage) {
    case Stage::AcceptTerms:
      // The tick shows whether the terms are accepted this time; without a welcome card there
      // is nothing to accept.
      if (TermsTicked(world.GetScene()) || Press(world, AcceptTermsPath) || framesInStage > 30)
        advance(Stage::StartGame);
      break;
    case Stage::StartGame:
      // The welcome card stands in front of the main menu until it is continued past.
      if (game->State() == GameState::Playing) {
        advance(Stage::Playing);
      } else if (framesInStage % 10 == 1 && !Press(world, NewGamePath)) {
        Press(world, ContinuePath);
      }
      break;
    case Stage::Playing:
      if (game->State() == GameState::GameOver) {
        Trigger(world, false);
        LiftAimFinger(world);
        advance(Stage::Over);
        return false;
      }
      if (game->State() == GameState::Playing) Play(world, *game);
      break;
    case Stage::Over: return false;
  }
  return framesInStage < StageFrameLimit || stage == Stage::Playing;
}

void Autoplayer::Play(Engine::World& world, GameManager& game) {
  Engine::Camera* view = camera.Get();
  WeaponController* gun = weapon.Get();
  if (!view || !gun || !base) return;
  const Engine::Vec3 basePosition = base->Object().Position();

  ChooseTarget(game, basePosition);

  // Lead the target by the projectile's flight time, from its movement since the last frame.
  float errorDegrees = 180.0f;
  float targetSizeDegrees = 0.0f;
  if (Engine::SceneObject* t = target.object.Get()) {
    Engine::Vec3 position = t->Position();
    Engine::Vec3 velocity = target.seen && world.GetTime().DeltaTime() > 0.0f
                                ? (position - target.lastPosition) / world.GetTime().DeltaTime()
                                : Engine::Vec3::Zero();
    target.lastPosition = position;
    target.seen = true;
    const WeaponSettings* weaponSettings = gun->weaponSettings.get();
    float speed = weaponSettings ? std::max(1.0f, weaponSettings->projectileSpeed) : 85.0f;
    float distance = Engine::Distance(view->Object().Position(), position);
    Engine::Vec3 aimPoint = position + velocity * (settings.leadShare * distance / speed);
    Aim(world, *view, aimPoint, errorDegrees);
    float size = std::max({t->LossyScale().x, t->LossyScale().y, t->LossyScale().z, 1.0f});
    targetSizeDegrees = Degrees(std::atan2(0.5f * size, std::max(distance, 1.0f)));
  } else {
    LiftAimFinger(world);
  }

  // The trigger: held while the crosshair is on the target and the weapon can fire; a reload
  // releases it, and the finger is lifted so the next touch fires again.
  bool onTarget = errorDegrees < settings.fireErrorDegrees + targetSizeDegrees &&
                  world.GetTime().GameTime() >= target.acquiredAt + settings.reactionSeconds;
  bool canFire = !gun->IsReloading() && gun->BulletsInMagazine() > 0 && !Filling(game);
  if (fireDown && !gun->TriggerHeld()) {
    Trigger(world, false);
  } else {
    Trigger(world, onTarget && canFire);
  }

  const int magazine = MagazineSize(*gun);
  if (!onTarget && !gun->IsReloading() && gun->CanReload() &&
      gun->BulletsInMagazine() < static_cast<int>(settings.reloadBelowShare * static_cast<float>(magazine))) {
    Press(world, ReloadPath);
    return;
  }
  if (game.AreaBlastCharges() > 0 && !Filling(game) &&
      EnemiesNear(game, basePosition, settings.blastRadius) >= settings.blastEnemyCount)
    Press(world, AreaBlastPath);
}

bool Autoplayer::Filling(const GameManager& game) const {
  if (settings.fillFromPhase <= 0 || game.CurrentPhase() < settings.fillFromPhase || game.ActivePracticeTarget())
    return false;
  const auto phase = game.CurrentPhaseSettings();
  return phase && game.EnemiesRemaining() >= phase->maximumActiveEnemies;
}

void Autoplayer::Follow(Engine::SceneObject& object, float now) {
  if (target.object.Get() == &object) return;
  target = {};
  target.object = Engine::Ref<Engine::SceneObject>(&object);
  target.acquiredAt = now;
}

void Autoplayer::ChooseTarget(const GameManager& game, Engine::Vec3 basePosition) {
  // The practice target first: the battle waits for it.
  if (PracticeTarget* practice = game.ActivePracticeTarget()) {
    Follow(practice->Object(), game.Time().GameTime());
    return;
  }
  EnemyUnit* best = nullptr;
  float bestScore = 0.0f;
  for (const Engine::Ref<EnemyUnit>& ref : game.ActiveEnemies()) {
    EnemyUnit* e = ref.Get();
    if (!e || !e->IsAlive() || e->IsCrashing()) continue;
    float score = Threat(*e, basePosition);
    // Staying on the current target saves the turn to a new one.
    if (&e->Object() == target.object.Get()) score *= 1.5f;
    if (score > bestScore) {
      bestScore = score;
      best = e;
    }
  }
  if (!best) {
    target = {};
    return;
  }
  Follow(best->Object(), game.Time().GameTime());
}

// Drags the aim finger by what turns the view onto the aim point: the angle between the view's
// centre and the point, over the turret's degrees per screen, times the screen's short side,
// over the player's sensitivity, as the drag input reads it back.
void Autoplayer::Aim(Engine::World& world, const Engine::Camera& view, Engine::Vec3 aimPoint, float& errorDegrees) {
  const Engine::Device& device = world.GetDevice();
  const float width = static_cast<float>(device.ScreenWidth());
  const float height = static_cast<float>(device.ScreenHeight());
  const float shortSide = std::max(1.0f, std::min(width, height));

  Engine::Vec3 local = view.Object().InverseTransformDirection(aimPoint - view.Object().Position());
  float yawError = Degrees(std::atan2(local.x, local.z));
  float pitchError = Degrees(std::atan2(local.y, std::sqrt(local.x * local.x + local.z * local.z)));
  errorDegrees = std::sqrt(yawError * yawError + pitchError * pitchError);

  const Engine::Vec2 home{settings.aimFingerHome.x * width, settings.aimFingerHome.y * height};
  if (!aimDown) {
    world.GetTouch().QueueDown(AimFingerId, home);
    aimDown = true;
    aimMovable = false;
    aimPosition = home;
    return;
  }
  if (!aimMovable) {
    aimMovable = true;  // the drag input follows the finger from this frame on
  }
  float yawPerScreen = DefaultYawPerScreen, pitchPerScreen = DefaultPitchPerScreen;
  if (const TurretAimController* aim = turret.Get()) {
    yawPerScreen = std::max(1.0f, aim->yawDegreesPerScreen);
    pitchPerScreen = std::max(1.0f, aim->pitchDegreesPerScreen);
  }
  const float sensitivity = std::max(0.05f, GamePreferences(world).AimSensitivity());
  Engine::Vec2 drag{yawError / yawPerScreen * shortSide / sensitivity * settings.aimGain,
                    pitchError / pitchPerScreen * shortSide / sensitivity * settings.aimGain};
  const float limit = 0.2f * shortSide;
  drag.x = std::clamp(drag.x, -limit, limit);
  drag.y = std::clamp(drag.y, -limit, limit);
  Engine::Vec2 next = aimPosition + drag;
  // A finger at the screen's edge is lifted and put down again at rest, as a thumb would.
  if (next.x < 0.52f * width || next.x > width - 2.0f || next.y < 2.0f || next.y > height - 2.0f) {
    LiftAimFinger(world);
    return;
  }
  if (std::fabs(drag.x) < 0.01f && std::fabs(drag.y) < 0.01f) return;
  aimPosition = next;
  world.GetTouch().QueueMove(AimFingerId, aimPosition);
}

void Autoplayer::LiftAimFinger(Engine::World& world) {
  if (!aimDown) return;
  world.GetTouch().QueueUp(AimFingerId);
  aimDown = false;
}

void Autoplayer::Trigger(Engine::World& world, bool wanted) {
  if (wanted == fireDown) return;
  const Engine::Device& device = world.GetDevice();
  if (wanted) {
    world.GetTouch().QueueDown(FireFingerId, {settings.fireFinger.x * static_cast<float>(device.ScreenWidth()),
                                              settings.fireFinger.y * static_cast<float>(device.ScreenHeight())});
  } else {
    world.GetTouch().QueueUp(FireFingerId);
  }
  fireDown = wanted;
}

int Autoplayer::EnemiesNear(const GameManager& game, Engine::Vec3 point, float radius) const {
  int count = 0;
  for (const Engine::Ref<EnemyUnit>& ref : game.ActiveEnemies())
    if (const EnemyUnit* e = ref.Get(); e && e->IsAlive() && Engine::Distance(e->Object().Position(), point) <= radius)
      ++count;
  return count;
}

Autoplayer::Summary Autoplayer::Summarise(Engine::World& world) const {
  Summary s;
  s.presses = pressCount;
  const auto* game = world.GetScene().FindComponent<GameManager>();
  if (!game) return s;
  s.started = stage == Stage::Playing || stage == Stage::Over;
  s.gameOver = game->State() == GameState::GameOver;
  s.phase = game->CurrentPhase();
  s.wave = game->CurrentWave();
  s.kills = game->Kills();
  s.score = game->Score();
  s.survivalSeconds = game->SurvivalTime();
  if (const auto* gun = world.GetScene().FindComponent<WeaponController>()) {
    s.shotsFired = gun->ShotsFired();
    s.shotsHit = gun->ShotsHit();
  }
  return s;
}

std::string Autoplayer::Describe(const Summary& s) {
  char text[256];
  const double accuracy = s.shotsFired > 0 ? 100.0 * s.shotsHit / s.shotsFired : 0.0;
  std::snprintf(text, sizeof text,
                "%s: phase %d, wave %d; %d kills, score %d, survived %.0f s; %d shots, %d hits (%.0f %%)",
                !s.started ? "The game never started" : (s.gameOver ? "Game over" : "Still fighting"), s.phase, s.wave,
                s.kills, s.score, static_cast<double>(s.survivalSeconds), s.shotsFired, s.shotsHit, accuracy);
  return text;
}

}  // namespace Harrowmark
