#include "Engine/Scene/Scene.h"

#include <algorithm>

#include "Engine/Core/Assert.h"
#include "Engine/Core/Log.h"
#include "Engine/Scene/RoutineScheduler.h"

namespace Engine {

// Guards the live list against compaction while hooks run (hooks may enable, disable,
// create and destroy anything).
struct IterationGuard {
  explicit IterationGuard(int& c) : count(c) { ++count; }
  ~IterationGuard() { --count; }
  int& count;
};

Scene::Scene(std::string sceneName) : name(std::move(sceneName)) {
  live.reserve(4096);
  frameOrder.reserve(1024);
  afterFrameOrder.reserve(1024);
  pendingStart.reserve(1024);
  destroyObjects.reserve(256);
  destroyComponents.reserve(256);
}

Scene::~Scene() {
  // Tear down without hooks: the world is going away.
  for (auto& root : roots) SetSceneRecursive(*root, nullptr);
  roots.clear();
}

void Scene::SetSceneRecursive(SceneObject& object, Scene* owner) {
  object.scene = owner;
  for (auto& c : object.components) c->services = owner ? &owner->services : nullptr;
  for (auto& child : object.children) SetSceneRecursive(*child, owner);
}

SceneObject& Scene::CreateObject(std::string objectName, SceneObject* parent) {
  auto object = std::make_unique<SceneObject>(std::move(objectName));
  return Adopt(std::move(object), parent, false);
}

SceneObject& Scene::Adopt(std::unique_ptr<SceneObject> root, SceneObject* parent, bool keepWorldPlacement,
                          bool runHooks) {
  SceneObject& ref = *root;
  Vec3 position = root->localPosition;
  Quat rotation = root->localRotation;
  SetSceneRecursive(ref, this);
  if (parent && parent->scene == this) {
    parent->AdoptChild(std::move(root), parent->children.size());
    ref.worldDirty = false;
    ref.MarkWorldDirty();
    if (keepWorldPlacement) {
      ref.SetPosition(position);
      ref.SetRotation(rotation);
    }
  } else {
    OnRootAdded(std::move(root), roots.size());
  }
  if (runHooks) RunActivationHooks(ref);
  return ref;
}

void Scene::RunActivationHooks(SceneObject& object) {
  if (object.scene == this && object.ActiveInHierarchy()) Activate(object);
}

void Scene::OnRootAdded(std::unique_ptr<SceneObject> root, std::size_t index) {
  root->parent = nullptr;
  root->worldDirty = false;
  root->MarkWorldDirty();
  index = std::min(index, roots.size());
  root->rootIndexHint = index;
  roots.insert(roots.begin() + static_cast<std::ptrdiff_t>(index), std::move(root));
}

std::unique_ptr<SceneObject> Scene::OnRootRemoved(SceneObject& root) {
  // A shot going back to its pool is found among the shots that left before it, not behind
  // every enemy in the field: down from its hint first, then (after an insert in front) up.
  std::size_t found = roots.size();
  if (!roots.empty()) {
    std::size_t start = std::min(root.rootIndexHint, roots.size() - 1);
    for (std::size_t i = start + 1; i-- > 0;)
      if (roots[i].get() == &root) {
        found = i;
        break;
      }
    if (found == roots.size())
      for (std::size_t i = start + 1; i < roots.size(); ++i)
        if (roots[i].get() == &root) {
          found = i;
          break;
        }
  }
  if (found == roots.size()) return nullptr;
  std::unique_ptr<SceneObject> owned = std::move(roots[found]);
  roots.erase(roots.begin() + static_cast<std::ptrdiff_t>(found));
  return owned;
}

void Scene::OnComponentAttached(Component& component) {
  if (component.owner->ActiveInHierarchy()) Refresh(component);
}

void Scene::OnEnabledChanged(Component& component) { Refresh(component); }

void Scene::OnActiveChanged(SceneObject& object) {
  if (object.ActiveInHierarchy()) Activate(object);
  else Deactivate(object);
}

void Scene::Activate(SceneObject& object) {
  // Indices, not iterators: hooks may add components and children as we go.
  for (std::size_t i = 0; i < object.components.size(); ++i) Refresh(*object.components[i]);
  for (std::size_t i = 0; i < object.children.size(); ++i) {
    SceneObject& child = *object.children[i];
    if (child.activeSelf && object.ActiveInHierarchy()) Activate(child);
  }
}

void Scene::Deactivate(SceneObject& object) {
  for (std::size_t i = 0; i < object.components.size(); ++i) Refresh(*object.components[i]);
  for (std::size_t i = 0; i < object.children.size(); ++i) Deactivate(*object.children[i]);
}

void Scene::Refresh(Component& c) {
  SceneObject& o = *c.owner;
  bool active = o.scene == this && !o.pendingDestroy && !c.pendingDestroy && o.ActiveInHierarchy();
  if (active && !c.created) {
    c.created = true;
    c.OnCreate();
    active = o.scene == this && !o.pendingDestroy && !c.pendingDestroy && o.ActiveInHierarchy();
  }
  bool shouldLive = active && c.created && c.enabled;
  if (shouldLive && !c.live) {
    MakeLive(c);
    c.OnEnabled();
  } else if (!shouldLive && c.live) {
    MakeNotLive(c);
    c.OnDisabled();
    // Deactivating an object ends its components' routines; merely disabling one does not.
    if (services.routines && !o.ActiveInHierarchy()) services.routines->StopAll(&c);
  }
}

void Scene::MakeLive(Component& c) {
  c.live = true;
  ++liveCount;
  if (c.listed && c.offSince != compactions) Unlist(c);
  // A component switched off and on again before the list is compacted keeps its slot, so
  // its place in the hook order, and with it this frame's call if that is still to come.
  if (!c.listed) {
    c.listed = true;
    c.liveIndex = live.size();
    live.push_back(&c);
    if (!c.frameHooksKnown) {
      c.frameHooks = c.FrameHooksOverridden();
      c.frameHooksKnown = true;
    }
    if (c.frameHooks & Component::FrameHook) {
      c.frameIndex = frameOrder.size();
      frameOrder.push_back({&c, false});
    }
    if (c.frameHooks & Component::AfterFrameHook) {
      c.afterFrameIndex = afterFrameOrder.size();
      afterFrameOrder.push_back({&c, false});
    }
  }
  UpdateDue(c);
  if (!c.started && !c.queuedForStart) {
    c.queuedForStart = true;
    pendingStart.push_back(&c);
  }
}

void Scene::MakeNotLive(Component& c) {
  c.live = false;
  --liveCount;
  c.offSince = compactions;
  UpdateDue(c);
}

void Scene::Unlist(Component& c) {
  if (!c.listed) return;
  ENGINE_ASSERT(c.liveIndex < live.size() && live[c.liveIndex] == &c, "hook order lost track of a component");
  live[c.liveIndex] = nullptr;
  if (c.frameHooks & Component::FrameHook) frameOrder[c.frameIndex] = {};
  if (c.frameHooks & Component::AfterFrameHook) afterFrameOrder[c.afterFrameIndex] = {};
  c.listed = false;
}

void Scene::UpdateDue(Component& c) {
  if (!c.listed) return;
  const bool due = c.live && c.started && !c.pendingDestroy;
  if (c.frameHooks & Component::FrameHook) frameOrder[c.frameIndex].due = due;
  if (c.frameHooks & Component::AfterFrameHook) afterFrameOrder[c.afterFrameIndex].due = due;
}

void Scene::CompactLive() {
  if (iterating > 0) return;
  ++compactions;
  // The hook loops skip idle slots cheaply; going over every slot for each hidden shot does not.
  std::size_t idle = live.size() - liveCount;
  if (idle == 0 || idle * 4 <= live.size() + 64) return;
  std::size_t out = 0;
  for (Component* c : live) {
    if (!c) continue;
    if (!c->live) {
      c->listed = false;
      continue;
    }
    c->liveIndex = out;
    live[out++] = c;
  }
  live.resize(out);
  // Not live here means unlisted by the pass above: a component is in these lists only while
  // it is listed.
  auto compact = [](std::vector<HookSlot>& order, std::size_t Component::*index) {
    std::size_t kept = 0;
    for (const HookSlot slot : order) {
      Component* c = slot.component;
      if (!c || !c->live) continue;
      c->*index = kept;
      order[kept++] = slot;
    }
    order.resize(kept);
  };
  compact(frameOrder, &Component::frameIndex);
  compact(afterFrameOrder, &Component::afterFrameIndex);
}

void Scene::RunFirstFrameHooks() {
  IterationGuard guard(iterating);
  // Components made live by these hooks are started in the same pass.
  for (std::size_t i = 0; i < pendingStart.size(); ++i) {
    Component* c = pendingStart[i];
    if (!c) continue;
    pendingStart[i] = nullptr;
    c->queuedForStart = false;
    if (!c->live || c->pendingDestroy || c->started) continue;
    c->started = true;
    UpdateDue(*c);
    c->OnFirstFrame();
  }
  pendingStart.clear();
}

void Scene::RunFrameHooks() {
  IterationGuard guard(iterating);
  std::size_t count = frameOrder.size();
  for (std::size_t i = 0; i < count; ++i) {
    const HookSlot slot = frameOrder[i];
    if (slot.due) slot.component->OnFrame();
  }
}

void Scene::RunAfterFrameHooks() {
  IterationGuard guard(iterating);
  std::size_t count = afterFrameOrder.size();
  for (std::size_t i = 0; i < count; ++i) {
    const HookSlot slot = afterFrameOrder[i];
    if (slot.due) slot.component->OnAfterFrame();
  }
}

void Scene::BroadcastFocus(bool hasFocus) {
  IterationGuard guard(iterating);
  std::size_t count = live.size();
  for (std::size_t i = 0; i < count; ++i)
    if (Component* c = live[i]; c && c->live) c->OnFocusChanged(hasFocus);
}

void Scene::BroadcastPause(bool paused) {
  IterationGuard guard(iterating);
  std::size_t count = live.size();
  for (std::size_t i = 0; i < count; ++i)
    if (Component* c = live[i]; c && c->live) c->OnPauseChanged(paused);
}

void Scene::BroadcastBack() {
  IterationGuard guard(iterating);
  std::size_t count = live.size();
  for (std::size_t i = 0; i < count; ++i)
    if (Component* c = live[i]; c && c->live) c->OnBackRequested();
}

void Scene::Destroy(SceneObject& object) {
  if (object.pendingDestroy) return;
  if (object.scene != this) {
    Log::Error("Only objects in the scene can be destroyed; template originals belong to the resources.", &object);
    return;
  }
  object.ForEachInHierarchy([this](SceneObject& o) {
    o.pendingDestroy = true;
    for (auto& c : o.components) HoldForDestruction(*c);
  });
  destroyObjects.push_back(&object);
}

void Scene::Destroy(Component& component) {
  if (component.pendingDestroy) return;
  if (component.owner->scene != this) {
    Log::Error("Only components in the scene can be destroyed; template originals belong to the resources.",
               component.owner);
    return;
  }
  HoldForDestruction(component);
  destroyComponents.push_back(&component);
}

void Scene::HoldForDestruction(Component& c) {
  c.pendingDestroy = true;
  UpdateDue(c);
  // Its routines wait for the end of the frame like its hooks do: a defeated enemy's firing
  // routine must not fire once more.
  if (services.routines) services.routines->Hold(&c);
}

void Scene::RunDestroyHooks(Component& c) {
  c.pendingDestroy = true;
  UpdateDue(c);
  if (c.live) {
    MakeNotLive(c);
    c.OnDisabled();
  }
  Unlist(c);
  if (c.created) c.OnDestroyed();
  if (services.routines) services.routines->StopAll(&c);
  if (c.queuedForStart) {
    auto it = std::find(pendingStart.begin(), pendingStart.end(), &c);
    if (it != pendingStart.end()) *it = nullptr;
    c.queuedForStart = false;
  }
  c.token->alive = false;
}

void Scene::DestroyNow(SceneObject& object) {
  // Everything in the subtree is marked first, so that hooks cannot queue parts of it again.
  auto mark = [this](SceneObject& o) {
    o.pendingDestroy = true;
    for (auto& c : o.components) {
      c->pendingDestroy = true;
      UpdateDue(*c);
    }
  };
  object.ForEachInHierarchy(mark);
  object.ForEachInHierarchy([this](SceneObject& o) {
    for (std::size_t i = 0; i < o.components.size(); ++i) RunDestroyHooks(*o.components[i]);
  });
  object.ForEachInHierarchy([&mark](SceneObject& o) {
    mark(o);  // children a hook attached meanwhile go too
    o.token->alive = false;
  });
  // Queued entries inside this subtree are freed with it.
  SceneObject* root = &object;
  auto inside = [root](const SceneObject* o) { return o == root || o->IsChildOf(*root); };
  destroyObjects.erase(std::remove_if(destroyObjects.begin(), destroyObjects.end(), inside), destroyObjects.end());
  destroyComponents.erase(std::remove_if(destroyComponents.begin(), destroyComponents.end(),
                                         [&inside](Component* c) { return inside(c->owner); }),
                          destroyComponents.end());
  std::unique_ptr<SceneObject> owned = object.DetachFromParent();
  // `owned` frees the subtree here.
}

void Scene::DestroyImmediate(SceneObject& object) {
  if (object.scene != this) {
    Log::Error("Only objects in the scene can be destroyed; template originals belong to the resources.", &object);
    return;
  }
  DestroyNow(object);
}

void Scene::FlushDestroyed() {
  // Destruction hooks may destroy more; keep going until nothing is queued. An object whose
  // ancestor is queued too goes with the ancestor. Queued pointers are checked against the
  // remaining queue, so none is used after its object was freed.
  while (!destroyComponents.empty() || !destroyObjects.empty()) {
    while (!destroyComponents.empty()) {
      Component* c = destroyComponents.back();
      destroyComponents.pop_back();
      SceneObject& owner = *c->owner;
      if (owner.pendingDestroy) continue;  // its object goes as a whole
      RunDestroyHooks(*c);
      auto it = std::find_if(owner.components.begin(), owner.components.end(),
                             [c](const auto& p) { return p.get() == c; });
      if (it != owner.components.end()) owner.components.erase(it);
    }
    if (destroyObjects.empty()) break;
    SceneObject* object = destroyObjects.back();
    destroyObjects.pop_back();
    DestroyNow(*object);
  }
  CompactLive();
}

void Scene::ClearForSceneLoad() {
  for (auto& root : roots)
    if (!root->survivesSceneLoad) Destroy(*root);
  FlushDestroyed();
}

SceneObject* Scene::Find(std::string_view objectName, bool includeInactive) const {
  for (const auto& root : roots) {
    SceneObject* found = nullptr;
    // Depth first, parents before children, skipping inactive subtrees unless asked.
    auto search = [&](auto& self, SceneObject& o) -> void {
      if (found || (!includeInactive && !o.activeSelf)) return;
      if (o.name == objectName) {
        found = &o;
        return;
      }
      for (auto& child : o.children) self(self, *child);
    };
    search(search, *root);
    if (found) return found;
  }
  return nullptr;
}

SceneObject* Scene::FindByPath(std::string_view path) const {
  std::size_t slash = path.find('/');
  std::string_view rootName = path.substr(0, slash);
  for (const auto& root : roots) {
    if (root->name != rootName) continue;
    if (slash == std::string_view::npos) return root.get();
    if (SceneObject* found = root->FindChild(path.substr(slash + 1))) return found;
  }
  return nullptr;
}

SceneObject& Scene::Instantiate(const SceneObject& original, SceneObject* parent) {
  return FinishInstantiate(CloneHierarchy(original), parent, false, {}, {});
}

SceneObject& Scene::Instantiate(const SceneObject& original, Vec3 position, Quat rotation, SceneObject* parent) {
  return FinishInstantiate(CloneHierarchy(original), parent, true, position, rotation);
}

SceneObject& Scene::FinishInstantiate(std::unique_ptr<SceneObject> copy, SceneObject* parent, bool hasPlacement,
                                      Vec3 position, Quat rotation) {
  // Placed before the creation hooks run, so they already see where the copy stands.
  SceneObject& ref = Adopt(std::move(copy), parent, false, false);
  if (hasPlacement) ref.SetPositionAndRotation(position, rotation);
  RunActivationHooks(ref);
  return ref;
}

}  // namespace Engine
