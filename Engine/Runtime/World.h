#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/Audio/AudioSystem.h"
#include "Engine/Core/Random.h"
#include "Engine/Core/Time.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Platform/Device.h"
#include "Engine/Platform/PreferenceStore.h"
#include "Engine/Platform/TouchInput.h"
#include "Engine/Resources/Resources.h"
#include "Engine/Scene/RoutineScheduler.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneRegistries.h"

namespace Engine {

class SessionRecorder;

struct WorldOptions {
  std::filesystem::path assetsRoot;        // empty: the default resource root
  std::filesystem::path preferencesFile;   // empty: the platform's default path
  std::unique_ptr<PreferenceStorage> preferenceStorage;  // overrides preferencesFile
  int screenWidth = 1920;
  int screenHeight = 1080;
  // The program's own names, which the engine does not know: the folder of its preference
  // file under the user's configuration folder, and the version it reports.
  std::string applicationFolder = "game";
  std::string applicationVersion = "0.0.0";
};

// One running game: the scene, clocks, routines, resources, random generator and platform
// services. The platform calls Tick once per frame; the world never owns the loop. Worlds are
// self-contained: components reach theirs through their scene, so several can live in one
// process, interleaved on one thread or one per thread, sharing no mutable state.
class World {
 public:
  explicit World(WorldOptions options = {});
  World(const World&) = delete;
  World& operator=(const World&) = delete;
  ~World();

  Scene& GetScene() { return *scene; }
  TimeState& GetTime() { return time; }
  const TimeState& GetTime() const { return time; }
  RoutineScheduler& GetRoutines() { return routines; }
  PhysicsWorld& GetPhysics() { return physics; }
  Resources& GetResources() { return resources; }
  TouchInput& GetTouch() { return touch; }
  Device& GetDevice() { return device; }
  PreferenceStore& GetPreferences() { return *preferences; }
  Random& GetRandom() { return random; }
  AudioSystem& GetAudio() { return audio; }
  // The lists of the scene's live components and the game's single-service slots.
  SceneRegistries& GetRegistries() { return registries; }
  const SceneRegistries& GetRegistries() const { return registries; }
  float ListenerVolume() const { return listenerVolume; }
  void SetListenerVolume(float volume);

  // Runs once after the first scene has loaded: after every creation and enable hook,
  // before any first-frame hook.
  void AddStartupHook(std::function<void()> hook);
  // Loads "Scenes/NAME" from the resource root in place of the current scene (objects marked
  // to survive stay). False, with the reason logged, when it cannot be loaded. Asked during a
  // frame, the load happens when the frame ends.
  bool LoadScene(std::string_view sceneName);
  // Uses an already built scene as the first scene (tests, tools): hooks as for LoadScene.
  void StartWithScene(std::string sceneName);

  // One frame: input, first-frame hooks, frame hooks, routines, after-frame hooks, render
  // and audio hooks, deferred destruction.
  void Tick(float realDeltaSeconds);
  void SetFocus(bool hasFocus);
  void SetPaused(bool paused);
  void RequestBack();
  // Sees every frame's time step, focus and pause change (touches it sees through the touch
  // input); null for none. Not owned.
  void SetRecorder(SessionRecorder* value) { recorder = value; }
  // Render and audio backends; null by default.
  std::function<void(World&)> presentHook;

  RoutineClock Clock() const { return {time.gameTime, time.realTime, time.frameCount}; }

 private:
  void RunStartupHooksOnce();

  TimeState time;
  Resources resources;
  TouchInput touch;
  Device device;
  std::unique_ptr<PreferenceStore> preferences;
  PhysicsWorld physics;  // outlives the scene's colliders
  AudioSystem audio;     // outlives the scene's audio sources
  SceneRegistries registries;  // outlives the scene's members
  std::unique_ptr<Scene> scene;
  RoutineScheduler routines;
  std::vector<std::function<void()>> startupHooks;
  bool startupDone = false;
  bool inFrame = false;
  std::optional<std::string> pendingSceneLoad;
  float listenerVolume = 1.0f;
  Random random;
  SessionRecorder* recorder = nullptr;
};

}  // namespace Engine
