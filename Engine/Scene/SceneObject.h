#pragma once
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Engine/Math/Quat.h"
#include "Engine/Math/Vec3.h"
#include "Engine/Scene/Component.h"
#include "Engine/Core/Ref.h"

namespace Engine {

class Scene;

// An entity of the scene graph: name, tag, layer, active flag, transform, ordered children
// and components. A parent owns its children and an object owns its components; a scene
// owns its roots. Objects outside any scene (template originals) never receive hooks.
class alignas(64) SceneObject {
 public:
  explicit SceneObject(std::string name = "New Object");
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;
  ~SceneObject();

  const std::string& Name() const { return name; }
  void SetName(std::string value) { name = std::move(value); }
  const std::string& Tag() const { return tag; }
  void SetTag(std::string value) { tag = std::move(value); }
  bool CompareTag(std::string_view value) const { return tag == value; }
  int Layer() const { return layer; }
  void SetLayer(int value) { layer = value; }
  LifeToken* Lifetime() const { return token; }

  // Active flags: its own, and in the hierarchy (itself and every ancestor active).
  bool ActiveSelf() const { return activeSelf; }
  bool ActiveInHierarchy() const;
  void SetActive(bool value);
  bool IsPendingDestroy() const { return pendingDestroy; }
  Scene* OwnerScene() const { return scene; }
  bool SurvivesSceneLoad() const { return survivesSceneLoad; }
  // Only a root object can survive; a child is made a root first, keeping its world placement.
  void MarkSurviveSceneLoad();

  // Transform. Local values are relative to the parent; world values are cached.
  Vec3 LocalPosition() const { return localPosition; }
  Quat LocalRotation() const { return localRotation; }
  Vec3 LocalScale() const { return localScale; }
  void SetLocalPosition(Vec3 value);
  void SetLocalRotation(Quat value);
  void SetLocalScale(Vec3 value);
  Vec3 LocalEulerAngles() const { return localRotation.EulerAngles(); }
  void SetLocalEulerAngles(Vec3 degrees) { SetLocalRotation(Quat::Euler(degrees)); }
  // Inline while the cached values hold: the frame reads placements far more often than it
  // changes them.
  Vec3 Position() const {
    if (worldDirty) UpdateWorld();
    return worldPosition;
  }
  Quat Rotation() const {
    if (worldDirty) UpdateWorld();
    return worldRotation;
  }
  Vec3 LossyScale() const {
    if (worldDirty) UpdateWorld();
    return worldScale;
  }
  void SetPosition(Vec3 value);
  void SetRotation(Quat value);
  void SetPositionAndRotation(Vec3 position, Quat rotation);
  Vec3 EulerAngles() const { return Rotation().EulerAngles(); }
  void SetEulerAngles(Vec3 degrees) { SetRotation(Quat::Euler(degrees)); }
  Vec3 Forward() const { return Rotation() * Vec3::Forward(); }
  Vec3 Right() const { return Rotation() * Vec3::Right(); }
  Vec3 Up() const { return Rotation() * Vec3::Up(); }
  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;
  Vec3 InverseTransformDirection(Vec3 world) const { return Rotation().Inverse() * world; }

  // Hierarchy.
  SceneObject* Parent() const { return parent; }
  // Keeps the world placement when asked, else the local values; null makes it a root.
  void SetParent(SceneObject* newParent, bool keepWorldPlacement = true);
  // Appends a child with its local placement (how loaders and copies build hierarchies).
  SceneObject& AddChild(std::unique_ptr<SceneObject> child);
  std::size_t ChildCount() const { return children.size(); }
  SceneObject* Child(std::size_t index) const { return index < children.size() ? children[index] : nullptr; }
  std::size_t SiblingIndex() const;
  // Moves it before its siblings (an interface draws it first, behind them); a root stays put.
  void SetAsFirstSibling();
  // A descendant by relative path ("Turret/Barrel"), including inactive ones.
  SceneObject* FindChild(std::string_view relativePath) const;
  bool IsChildOf(const SceneObject& ancestor) const;
  SceneObject& Root();
  // Names from the root joined with '/'.
  std::string Path() const;

  // Components.
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = component.get();
    Attach(std::move(component));
    return raw;
  }
  Component* AddComponent(std::unique_ptr<Component> component) { return Attach(std::move(component)); }
  template <class T>
  T* GetComponent() const {
    for (const auto& c : components)
      if (!c->pendingDestroy)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  void GetComponents(std::vector<T*>& out) const {
    for (const auto& c : components)
      if (!c->pendingDestroy)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  }
  // Depth first, parents before children; inactive objects only when asked.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const {
    for (const SceneObject* o = this; o; o = o->parent)
      if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
  }
  std::span<const std::unique_ptr<Component>> Components() const { return components; }

  // Depth-first walk, parents before children, including inactive descendants.
  template <class F>
  void ForEachInHierarchy(F&& visit) {
    visit(*this);
    for (std::size_t i = 0; i < children.size(); ++i) children[i]->ForEachInHierarchy(visit);
  }
  template <class F>
  void ForEachInHierarchy(F&& visit) const {
    visit(*this);
    for (std::size_t i = 0; i < children.size(); ++i) std::as_const(*children[i]).ForEachInHierarchy(visit);
  }

 private:
  friend class Scene;
  Component* Attach(std::unique_ptr<Component> component);
  void MarkWorldDirty();
  void UpdateWorld() const;
  std::unique_ptr<SceneObject> DetachFromParent();
  void AdoptChild(std::unique_ptr<SceneObject> child, std::size_t index);

  // The frame's walk reads the placement and the flags of every object it moves, draws or
  // asks: they fill the first cache line (the class is aligned to one), the local values and
  // the component list the second. Names, tag and children are for lookups and edits.
  SceneObject* parent = nullptr;
  Scene* scene = nullptr;
  mutable bool worldDirty = true;
  bool activeSelf = true;
  bool pendingDestroy = false;
  bool survivesSceneLoad = false;
  int layer = 0;
  mutable Vec3 worldPosition;
  mutable Quat worldRotation;
  mutable Vec3 worldScale = Vec3::One();
  Vec3 localPosition;
  Quat localRotation;
  Vec3 localScale = Vec3::One();
  std::vector<std::unique_ptr<Component>> components;
  // Owned, freed by the destructor. Plain pointers, so that taking one out of a long list (a
  // shot leaving its pool's root) moves pointers, not owners.
  std::vector<SceneObject*> children;
  LifeToken* token = LifeToken::Create();
  // Where it went in among the roots when it became one; roots removed before it since then
  // only move it towards the front, so its search starts here.
  std::size_t rootIndexHint = 0;
  std::string name;
  std::string tag = "Untagged";
};

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !ActiveInHierarchy()) return nullptr;
  if (T* t = GetComponent<T>()) return t;
  for (const auto& child : children) {
    if (!includeInactive && !child->activeSelf) continue;
    if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
  }
  return nullptr;
}

template <class T>
void SceneObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
  if (!includeInactive && !ActiveInHierarchy()) return;
  GetComponents<T>(out);
  for (const auto& child : children) {
    if (!includeInactive && !child->activeSelf) continue;
    child->GetComponentsInChildren<T>(out, includeInactive);
  }
}

template <class T>
T* Component::GetComponent() const {
  return owner ? owner->GetComponent<T>() : nullptr;
}

}  // namespace Engine
