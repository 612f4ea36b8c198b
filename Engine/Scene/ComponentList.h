#pragma once
#include <algorithm>
#include <cstddef>
#include <span>
#include <vector>

namespace Engine {

class Component;
template <class T>
class ListMembership;

// A world's list of the live components of one kind (enabled, on an active object, not
// destroyed), in the order they joined. Components join when enabled and leave when disabled
// or destroyed, so a query reads the list instead of walking the scene. Never owns them.
template <class T>
class ComponentList {
 public:
  explicit ComponentList(std::size_t reserved = 16) {
    items.reserve(reserved);
    components.reserve(reserved);
  }
  ComponentList(const ComponentList&) = delete;
  ComponentList& operator=(const ComponentList&) = delete;

  std::span<T* const> Items() const { return items; }
  // The same members as components, for queries that need no more than that (their object,
  // its tag, its place in the scene).
  std::span<Component* const> Components() const { return components; }
  std::size_t Size() const { return items.size(); }
  bool Empty() const { return items.empty(); }

 private:
  friend class ListMembership<T>;
  std::vector<T*> items;
  std::vector<Component*> components;
};

// The list a component stands in, kept by the component itself so that it leaves even when its
// scene has already let go of it (a world tears its scene down without hooks): at the latest
// when the component, and with it this member, is destroyed.
template <class T>
class ListMembership {
 public:
  ListMembership() = default;
  ListMembership(const ListMembership&) = delete;
  ListMembership& operator=(const ListMembership&) = delete;
  ~ListMembership() { Leave(); }

  // Joining twice, or joining no list, does nothing.
  void Join(ComponentList<T>* into, T& self) { Join(into, self, self); }
  // For a kind that is an interface a component implements rather than a component itself
  // (what the renderer draws a terrain from), so the list's reader needs neither the other.
  void Join(ComponentList<T>* into, T& self, Component& component) {
    if (list || !into) return;
    list = into;
    member = &self;
    list->items.push_back(&self);
    list->components.push_back(&component);
  }
  // Keeps the order of the others: it is the order components joined in.
  void Leave() {
    if (!list) return;
    auto& items = list->items;
    if (auto it = std::find(items.begin(), items.end(), member); it != items.end()) {
      list->components.erase(list->components.begin() + (it - items.begin()));
      items.erase(it);
    }
    list = nullptr;
    member = nullptr;
  }

 private:
  ComponentList<T>* list = nullptr;
  T* member = nullptr;
};

}  // namespace Engine
