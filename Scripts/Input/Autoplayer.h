#pragma once
#include <cstdint>
#include <string>

#include "Engine/Math/Vec2.h"
#include "Engine/Math/Vec3.h"

#include "Engine/Core/Ref.h"

namespace Engine {
class Camera;
class Scene;
class SceneObject;
class World;
}  // namespace Engine

namespace Harrowmark {

class GameManager;
class PlayerBase;
class TurretAimController;
class WeaponController;

// Plays the game as a player would, only through touches and interface presses: it reads the
// scene to see what a player sees (where the enemies are, projected through the camera, and
// what the heads-up display says), and answers with fingers. It accepts the terms, starts a
// game, drags on the right half to bring the crosshair onto a target, holds a finger on the
// left half to fire, lifts and touches again after a reload, presses reload when the magazine
// runs low between targets and the area blast when many enemies are close.
class Autoplayer {
 public:
  struct Settings {
    // Screen points as fractions of the screen: where fingers rest.
    Engine::Vec2 fireFinger{0.18f, 0.45f};
    Engine::Vec2 aimFingerHome{0.72f, 0.45f};
    // Fire once the crosshair is this close to the aim point, in degrees (plus the target's size).
    float fireErrorDegrees = 1.2f;
    // The share of the aim error a frame's drag corrects: a thumb closes in over several frames.
    float aimGain = 0.4f;
    // A player's reaction: no shot at a new target before this much game time has passed.
    float reactionSeconds = 0.35f;
    // How much of a moving target's true lead a player allows for.
    float leadShare = 0.8f;
    // A reload between targets once the magazine holds less than this share.
    float reloadBelowShare = 0.35f;
    // The area blast once this many enemies stand within blastRadius metres of the base.
    int blastEnemyCount = 4;
    float blastRadius = 90.0f;
    // From this phase on (0: never), fire is held through every wave that brings at least the
    // phase's cap of active enemies, so the field fills to the cap and stays full, as in a
    // battle being lost: the busy case, for measuring.
    int fillFromPhase = 0;
  };

  // What the game showed when the run ended.
  struct Summary {
    bool started = false;
    bool gameOver = false;
    int phase = 0;
    int wave = 0;
    int kills = 0;
    int score = 0;
    float survivalSeconds = 0.0f;
    int shotsFired = 0;
    int shotsHit = 0;
    int presses = 0;
  };

  Autoplayer() : Autoplayer(Settings{}) {}
  explicit Autoplayer(const Settings& settings);

  // Queues this frame's fingers into the world, before its frame runs. False once the game is
  // over: the run is done.
  bool BeforeFrame(Engine::World& world);
  Summary Summarise(Engine::World& world) const;
  // "Phase 2, wave 5: 37 kills, score 4210, survived 312 s, accuracy 41 % (...)."
  static std::string Describe(const Summary& summary);

 private:
  enum class Stage { AcceptTerms, StartGame, Playing, Over };

  struct Target {
    Engine::Ref<Engine::SceneObject> object;
    Engine::Vec3 lastPosition;
    float acquiredAt = 0.0f;
    bool seen = false;
  };

  static constexpr int FireFingerId = 2000001;
  static constexpr int AimFingerId = 2000002;
  static constexpr int PressFingerId = 2000003;

  static bool TermsTicked(const Engine::Scene& scene);
  bool Press(Engine::World& world, const char* path);
  void ReleasePress(Engine::World& world);
  void Play(Engine::World& world, GameManager& game);
  // Finds again what is gone: the manager, weapon, base, turret and camera a player looks at.
  bool LookAround(Engine::Scene& scene);
  void ChooseTarget(const GameManager& manager, Engine::Vec3 basePosition);
  void Follow(Engine::SceneObject& object, float now);
  void Aim(Engine::World& world, const Engine::Camera& view, Engine::Vec3 aimPoint, float& errorDegrees);
  void Trigger(Engine::World& world, bool wanted);
  void LiftAimFinger(Engine::World& world);
  bool Filling(const GameManager& game) const;
  int EnemiesNear(const GameManager& manager, Engine::Vec3 point, float radius) const;

  Settings settings;
  Stage stage = Stage::AcceptTerms;
  bool pressDown = false;
  int pressCount = 0;
  int framesInStage = 0;
  bool fireDown = false;
  bool aimDown = false;
  bool aimMovable = false;  // the finger's first frame only starts the drag
  Engine::Vec2 aimPosition;
  Target target;
  Engine::Ref<GameManager> manager;
  Engine::Ref<WeaponController> weapon;
  Engine::Ref<PlayerBase> base;
  Engine::Ref<TurretAimController> turret;
  Engine::Ref<Engine::Camera> camera;
};

}  // namespace Harrowmark
