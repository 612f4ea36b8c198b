/*
 * Sets out what happens when an event is raised, above all when a handler changes the event in the
 * middle of a raise. Handlers run in the order they subscribed. One added during a raise waits for
 * the next, one removed is skipped from then on, and a handler may clear, raise again or even
 * destroy the event it is called from. Each test records its calls in a list or counter and
 * compares the outcome after the raise.
 */
#include "Engine/Core/Event.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using Engine::Event;
using Engine::SubscriptionId;

namespace {
// Built by appending: GCC 12 misreports "literal" + std::string temporaries (-Wrestrict).
std::string Tag(const char* name, int n, const std::string& suffix = {}) {
  std::string tag = name;
  tag += std::to_string(n);
  tag += suffix;
  return tag;
}
}  // namespace

TEST(Event, CallsHandlersInOrderWithTheArguments) {
  Event<int, const std::string&> changed;
  std::vector<std::string> calls;
  changed.Subscribe([&](int n, const std::string& s) { calls.push_back(Tag("a", n, s)); });
  changed.Subscribe([&](int n, const std::string& s) { calls.push_back(Tag("b", n, s)); });
  changed.Raise(3, "x");
  EXPECT_EQ(calls, (std::vector<std::string>{"a3x", "b3x"}));
}

TEST(Event, UnsubscribeAndClearStopHandlers) {
  Event<> fired;
  EXPECT_FALSE(fired.HasSubscribers());
  fired.Raise();  // nothing to call

  int a = 0;
  int b = 0;
  SubscriptionId idA = fired.Subscribe([&] { ++a; });
  SubscriptionId idB = fired.Subscribe([&] { ++b; });
  EXPECT_NE(idA, 0u);
  EXPECT_NE(idA, idB);
  // Id 0 stands for "no subscription": a null handler gets it, and real subscriptions do not.
  EXPECT_EQ(fired.Subscribe(nullptr), 0u);
  EXPECT_TRUE(fired.HasSubscribers());

  fired.Unsubscribe(idA);
  // A repeated id, 0 and an id that was not handed out must all be ignored, leaving the second
  // handler in place.
  fired.Unsubscribe(idA);
  fired.Unsubscribe(0);
  fired.Unsubscribe(9999);
  fired.Raise();
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);

  fired.Clear();
  EXPECT_FALSE(fired.HasSubscribers());
  fired.Raise();
  EXPECT_EQ(b, 1);
}

TEST(Event, HandlerAddedDuringRaiseWaitsForTheNextRaise) {
  Event<> fired;
  std::vector<std::string> calls;
  fired.Subscribe([&] {
    calls.push_back("first");
    // The list is cleared before the second raise, so this condition holds again there and
    // subscribes another handler. That one has to wait too, which is why "added" appears only
    // once.
    if (calls.size() == 1) fired.Subscribe([&] { calls.push_back("added"); });
  });
  fired.Subscribe([&] { calls.push_back("second"); });
  fired.Raise();
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
  EXPECT_TRUE(fired.HasSubscribers());
  calls.clear();
  fired.Raise();
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "added"}));
}

TEST(Event, HandlerRemovedDuringRaiseIsNotCalledAfterwards) {
  Event<> fired;
  std::vector<std::string> calls;
  SubscriptionId self = 0;
  SubscriptionId later = 0;
  // Both ids are captured by reference and filled in before the first raise. The handler removes
  // itself while it is running, so the event must cope with losing the entry it is in the middle
  // of calling.
  self = fired.Subscribe([&] {
    calls.push_back("self");
    fired.Unsubscribe(self);
    fired.Unsubscribe(later);
  });
  later = fired.Subscribe([&] { calls.push_back("later"); });
  fired.Subscribe([&] { calls.push_back("last"); });
  fired.Raise();
  fired.Raise();
  EXPECT_EQ(calls, (std::vector<std::string>{"self", "last", "last"}));
}

TEST(Event, HandlerAddedAndRemovedInTheSameRaiseNeverRuns) {
  Event<> fired;
  int added = 0;
  fired.Subscribe([&] {
    // Removed before the raise that added it has ended, so it must not turn up in the second raise
    // either.
    SubscriptionId id = fired.Subscribe([&] { ++added; });
    fired.Unsubscribe(id);
  });
  fired.Raise();
  fired.Raise();
  EXPECT_EQ(added, 0);
}

TEST(Event, ClearDuringRaiseStopsTheRest) {
  Event<> fired;
  int after = 0;
  fired.Subscribe([&] {
    // Drops the running handler as well as the one that adds 100. The second raise therefore finds
    // only the fresh subscription, and the count ends at 1.
    fired.Clear();
    fired.Subscribe([&] { ++after; });  // a fresh subscription after the clear survives
  });
  fired.Subscribe([&] { after += 100; });
  fired.Raise();
  EXPECT_EQ(after, 0);
  fired.Raise();
  EXPECT_EQ(after, 1);
}

TEST(Event, NestedRaiseSeesTheSameHandlers) {
  Event<int> fired;
  std::vector<std::string> calls;
  fired.Subscribe([&](int depth) {
    calls.push_back(Tag("a", depth));
    // The inner raise runs to its end before the outer one moves on, so a1 and b1 come before b0.
    // The depth check stops the recursion.
    if (depth == 0) fired.Raise(1);
  });
  fired.Subscribe([&](int depth) { calls.push_back(Tag("b", depth)); });
  fired.Raise(0);
  EXPECT_EQ(calls, (std::vector<std::string>{"a0", "a1", "b1", "b0"}));
}

TEST(Event, DestroyedDuringRaiseStopsCalling) {
  auto fired = std::make_unique<Event<>>();
  int after = 0;
  fired->Subscribe([&] {
    Event<>* inner = fired.get();
    inner->Subscribe([&] { ++after; });
    // Kept as the last statement, so that nothing in this handler uses the event after it is gone.
    // Neither the handler just added nor the one subscribed below may run.
    fired.reset();
  });
  fired->Subscribe([&] { ++after; });
  fired->Raise();
  EXPECT_EQ(fired, nullptr);
  EXPECT_EQ(after, 0);
}

TEST(Event, CopyTakesTheLiveHandlers) {
  Event<> original;
  int a = 0;
  int b = 0;
  SubscriptionId idA = original.Subscribe([&] { ++a; });
  original.Subscribe([&] { ++b; });
  original.Unsubscribe(idA);
  // Taken after the first handler was removed, so only the second comes along. It still refers to
  // the same b, which is why raising the copy changes it.
  Event<> copy = original;
  copy.Raise();
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
  // The copy's own subscriptions do not collide with the ones it took over.
  SubscriptionId idC = copy.Subscribe([&] { ++a; });
  // If the new id matched that of the handler taken over, this would remove the wrong one and b
  // would stay at 1.
  copy.Unsubscribe(idC);
  copy.Raise();
  EXPECT_EQ(b, 2);
  EXPECT_EQ(a, 0);
}
