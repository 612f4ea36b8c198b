#pragma once
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/Scene/SceneObject.h"
#include "Engine/Scene/SceneServices.h"

namespace Engine {

// The active scene: its root objects and the engine side of the component lifecycle.
// Hooks run in hierarchy order (depth first, parents before children) when a subtree is
// activated; destruction is deferred to the end of the frame.
class Scene {
 public:
  explicit Scene(std::string name = "Untitled");
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;
  ~Scene();

  const std::string& Name() const { return name; }
  void SetName(std::string value) { name = std::move(value); }

  // A new active object at the origin (under `parent`, keeping local zero placement).
  SceneObject& CreateObject(std::string objectName, SceneObject* parent = nullptr);
  // Takes a detached hierarchy into the scene and runs its creation and enable hooks.
  SceneObject& Adopt(std::unique_ptr<SceneObject> root, SceneObject* parent = nullptr, bool keepWorldPlacement = false,
                     bool runHooks = true);
  // Creation and enable hooks for an adopted subtree (scene loading adopts every root first).
  void RunActivationHooks(SceneObject& object);

  // Copies of an original (a template or a scene object) with references inside the
  // original pointing to the copy's own objects; references outside stay as they are.
  SceneObject& Instantiate(const SceneObject& original, SceneObject* parent = nullptr);
  SceneObject& Instantiate(const SceneObject& original, Vec3 position, Quat rotation, SceneObject* parent = nullptr);
  template <class T>
  T* Instantiate(const T& originalComponent, Vec3 position, Quat rotation, SceneObject* parent = nullptr);
  template <class T>
  T* Instantiate(const T& originalComponent, SceneObject* parent = nullptr);

  // Deferred to the end of the frame; the object and its components stop receiving hooks now.
  void Destroy(SceneObject& object);
  void Destroy(Component& component);
  // At once, for tools and tests.
  void DestroyImmediate(SceneObject& object);
  void FlushDestroyed();

  std::span<const std::unique_ptr<SceneObject>> Roots() const { return roots; }
  // First object with this name in hierarchy order; active objects only unless asked.
  SceneObject* Find(std::string_view objectName, bool includeInactive = false) const;
  // A scene path: names from a root joined with '/', inactive objects included.
  SceneObject* FindByPath(std::string_view path) const;
  template <class T>
  T* FindComponent(bool includeInactive = false) const;
  template <class T>
  void FindComponents(std::vector<T*>& out, bool includeInactive = false) const;

  // The engine's side of the frame.
  void RunFirstFrameHooks();
  void RunFrameHooks();
  void RunAfterFrameHooks();
  void BroadcastFocus(bool hasFocus);
  void BroadcastPause(bool paused);
  void BroadcastBack();
  std::size_t LiveComponentCount() const { return liveCount; }

  // Wiring by the world; a scene of no world (tools, some tests) has only null services.
  void SetServices(const SceneServices& value) { services = value; }
  const SceneServices& Services() const { return services; }
  // Destroys every root that does not survive scene loads (end of frame semantics skipped).
  void ClearForSceneLoad();

  // Called by objects and components when their state changes.
  void OnComponentAttached(Component& component);
  void OnActiveChanged(SceneObject& object);
  void OnEnabledChanged(Component& component);
  void OnRootAdded(std::unique_ptr<SceneObject> root, std::size_t index);
  std::unique_ptr<SceneObject> OnRootRemoved(SceneObject& root);

 private:
  void Activate(SceneObject& object);
  void Deactivate(SceneObject& object);
  void Refresh(Component& component);
  void MakeLive(Component& component);
  void MakeNotLive(Component& component);
  void Unlist(Component& component);
  // Writes whether its hooks are due into its slots; called wherever one of the flags changes.
  void UpdateDue(Component& component);
  void HoldForDestruction(Component& component);
  void DestroyNow(SceneObject& object);
  void RunDestroyHooks(Component& component);
  void SetSceneRecursive(SceneObject& object, Scene* owner);
  void CompactLive();
  SceneObject& FinishInstantiate(std::unique_ptr<SceneObject> copy, SceneObject* parent, bool hasPlacement,
                                 Vec3 position, Quat rotation);

  std::string name;
  std::vector<std::unique_ptr<SceneObject>> roots;
  // Hook order. Slots of destroyed components are null and those of disabled ones kept;
  // both are compacted away after the frame.
  std::vector<Component*> live;
  // The listed components whose class overrides OnFrame / OnAfterFrame, in the same order, so
  // a frame calls no empty hook; slots kept and compacted like those of `live`. Each slot says
  // beside its pointer whether the hook is due (live, started, not dying), so the loops step
  // over idle slots without reaching into the component.
  struct HookSlot {
    Component* component = nullptr;
    bool due = false;
  };
  std::vector<HookSlot> frameOrder;
  std::vector<HookSlot> afterFrameOrder;
  std::size_t liveCount = 0;
  // Ends of frames so far. A component off since an earlier one has lost its slot, as if the
  // lists were compacted every frame; they are, only once enough slots are idle.
  std::size_t compactions = 0;
  std::vector<Component*> pendingStart;
  std::vector<SceneObject*> destroyObjects;
  std::vector<Component*> destroyComponents;
  SceneServices services;
  int iterating = 0;
};

// Copies a hierarchy without a scene: structure, components (by registered type) and their
// fields, with internal references remapped. Used by instantiation and the tools.
std::unique_ptr<SceneObject> CloneHierarchy(const SceneObject& original);

namespace Detail {
// The copy's counterpart of a component of the original object: the same place among the
// components of its type (a component that could not be copied does not shift it).
template <class T>
T* Counterpart(const T& originalComponent, SceneObject& copy) {
  std::size_t rank = 0;
  for (const auto& c : originalComponent.Object().Components()) {
    if (c.get() == &originalComponent) break;
    if (c->TypeName() == originalComponent.TypeName()) ++rank;
  }
  for (const auto& c : copy.Components())
    if (c->TypeName() == originalComponent.TypeName() && rank-- == 0) return dynamic_cast<T*>(c.get());
  return nullptr;
}
}  // namespace Detail

template <class T>
T* Scene::Instantiate(const T& originalComponent, Vec3 position, Quat rotation, SceneObject* parent) {
  return Detail::Counterpart(originalComponent, Instantiate(originalComponent.Object(), position, rotation, parent));
}

template <class T>
T* Scene::Instantiate(const T& originalComponent, SceneObject* parent) {
  return Detail::Counterpart(originalComponent, Instantiate(originalComponent.Object(), parent));
}

template <class T>
T* Scene::FindComponent(bool includeInactive) const {
  for (const auto& root : roots)
    if (T* t = root->GetComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
void Scene::FindComponents(std::vector<T*>& out, bool includeInactive) const {
  for (const auto& root : roots) root->GetComponentsInChildren<T>(out, includeInactive);
}

}  // namespace Engine
