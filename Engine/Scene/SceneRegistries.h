#pragma once
#include <cstddef>
#include <span>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

#include "Engine/Core/Ref.h"
#include "Engine/Scene/ComponentList.h"
#include "Engine/Scene/Component.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"

namespace Engine {

class AudioListener;
class Camera;
class Canvas;
class EventDispatcher;
class Light;
class MeshRenderer;
class RenderEnvironment;
class HeightFieldSource;
class SceneObject;
class TrailRenderer;

// The tag of the object whose camera shows the world and, without a listener, hears it.
inline constexpr std::string_view MainCameraTag = "MainCamera";

// Whether `a` comes before `b` in scene order: depth first, parents before children, siblings
// (and roots) in order. Both must be in the same scene.
bool ComesBefore(const SceneObject& a, const SceneObject& b);
// The member that comes first in scene order, or null for none; `accept` filters.
template <class Accept>
Component* FirstInSceneOrder(std::span<Component* const> members, Accept&& accept);

// The slots of the services a game runs once per world (its director, its manager). A service
// claims its slot when it is created and gives it up when destroyed; a second one finds the slot
// taken. Keyed by type, so the engine needs no game names.
class ServiceSlots {
 public:
  ServiceSlots() { slots.reserve(8); }

  template <class T>
  T* Get() const {
    for (const auto& [key, holder] : slots)
      if (key == &Key<T>) return static_cast<T*>(holder.Get());
    return nullptr;
  }
  // False, leaving the slot as it is, when another live T holds it.
  template <class T>
  bool Claim(T& service) {
    for (auto& [key, holder] : slots)
      if (key == &Key<T>) {
        if (Component* current = holder.Get(); current && current != &service) return false;
        holder = Ref<Component>(&service);
        return true;
      }
    slots.emplace_back(&Key<T>, Ref<Component>(&service));
    return true;
  }
  // Only the holder empties its slot.
  template <class T>
  void Release(T& service) {
    for (auto& [key, holder] : slots)
      if (key == &Key<T> && holder.Get() == &service) holder.Reset();
  }

 private:
  template <class T>
  static constexpr char Key = 0;
  std::vector<std::pair<const void*, Ref<Component>>> slots;
};

// The lists a world keeps of its scene's components, reached through the scene's services:
// what the renderer draws, what the interface lays out and hits, where sound is heard from.
// Where a component class's interface parts (Graphic, Outline, LayoutRect) sit from its
// Component part, -1 for none: the interface walk asks at every component of every interface
// object every frame, and a class's bases never change.
struct InterfaceParts {
  const std::type_info* type = nullptr;
  std::ptrdiff_t graphic = -1;
  std::ptrdiff_t outline = -1;
  std::ptrdiff_t layout = -1;
};

struct SceneRegistries {
  SceneRegistries() { interfaceParts.reserve(32); }

  ComponentList<MeshRenderer> meshes{1024};
  ComponentList<TrailRenderer> trails{256};
  ComponentList<HeightFieldSource> terrains{4};
  ComponentList<Camera> cameras{4};
  ComponentList<Light> lights{4};
  ComponentList<RenderEnvironment> environments{4};
  ComponentList<Canvas> canvases{16};
  ComponentList<EventDispatcher> eventDispatchers{4};
  ComponentList<AudioListener> audioListeners{4};
  ServiceSlots services;
  // By class, as the interface walk first met each (a few dozen at most).
  std::vector<InterfaceParts> interfaceParts;

  // The main camera: of the live cameras on objects tagged MainCameraTag and not being
  // destroyed, the first in scene order; null when there is none.
  Component* MainCamera() const;
};

// The list `member` of the world the component's scene belongs to; null outside a world.
template <class T>
ComponentList<T>* ListOf(const Component& component, ComponentList<T> SceneRegistries::*member) {
  const Scene* scene = component.SceneOrNull();
  SceneRegistries* registries = scene ? scene->Services().registries : nullptr;
  return registries ? &(registries->*member) : nullptr;
}

template <class Accept>
Component* FirstInSceneOrder(std::span<Component* const> members, Accept&& accept) {
  Component* first = nullptr;
  for (Component* member : members)
    if (accept(*member) && (!first || ComesBefore(member->Object(), first->Object()))) first = member;
  return first;
}

}  // namespace Engine
