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
//
// A member leaving only empties its slot, so that pooled objects going on and off cost the same
// whatever the number of others; the slots close up, keeping the order, before the list is next
// read, or when a join finds half the slots empty (a list nobody reads stays bounded).
template <class T>
class ComponentList {
 public:
  explicit ComponentList(std::size_t reserved = 16) {
    items.reserve(reserved);
    components.reserve(reserved);
    members.reserve(reserved);
  }
  ComponentList(const ComponentList&) = delete;
  ComponentList& operator=(const ComponentList&) = delete;

  std::span<T* const> Items() const {
    Compact();
    return items;
  }
  // The same members as components, for queries that need no more than that (their object,
  // its tag, its place in the scene).
  std::span<Component* const> Components() const {
    Compact();
    return components;
  }
  std::size_t Size() const { return items.size() - holes; }
  bool Empty() const { return Size() == 0; }

 private:
  friend class ListMembership<T>;

  void Compact() const {
    if (holes == 0) return;
    std::size_t kept = firstHole;
    for (std::size_t i = firstHole; i < items.size(); ++i) {
      if (!members[i]) continue;
      items[kept] = items[i];
      components[kept] = components[i];
      members[kept] = members[i];
      members[kept]->index = kept;
      ++kept;
    }
    items.resize(kept);
    components.resize(kept);
    members.resize(kept);
    holes = 0;
  }

  mutable std::vector<T*> items;
  mutable std::vector<Component*> components;
  mutable std::vector<ListMembership<T>*> members;  // null in an emptied slot
  mutable std::size_t holes = 0;
  mutable std::size_t firstHole = 0;  // meaningful while there are holes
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
    if (into->holes * 2 > into->items.size()) into->Compact();
    list = into;
    index = list->items.size();
    list->items.push_back(&self);
    list->components.push_back(&component);
    list->members.push_back(this);
  }
  // Keeps the order of the others: it is the order components joined in.
  void Leave() {
    if (!list) return;
    if (index + 1 == list->items.size()) {
      list->items.pop_back();
      list->components.pop_back();
      list->members.pop_back();
    } else {
      list->items[index] = nullptr;
      list->components[index] = nullptr;
      list->members[index] = nullptr;
      if (list->holes == 0 || index < list->firstHole) list->firstHole = index;
      ++list->holes;
    }
    list = nullptr;
  }

 private:
  friend class ComponentList<T>;
  ComponentList<T>* list = nullptr;
  std::size_t index = 0;  // its slot in the list, kept up by the list's compaction
};

}  // namespace Engine
