#pragma once
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <typeinfo>

#include "Engine/Reflect/Fields.h"
#include "Engine/Core/Assert.h"
#include "Engine/Core/Ref.h"
#include "Engine/Scene/Routine.h"
#include "Engine/Scene/SceneServices.h"

namespace Engine {

class SceneObject;
class Scene;

// Behaviour attached to a scene object, driven by the engine's hooks in this order:
// OnCreate (once, when its object is first active), OnEnabled, OnFirstFrame (once, before its
// first OnFrame), OnFrame and OnAfterFrame each frame, OnDisabled, OnDestroyed. Owned by its
// object; everything else holds a Ref, which reads as absent once the component is destroyed.
class Component {
 public:
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  virtual ~Component();

  virtual std::string_view TypeName() const = 0;
  // The one description of the fields: loading, copying, the dump and the authoring tool.
  virtual void DescribeFields(FieldVisitor&) {}

  // Which of OnFrame and OnAfterFrame its class overrides, so the scene calls no empty ones
  // each frame. Written by ENGINE_COMPONENT; a class without one of its own is taken to
  // override both.
  static constexpr std::uint8_t FrameHook = 1;
  static constexpr std::uint8_t AfterFrameHook = 2;
  virtual std::uint8_t FrameHooksOverridden() const { return FrameHook | AfterFrameHook; }

  SceneObject& Object() const;
  SceneObject* OwnerOrNull() const { return owner; }
  // The scene and world its object lives in, and that world's clocks. Only for a component on
  // an object in a world's scene (asserted): template originals have none.
  Scene& GetScene() const;
  World& GetWorld() const;
  TimeState& Time() const {
    ENGINE_ASSERT(services && services->time, "the component's scene has no clocks");
    return *services->time;
  }
  // Null where GetScene / GetWorld would assert.
  Scene* SceneOrNull() const;
  World* WorldOrNull() const;
  bool Enabled() const { return enabled; }
  void SetEnabled(bool value);
  // Enabled, on an object active in the hierarchy, and not destroyed.
  bool IsActiveAndEnabled() const;
  bool IsCreated() const { return created; }
  bool IsPendingDestroy() const { return pendingDestroy; }
  LifeToken* Lifetime() const { return token; }

  // Routines owned by this component: they start only on an active object in the scene, keep
  // running while the component is disabled, and stop when its object is deactivated or the
  // component is destroyed.
  RoutineId StartRoutine(Routine routine);
  void StopRoutine(RoutineId id);
  void StopAllRoutines();
  bool IsRoutineRunning(RoutineId id) const;

  // Convenience lookups on the owning object.
  template <class T>
  T* GetComponent() const;

 protected:
  virtual void OnCreate() {}
  virtual void OnEnabled() {}
  virtual void OnFirstFrame() {}
  virtual void OnFrame() {}
  virtual void OnAfterFrame() {}
  virtual void OnDisabled() {}
  virtual void OnDestroyed() {}
  // The world placement of its object changed (it or an ancestor moved, turned, was scaled or
  // re-parented). Called once per change until something reads the placement again.
  virtual void OnTransformChanged() {}
  virtual void OnFocusChanged(bool /*hasFocus*/) {}
  virtual void OnPauseChanged(bool /*paused*/) {}
  // The player asked to go back: a phone's back gesture, the desktop's Escape key.
  virtual void OnBackRequested() {}

 private:
  friend class SceneObject;
  friend class Scene;
  SceneObject* owner = nullptr;
  // Its scene's services while its object is in a scene, kept with the object's scene: game
  // code reads the clocks many times a frame.
  const SceneServices* services = nullptr;
  LifeToken* token = LifeToken::Create();
  bool enabled = true;
  bool created = false;
  bool started = false;
  bool live = false;    // receiving hooks: created, enabled, object active
  bool listed = false;  // holds a slot in the scene's hook order (kept through a disable)
  bool pendingDestroy = false;
  bool queuedForStart = false;
  std::uint8_t frameHooks = 0;  // FrameHooksOverridden, asked once when first listed
  bool frameHooksKnown = false;
  std::size_t liveIndex = 0;
  std::size_t offSince = 0;  // the scene's compaction count when it stopped being live
  std::size_t frameIndex = 0;
  std::size_t afterFrameIndex = 0;
};

namespace Detail {
// Whether T, or a class between it and Component, declares the hook: naming it through T then
// gives a member of that class, not of Component. Only for T's own objects: a class derived
// from T without its own ENGINE_COMPONENT may override more.
template <class HookPointer>
constexpr std::uint8_t HookBit(HookPointer, std::uint8_t bit) {
  return std::is_same_v<HookPointer, void (Component::*)()> ? 0 : bit;
}
}  // namespace Detail

}  // namespace Engine

// In a component's class body: its type name for files, the registry and the dump.
#define ENGINE_COMPONENT(Type)                                                                  \
  static constexpr std::string_view StaticTypeName = #Type;                                    \
  std::string_view TypeName() const override { return StaticTypeName; }                        \
  std::uint8_t FrameHooksOverridden() const override {                                         \
    if (typeid(*this) != typeid(Type)) return ::Engine::Component::FrameHooksOverridden();      \
    return static_cast<std::uint8_t>(                                                          \
        ::Engine::Detail::HookBit(&Type::OnFrame, ::Engine::Component::FrameHook) |            \
        ::Engine::Detail::HookBit(&Type::OnAfterFrame, ::Engine::Component::AfterFrameHook)); \
  }
