/*
 * Implements the nodes of the object tree: ownership of children and components, the active state,
 * and a placement stored relative to the parent with a lazily computed world copy. Setters change
 * local values and mark the subtree dirty, and the next world read recomputes from the topmost
 * dirty ancestor down. Changes of parent, active state or components are passed to the scene when
 * there is one, which then runs the hooks. Outside a scene the same tree operations run no hooks.
 */
#include "Engine/Scene/SceneObject.h"

#include <algorithm>

#include "Engine/Core/Log.h"
#include "Engine/Scene/Scene.h"

namespace Engine {

SceneObject::SceneObject(std::string objectName) : name(std::move(objectName)) {}

// The child list holds raw pointers but owns them, hence the explicit deletes.
SceneObject::~SceneObject() {
  // Children first, then components, so that nothing outlives what it may point at.
  for (SceneObject* child : children) delete child;
  children.clear();
  components.clear();
  token->alive = false;
  LifeToken::Release(token);
}

bool SceneObject::ActiveInHierarchy() const {
  for (const SceneObject* o = this; o; o = o->parent)
    if (!o->activeSelf) return false;
  return true;
}

void SceneObject::SetActive(bool value) {
  if (activeSelf == value) return;
  activeSelf = value;
  // The flag is already changed here because the scene reads the hierarchy state to choose between
  // activating and deactivating.
  if (scene) scene->OnActiveChanged(*this);
}

void SceneObject::MarkSurviveSceneLoad() {
  // A scene load looks at this flag on roots only, so the object has to leave its parent first.
  if (parent) SetParent(nullptr, true);
  survivesSceneLoad = true;
}

void SceneObject::MarkWorldDirty() {
  if (worldDirty) return;  // a dirty object's descendants are dirty already
  // Set before the components are told, so one that reads the world placement from its callback
  // gets a recomputed value.
  worldDirty = true;
  for (auto& component : components) component->OnTransformChanged();
  for (auto& child : children) child->MarkWorldDirty();
}

void SceneObject::UpdateWorld() const {
  if (!worldDirty) return;
  if (parent) {
    // Parents are brought up to date first, so a clean object never has a dirty ancestor, which
    // the early return in MarkWorldDirty relies on. With an unrotated parent at x = 10 and scale
    // 2, a local x of 3 ends up at 16.
    parent->UpdateWorld();
    worldRotation = Normalized(parent->worldRotation * localRotation);
    worldScale = Scale(parent->worldScale, localScale);
    worldPosition = parent->worldPosition + parent->worldRotation * Scale(parent->worldScale, localPosition);
  } else {
    worldPosition = localPosition;
    worldRotation = localRotation;
    worldScale = localScale;
  }
  worldDirty = false;
}

// The setters skip a value equal to the one held: an unchanged transform announces no move, so
// colliders and cached world values are not rebuilt for objects that stood still. An object
// already marked changed announces nothing again: nobody has read its placement since its
// components and descendants were told (reading a child cleans its ancestors first, so a
// marked object's descendants are all marked), so a second setter in a frame, or a child
// placed after its parent moved, walks nothing.
void SceneObject::SetLocalPosition(Vec3 value) {
  if (value == localPosition) return;
  localPosition = value;
  MarkWorldDirty();
}

void SceneObject::SetLocalRotation(Quat value) {
  // Normalized before the comparison, so a scaled version of the rotation already held normally
  // counts as unchanged.
  Quat normalized = Normalized(value);
  if (normalized == localRotation) return;
  localRotation = normalized;
  MarkWorldDirty();
}

void SceneObject::SetLocalScale(Vec3 value) {
  if (value == localScale) return;
  localScale = value;
  MarkWorldDirty();
}

namespace {
// An axis scaled to zero cannot be inverted; it maps to 0 instead of spreading infinities into
// local positions.
float SafeInverse(float v) { return v == 0.0f ? 0.0f : 1.0f / v; }
}  // namespace

Vec3 SceneObject::TransformPoint(Vec3 local) const {
  UpdateWorld();
  return worldPosition + worldRotation * Scale(worldScale, local);
}

// Undoes TransformPoint in reverse order: translation, rotation, then scale. For an unrotated
// object at x = 10 with scale 2, world 16 gives (16 - 10) / 2 = 3.
Vec3 SceneObject::InverseTransformPoint(Vec3 world) const {
  UpdateWorld();
  Vec3 unrotated = worldRotation.Inverse() * (world - worldPosition);
  return {unrotated.x * SafeInverse(worldScale.x), unrotated.y * SafeInverse(worldScale.y),
          unrotated.z * SafeInverse(worldScale.z)};
}

void SceneObject::SetPosition(Vec3 value) {
  SetLocalPosition(parent ? parent->InverseTransformPoint(value) : value);
}

void SceneObject::SetRotation(Quat value) {
  SetLocalRotation(parent ? parent->Rotation().Inverse() * value : value);
}

void SceneObject::SetPositionAndRotation(Vec3 position, Quat rotation) {
  SetPosition(position);
  SetRotation(rotation);
}

bool SceneObject::IsChildOf(const SceneObject& ancestor) const {
  for (const SceneObject* o = parent; o; o = o->parent)
    if (o == &ancestor) return true;
  return false;
}

SceneObject& SceneObject::Root() {
  SceneObject* o = this;
  while (o->parent) o = o->parent;
  return *o;
}

std::string SceneObject::Path() const {
  if (!parent) return name;
  return parent->Path() + "/" + name;
}

std::size_t SceneObject::SiblingIndex() const {
  if (parent) {
    for (std::size_t i = 0; i < parent->children.size(); ++i)
      if (parent->children[i] == this) return i;
  } else if (scene) {
    auto roots = scene->Roots();
    for (std::size_t i = 0; i < roots.size(); ++i)
      if (roots[i].get() == this) return i;
  }
  return 0;
}

void SceneObject::SetAsFirstSibling() {
  if (!parent) return;
  auto& siblings = parent->children;
  auto it = std::find(siblings.begin(), siblings.end(), this);
  // Moves this object to the front while the siblings before it shift back by one and keep their
  // order.
  std::rotate(siblings.begin(), it, it + 1);
}

// Walks one name per step and takes the first child that matches, without trying a later sibling
// of the same name if the rest of the path fails. An empty path returns this object.
SceneObject* SceneObject::FindChild(std::string_view relativePath) const {
  const SceneObject* current = this;
  while (!relativePath.empty()) {
    std::size_t slash = relativePath.find('/');
    std::string_view segment = relativePath.substr(0, slash);
    const SceneObject* next = nullptr;
    for (const auto& child : current->children)
      if (child->name == segment) {
        next = child;
        break;
      }
    if (!next) return nullptr;
    current = next;
    relativePath = slash == std::string_view::npos ? std::string_view{} : relativePath.substr(slash + 1);
  }
  return const_cast<SceneObject*>(current);
}

// Hands ownership to the caller, or returns null for an object with neither parent nor scene. The
// scene pointer and cached world values stay as they were, so whoever reattaches the object must
// mark it dirty.
std::unique_ptr<SceneObject> SceneObject::DetachFromParent() {
  if (parent) {
    auto& siblings = parent->children;
    auto it = std::find(siblings.begin(), siblings.end(), this);
    std::unique_ptr<SceneObject> self(*it);
    siblings.erase(it);
    parent = nullptr;
    return self;
  }
  if (scene) return scene->OnRootRemoved(*this);
  return nullptr;
}

void SceneObject::AdoptChild(std::unique_ptr<SceneObject> child, std::size_t index) {
  child->parent = this;
  index = std::min(index, children.size());
  // The pointer is released only after the insert, so the child is still owned if growing the list
  // throws.
  children.insert(children.begin() + static_cast<std::ptrdiff_t>(index), child.get());
  child.release();  // held by the list from here on
}

void SceneObject::SetParent(SceneObject* newParent, bool keepWorldPlacement) {
  if (newParent == parent) return;
  // Such a move would close a loop in the parent chain, and the walks up it would never end.
  if (newParent == this || (newParent && newParent->IsChildOf(*this))) {
    Log::Error("An object cannot become a child of itself or of its own descendant.", this);
    return;
  }
  if (newParent && newParent->scene != scene) {
    Log::Error("An object can only be moved under a parent in the same scene.", this);
    return;
  }
  if (!scene && (!parent || !newParent)) {
    Log::Error("Outside a scene an object is owned by its creator: it cannot become or stop being a root.", this);
    return;
  }
  // World values and the active state are read while the old parent is still attached, as both
  // depend on it.
  Vec3 position = Position();
  Quat rotation = Rotation();
  Vec3 lossy = LossyScale();
  bool wasActive = ActiveInHierarchy();
  std::unique_ptr<SceneObject> self = DetachFromParent();
  if (newParent) newParent->AdoptChild(std::move(self), newParent->children.size());
  else scene->OnRootAdded(std::move(self), scene->Roots().size());
  if (keepWorldPlacement) {
    if (newParent) {
      Vec3 parentScale = newParent->LossyScale();
      // Written directly because the forced marking below announces it. A world scale of 6 under a
      // parent scale of 2 becomes 3.
      localScale = {lossy.x * SafeInverse(parentScale.x), lossy.y * SafeInverse(parentScale.y),
                    lossy.z * SafeInverse(parentScale.z)};
    } else {
      localScale = lossy;
    }
    // Cleared so that MarkWorldDirty does not return early: an object that was already dirty must
    // still announce its new parent.
    worldDirty = false;
    MarkWorldDirty();
    SetPosition(position);
    SetRotation(rotation);
  } else {
    worldDirty = false;
    MarkWorldDirty();
  }
  // Hooks are needed only if the move changed the effective state, such as an active object going
  // under an inactive parent.
  if (scene && wasActive != ActiveInHierarchy()) scene->OnActiveChanged(*this);
}

SceneObject& SceneObject::AddChild(std::unique_ptr<SceneObject> child) {
  SceneObject& ref = *child;
  // The scene also passes itself and its services down the subtree and runs the activation hooks.
  if (scene) return scene->Adopt(std::move(child), this, false);
  AdoptChild(std::move(child), children.size());
  ref.worldDirty = false;
  ref.MarkWorldDirty();
  return ref;
}

Component* SceneObject::Attach(std::unique_ptr<Component> component) {
  Component* raw = component.get();
  raw->owner = this;
  raw->services = scene ? &scene->Services() : nullptr;
  components.push_back(std::move(component));
  // Comes last because creation hooks may run inside this call and need the owner, services and
  // list entry in place.
  if (scene) scene->OnComponentAttached(*raw);
  return raw;
}

}  // namespace Engine
