#include "Engine/Runtime/World.h"

#include "Engine/Core/Log.h"
#include "Engine/Platform/FilePreferenceStorage.h"
#include "Engine/Runtime/EngineTypes.h"
#include "Engine/Runtime/SessionRecording.h"

namespace Engine {

World::World(WorldOptions options) : resources(options.assetsRoot), scene(std::make_unique<Scene>()) {
  std::unique_ptr<PreferenceStorage> storage = std::move(options.preferenceStorage);
  if (!storage)
    storage = std::make_unique<FilePreferenceStorage>(
        options.preferencesFile.empty() ? PreferenceStore::DefaultPath(options.applicationFolder)
                                        : options.preferencesFile);
  RegisterEngineTypes();
  preferences = std::make_unique<PreferenceStore>(std::move(storage));
  device.SetScreenSize(options.screenWidth, options.screenHeight);
  device.SetApplicationVersion(std::move(options.applicationVersion));
  scene->SetServices({.world = this,
                      .time = &time,
                      .routines = &routines,
                      .physics = &physics,
                      .device = &device,
                      .resources = &resources,
                      .audio = &audio,
                      .touch = &touch,
                      .registries = &registries});
}

// Members go in reverse order: routines (whose frames may hold Refs) before the scene.
World::~World() = default;

void World::SetListenerVolume(float volume) { listenerVolume = volume < 0.0f ? 0.0f : (volume > 1.0f ? 1.0f : volume); }

void World::AddStartupHook(std::function<void()> hook) { startupHooks.push_back(std::move(hook)); }

void World::RunStartupHooksOnce() {
  if (startupDone) return;
  startupDone = true;
  for (auto& hook : startupHooks) hook();
}

bool World::LoadScene(std::string_view sceneName) {
  if (inFrame) {
    // Loading frees the scene while its hooks run: take the request to the frame's end.
    pendingSceneLoad = std::string(sceneName);
    return true;
  }
  std::string name;
  std::vector<std::unique_ptr<SceneObject>> roots;
  if (!resources.ReadScene(sceneName, name, roots)) return false;
  scene->ClearForSceneLoad();
  scene->SetName(name);
  // All objects join before any hook runs, so creation hooks can find each other.
  std::vector<SceneObject*> added;
  for (auto& root : roots) added.push_back(&scene->Adopt(std::move(root), nullptr, false, false));
  for (SceneObject* root : added) scene->RunActivationHooks(*root);
  RunStartupHooksOnce();
  return true;
}

void World::StartWithScene(std::string sceneName) {
  scene->SetName(std::move(sceneName));
  RunStartupHooksOnce();
}

void World::Tick(float realDeltaSeconds) {
  if (recorder) recorder->OnFrame(realDeltaSeconds);
  // An exception out of a hook must not leave the world believing it is still in its frame.
  struct FrameFlag {
    bool& flag;
    ~FrameFlag() { flag = false; }
  } frameFlag{inFrame = true};
  time.Advance(realDeltaSeconds);
  touch.BeginFrame();
  scene->RunFirstFrameHooks();
  scene->RunFrameHooks();
  routines.Resume(Clock());
  scene->RunAfterFrameHooks();
  audio.Update(*scene, time.realDeltaTime, listenerVolume);
  if (presentHook) presentHook(*this);
  scene->FlushDestroyed();
  inFrame = false;
  if (pendingSceneLoad) {
    std::string next = std::move(*pendingSceneLoad);
    pendingSceneLoad.reset();
    LoadScene(next);
  }
}

void World::SetFocus(bool hasFocus) {
  if (recorder) recorder->OnFocus(hasFocus);
  if (!hasFocus) {
    // A replay of the focus change cancels the fingers itself.
    TouchObserver* watching = touch.Observer();
    touch.SetObserver(nullptr);
    touch.CancelAll();
    touch.SetObserver(watching);
  }
  scene->BroadcastFocus(hasFocus);
}

void World::RequestBack() { scene->BroadcastBack(); }

void World::SetPaused(bool paused) {
  if (recorder) recorder->OnPause(paused);
  scene->BroadcastPause(paused);
}

}  // namespace Engine
