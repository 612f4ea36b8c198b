#pragma once

#include <algorithm>
#include <cstddef>
#include <span>
#include <vector>

#include "Engine/Core/Ref.h"

namespace Harrowmark {

// The bookkeeping of one pool of reusable scene objects: every object it was given, a
// first-in-first-out queue of idle ones (reused oldest first) and the set of those in use.
// The owner creates, hides and re-parents the objects; the pool only says which is which.
// Objects are held weakly: one destroyed from outside reads as absent and is skipped.
//
// A capped pool takes at most `cap` objects and reserves every list to that once, so taking,
// using and returning never touch the heap. A growing pool (cap 0) grows its lists with the
// objects it is given, and only then.
template <class T>
class IdlePool {
 public:
  explicit IdlePool(std::size_t capacity = 0) { SetCap(capacity); }

  void SetCap(std::size_t newCap) {
    cap = newCap;
    if (cap > 0) Reserve(cap);
  }
  void Reserve(std::size_t count) {
    all.reserve(count);
    inUse.reserve(count);
    snapshot.reserve(count);
    GrowRing(count);
  }

  bool IsFull() const { return cap > 0 && all.size() >= cap; }
  std::size_t CreatedCount() const { return all.size(); }
  std::size_t IdleCount() const { return idleCount; }
  std::size_t InUseCount() const { return inUse.size() - inUseFront; }
  const std::vector<Engine::Ref<T>>& All() const { return all; }
  // In the order they were taken.
  std::span<const Engine::Ref<T>> InUse() const {
    return std::span<const Engine::Ref<T>>(inUse).subspan(inUseFront);
  }

  // A newly made object joins the pool idle; false when a capped pool is full.
  bool Add(T& object) {
    if (IsFull()) return false;
    all.emplace_back(&object);
    if (all.size() > ring.size()) GrowRing(std::max(all.capacity(), ring.size() * 2));
    PushIdle(object);
    return true;
  }

  // The oldest idle object that still exists, or null; it is now in use.
  T* Take() {
    while (idleCount > 0) {
      Engine::Ref<T> oldest = std::move(ring[head]);
      head = (head + 1) % ring.size();
      --idleCount;
      if (T* object = oldest.Get()) {
        // The gap at the front is used before the list would grow.
        if (inUseFront > 0 && inUse.size() == inUse.capacity()) CloseFrontGap();
        inUse.emplace_back(object);
        return object;
      }
    }
    return nullptr;
  }

  // Back to the idle queue; false (and nothing queued) when it was not in use, so an object
  // given back twice is queued once.
  bool Return(T& object) {
    const auto begin = inUse.begin() + static_cast<std::ptrdiff_t>(inUseFront);
    auto found = std::find(begin, inUse.end(), &object);
    if (found == inUse.end()) return false;
    // Objects come back roughly oldest first: the nearer side moves up, so returning the
    // oldest costs nothing whatever the number in use.
    if (found - begin < inUse.end() - found - 1) {
      std::move_backward(begin, found, found + 1);
      inUse[inUseFront].Reset();
      ++inUseFront;
    } else {
      inUse.erase(found);
    }
    if (inUseFront == inUse.size()) {
      inUse.clear();
      inUseFront = 0;
    }
    PushIdle(object);
    return true;
  }

  // Every object in use goes back through `recall`, which hides it and calls Return (or lets
  // it go). Recalling may edit the set, so a copy of it is walked.
  template <class F>
  void RecallAll(F recall) {
    snapshot.assign(inUse.begin() + static_cast<std::ptrdiff_t>(inUseFront), inUse.end());
    for (const Engine::Ref<T>& held : snapshot)
      if (T* object = held.Get()) recall(*object);
    snapshot.clear();
    // Objects destroyed from outside leave empty entries; none is in use any more.
    inUse.clear();
    inUseFront = 0;
  }

  // Idle again, all of them, in the order they were made.
  template <class F>
  void ResetAll(F reset) {
    for (std::size_t i = 0; i < idleCount; ++i) ring[(head + i) % ring.size()].Reset();
    head = 0;
    idleCount = 0;
    inUse.clear();
    inUseFront = 0;
    for (const Engine::Ref<T>& held : all)
      if (T* object = held.Get()) {
        reset(*object);
        PushIdle(*object);
      }
  }

  // The idle queue as a list, oldest first: for the state dump, never the frame.
  std::vector<Engine::Ref<T>> IdleList() const {
    std::vector<Engine::Ref<T>> list;
    list.reserve(idleCount);
    for (std::size_t i = 0; i < idleCount; ++i) list.push_back(ring[(head + i) % ring.size()]);
    return list;
  }

 private:
  void CloseFrontGap() {
    inUse.erase(inUse.begin(), inUse.begin() + static_cast<std::ptrdiff_t>(inUseFront));
    inUseFront = 0;
  }

  void PushIdle(T& object) {
    // The ring holds every object at most once, so it never needs more room than the pool.
    if (idleCount >= ring.size()) GrowRing(std::max<std::size_t>(4, ring.size() * 2));
    ring[(head + idleCount) % ring.size()] = Engine::Ref<T>(&object);
    ++idleCount;
  }

  void GrowRing(std::size_t size) {
    if (size <= ring.size()) return;
    std::vector<Engine::Ref<T>> grown(size);
    for (std::size_t i = 0; i < idleCount; ++i) grown[i] = std::move(ring[(head + i) % ring.size()]);
    ring = std::move(grown);
    head = 0;
  }

  std::vector<Engine::Ref<T>> all;
  std::vector<Engine::Ref<T>> ring;
  std::size_t head = 0;
  std::size_t idleCount = 0;
  // In use: the entries from inUseFront on; those before are a gap left by returns.
  std::vector<Engine::Ref<T>> inUse;
  std::size_t inUseFront = 0;
  std::vector<Engine::Ref<T>> snapshot;
  std::size_t cap = 0;
};

}  // namespace Harrowmark
