#pragma once

namespace Engine {

class AudioSystem;
class Device;
class PhysicsWorld;
class Resources;
class RoutineScheduler;
class TouchInput;
class World;
struct SceneRegistries;
struct TimeState;

// The services of the world a scene belongs to, handed over by that world. A component reaches
// its own world through its scene, never through a global, so worlds can live side by side.
struct SceneServices {
  World* world = nullptr;
  TimeState* time = nullptr;
  RoutineScheduler* routines = nullptr;
  PhysicsWorld* physics = nullptr;
  Device* device = nullptr;
  Resources* resources = nullptr;
  AudioSystem* audio = nullptr;
  TouchInput* touch = nullptr;
  SceneRegistries* registries = nullptr;
};

}  // namespace Engine
