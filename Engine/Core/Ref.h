#pragma once
#include <concepts>
#include <cstdint>

#include "Engine/Core/Assert.h"

namespace Engine {

// Shared by an object or component and every Ref to it; outlives its owner so that a Ref
// can tell the owner is gone. Single-threaded, so the count is a plain integer.
struct LifeToken {
  bool alive = true;
  std::uint32_t holders = 1;

  static LifeToken* Create() { return new LifeToken(); }
  static void Retain(LifeToken* t) {
    if (t) ++t->holders;
  }
  // Out of line: GCC's use-after-free check cannot see that two holders share one count.
  static void Release(LifeToken* t);
};

// A weak reference to a scene object or component (or an interface a component implements).
// It reads as absent (null) once its target has been destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  // From anything that carries a life token (SceneObject, Component) and converts to T*.
  template <class U>
    requires std::convertible_to<U*, T*> && requires(U* u) { u->Lifetime(); }
  Ref(U* target) : ptr(target), token(target ? target->Lifetime() : nullptr) {
    LifeToken::Retain(token);
  }
  // From a pointer whose life token comes from elsewhere (an interface of a component).
  Ref(T* target, LifeToken* life) : ptr(target), token(target ? life : nullptr) { LifeToken::Retain(token); }
  Ref(const Ref& o) : ptr(o.ptr), token(o.token) { LifeToken::Retain(token); }
  Ref(Ref&& o) noexcept : ptr(o.ptr), token(o.token) {
    o.ptr = nullptr;
    o.token = nullptr;
  }
  template <class U>
    requires std::convertible_to<U*, T*>
  Ref(const Ref<U>& o) : ptr(o.Get()), token(o.Get() ? o.Token() : nullptr) {
    LifeToken::Retain(token);
  }
  Ref& operator=(const Ref& o) {
    if (this != &o) {
      LifeToken::Retain(o.token);
      LifeToken::Release(token);
      ptr = o.ptr;
      token = o.token;
    }
    return *this;
  }
  Ref& operator=(Ref&& o) noexcept {
    if (this != &o) {
      LifeToken::Release(token);
      ptr = o.ptr;
      token = o.token;
      o.ptr = nullptr;
      o.token = nullptr;
    }
    return *this;
  }
  ~Ref() { LifeToken::Release(token); }

  T* Get() const { return token && token->alive ? ptr : nullptr; }
  // Dereferencing an absent reference is a programmer error: test it (or use Get) first.
  T* operator->() const {
    T* target = Get();
    ENGINE_ASSERT(target, "an absent Ref was dereferenced");
    return target;
  }
  T& operator*() const {
    T* target = Get();
    ENGINE_ASSERT(target, "an absent Ref was dereferenced");
    return *target;
  }
  explicit operator bool() const { return Get() != nullptr; }
  void Reset() { *this = Ref(); }
  LifeToken* Token() const { return token; }

  friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }
  // As a.Get() == b, but the life token is read only when the pointers match: a pool looking
  // for one object among hundreds of references reads their pointers alone.
  friend bool operator==(const Ref& a, const T* b) {
    if (!b) return a.Get() == nullptr;
    return a.ptr == b && a.token && a.token->alive;
  }

 private:
  T* ptr = nullptr;
  LifeToken* token = nullptr;
};

}  // namespace Engine
