#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace Engine {

using SubscriptionId = std::uint32_t;

// A multicast callback list raised synchronously. Handlers run in subscription order. During
// a Raise, handlers may subscribe, unsubscribe (themselves included), clear, raise again or
// destroy the event: one added is first called by the next Raise, one removed is not called
// again, and a destroyed event stops calling at once. Raising allocates nothing; only a
// Subscribe during a Raise, and the tidy-up after it, touch the heap.
template <class... Args>
class Event {
 public:
  Event() = default;
  Event(const Event& other) { CopyHandlersFrom(other); }
  Event& operator=(const Event& other) {
    if (this != &other) {
      Clear();
      CopyHandlersFrom(other);
    }
    return *this;
  }
  ~Event() {
    for (RaiseFrame* frame = raising; frame != nullptr; frame = frame->outer) frame->destroyed = true;
  }

  // Returns a non-zero id for Unsubscribe; an empty handler is ignored and gets 0.
  SubscriptionId Subscribe(std::function<void(Args...)> handler) {
    if (!handler) return 0;
    SubscriptionId id = nextId++;
    if (nextId == 0) nextId = 1;
    // A running handler lives in `slots`; growing that list now could move it mid-call.
    (raising != nullptr ? pending : slots).push_back(Slot{id, std::move(handler)});
    return id;
  }

  void Unsubscribe(SubscriptionId id) {
    if (id == 0) return;
    for (std::size_t i = 0; i < pending.size(); ++i) {
      if (pending[i].id == id) {
        pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(i));
        return;
      }
    }
    for (std::size_t i = 0; i < slots.size(); ++i) {
      if (slots[i].id != id) continue;
      if (raising != nullptr) {
        // The handler may be the one running: keep it alive, only silence it.
        slots[i].id = 0;
        removedDuringRaise = true;
      } else {
        slots.erase(slots.begin() + static_cast<std::ptrdiff_t>(i));
      }
      return;
    }
  }

  void Raise(Args... args) {
    if (slots.empty()) return;
    RaiseFrame frame{raising};
    raising = &frame;
    // Handlers subscribed during this Raise wait in `pending`, so `slots` keeps its length.
    const std::size_t count = slots.size();
    for (std::size_t i = 0; i < count; ++i) {
      if (slots[i].id == 0) continue;
      slots[i].handler(args...);
      if (frame.destroyed) return;
    }
    raising = frame.outer;
    if (raising == nullptr) Settle();
  }

  bool HasSubscribers() const {
    if (!pending.empty()) return true;
    for (const Slot& slot : slots) {
      if (slot.id != 0) return true;
    }
    return false;
  }

  void Clear() {
    pending.clear();
    if (raising != nullptr) {
      for (Slot& slot : slots) slot.id = 0;
      removedDuringRaise = !slots.empty();
    } else {
      slots.clear();
    }
  }

 private:
  struct Slot {
    SubscriptionId id = 0;  // 0 once unsubscribed during a Raise
    std::function<void(Args...)> handler;
  };

  // One per active Raise on the stack, so nested Raises and the destructor can find them all.
  struct RaiseFrame {
    RaiseFrame* outer = nullptr;
    bool destroyed = false;
  };

  void Settle() {
    if (removedDuringRaise) {
      std::erase_if(slots, [](const Slot& slot) { return slot.id == 0; });
      removedDuringRaise = false;
    }
    for (Slot& slot : pending) slots.push_back(std::move(slot));
    pending.clear();
  }

  void CopyHandlersFrom(const Event& other) {
    for (const Slot& slot : other.slots) {
      if (slot.id != 0) (raising != nullptr ? pending : slots).push_back(slot);
    }
    for (const Slot& slot : other.pending) (raising != nullptr ? pending : slots).push_back(slot);
    if (other.nextId > nextId) nextId = other.nextId;
  }

  std::vector<Slot> slots;
  std::vector<Slot> pending;
  RaiseFrame* raising = nullptr;
  SubscriptionId nextId = 1;
  bool removedDuringRaise = false;
};

}  // namespace Engine
