/*
 * Checks how log entries reach captures, listeners and stderr. A LogCapture records the entries
 * written during its lifetime and holds back the stderr echo, so many tests create one just to
 * keep their output quiet. Listeners and the echo switch belong to the Log namespace and outlive a
 * single test, so each test removes what it added and restores the switch it changed. The later
 * tests change the set of receivers, or log again, from inside a callback, where dispatch must
 * stay valid.
 */
#include "Engine/Core/Log.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using Engine::LogCapture;
using Engine::LogEntry;
using Engine::LogLevel;
namespace Log = Engine::Log;

TEST(LogCapture, RecordsLevelMessageAndContext) {
  LogCapture capture;
  Log::Info("ready");
  Log::Warning("Weapon has no muzzle.");
  Log::Write(LogLevel::Error, "Missing template.", "Root/PlayerBase");
  Log::Warning("Weapon has no muzzle.");

  // A fatal assertion, because the lines below index into the entries.
  ASSERT_EQ(capture.Entries().size(), 4u);
  const LogEntry& error = capture.Entries()[2];
  EXPECT_EQ(error.level, LogLevel::Error);
  EXPECT_EQ(error.message, "Missing template.");
  EXPECT_EQ(error.context, "Root/PlayerBase");
  EXPECT_EQ(capture.Entries()[0].context, "");

  EXPECT_EQ(capture.Count(LogLevel::Warning), 2);
  // Count with a text matches the whole message, so the shortened text below finds 0, while
  // Contains accepts any part of a message.
  EXPECT_EQ(capture.Count(LogLevel::Warning, "Weapon has no muzzle."), 2);
  EXPECT_EQ(capture.Count(LogLevel::Error, "Weapon has no muzzle."), 0);
  EXPECT_EQ(capture.Count(LogLevel::Warning, "Weapon has no"), 0);
  EXPECT_TRUE(capture.Contains("no muzzle"));
  EXPECT_FALSE(capture.Contains("PlayerBase"));  // context is not message text

  capture.Clear();
  EXPECT_TRUE(capture.Entries().empty());
  // Clearing empties the record but does not end the capture.
  Log::Error("after clear");
  EXPECT_EQ(capture.Count(LogLevel::Error), 1);
}

TEST(LogCapture, OverlappingCapturesEndInAnyOrder) {
  auto outer = std::make_unique<LogCapture>();
  Log::Info("one");
  auto inner = std::make_unique<LogCapture>();
  Log::Info("two");
  // Entry two reached both captures; ending the older one must detach only that one, so three
  // still reaches inner.
  outer.reset();  // the older capture goes first
  Log::Info("three");

  ASSERT_EQ(inner->Entries().size(), 2u);
  EXPECT_EQ(inner->Entries()[0].message, "two");
  EXPECT_EQ(inner->Entries()[1].message, "three");
  inner.reset();

  // A capture made after both have ended shows that their removal left logging usable.
  LogCapture later;
  Log::Info("four");
  EXPECT_EQ(later.Entries().size(), 1u);
}

TEST(LogCapture, SilencesEchoWhileAlive) {
  // The switch is shared by the whole process, so its value is saved here and put back on the last
  // line.
  bool echo = Log::Echo();
  Log::SetEcho(true);
  {
    // Echo is on, so only the live capture can explain the empty stderr. The block ends the
    // capture before the next part, where echo must return.
    testing::internal::CaptureStderr();
    LogCapture capture;
    Log::Warning("quiet");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  }
  testing::internal::CaptureStderr();
  Log::Write(LogLevel::Warning, "Enemy has no route.", "Enemies/Tank");
  Log::Error("No camera.");
  // The context appears in parentheses only when there is one, and every entry ends its own line.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[warning] Enemy has no route. (Enemies/Tank)\n[error] No camera.\n");

  Log::SetEcho(false);
  testing::internal::CaptureStderr();
  Log::Info("off");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  Log::SetEcho(echo);
}

TEST(Log, ListenersSeeEveryEntryUntilRemoved) {
  LogCapture quiet;
  std::vector<std::string> first;
  std::vector<std::string> second;
  Log::ListenerId a = Log::AddListener([&](const LogEntry& e) { first.push_back(e.message); });
  Log::ListenerId b = Log::AddListener([&](const LogEntry& e) { second.push_back(e.message); });
  EXPECT_NE(a, b);
  Log::Info("x");
  Log::RemoveListener(a);
  Log::RemoveListener(a);       // twice is harmless
  Log::RemoveListener(123456);  // so is an unknown id
  Log::Warning("y");
  Log::RemoveListener(b);
  Log::Error("z");

  // Entry y was written after a was removed, and z after both were, so each list stops at a
  // different point.
  EXPECT_EQ(first, (std::vector<std::string>{"x"}));
  EXPECT_EQ(second, (std::vector<std::string>{"x", "y"}));
}

TEST(Log, ListenerMayRemoveItselfAndAddAnotherWhileCalled) {
  LogCapture quiet;
  std::vector<std::string> calls;
  // The ids are declared first because the callback refers to them by reference, and its own id is
  // known only once AddListener returns.
  Log::ListenerId late = 0;
  Log::ListenerId self = 0;
  // The callback goes on using its captures after removing itself, so the callable must stay alive
  // until it returns. The listener it adds must wait for the next entry: late sees 2 but not 1.
  self = Log::AddListener([&](const LogEntry& e) {
    calls.push_back("self " + e.message);
    Log::RemoveListener(self);
    late = Log::AddListener([&](const LogEntry& f) { calls.push_back("late " + f.message); });
  });
  Log::ListenerId after = Log::AddListener([&](const LogEntry& e) { calls.push_back("after " + e.message); });

  Log::Info("1");
  Log::Info("2");
  Log::RemoveListener(late);
  Log::RemoveListener(after);
  Log::Info("3");

  EXPECT_EQ(calls, (std::vector<std::string>{"self 1", "after 1", "after 2", "late 2"}));
}

TEST(Log, ListenerThatRemovesALaterOneSkipsIt) {
  LogCapture quiet;
  int laterCalls = 0;
  Log::ListenerId later = 0;
  // Listeners run in the order they were added, so this one removes the other before its turn for
  // the same entry.
  Log::ListenerId first = Log::AddListener([&](const LogEntry&) { Log::RemoveListener(later); });
  later = Log::AddListener([&](const LogEntry&) { ++laterCalls; });
  Log::Info("go");
  Log::RemoveListener(first);
  EXPECT_EQ(laterCalls, 0);
}

TEST(Log, ListenerThatAlwaysLogsStopsAfterAFewLevels) {
  LogCapture capture;
  int calls = 0;
  Log::ListenerId id = Log::AddListener([&](const LogEntry& e) {
    ++calls;
    Log::Warning("echo of " + e.message);
  });
  Log::Info("start");
  Log::RemoveListener(id);

  // Nested entries are recorded and passed on, but the chain is cut short.
  EXPECT_GE(calls, 2);
  EXPECT_LE(calls, 16);
  // Every call logs one more entry, and start adds one: 3 calls would leave 4 entries. The last
  // nested entry is recorded but no longer passed to the listener.
  EXPECT_EQ(static_cast<int>(capture.Entries().size()), calls + 1);
  EXPECT_TRUE(capture.Contains("echo of echo of start"));

  // Once unwound, listeners get entries again.
  int later = 0;
  Log::ListenerId plain = Log::AddListener([&](const LogEntry&) { ++later; });
  Log::Info("again");
  Log::RemoveListener(plain);
  EXPECT_EQ(later, 1);
}

TEST(Log, ListenerMayEndACapture) {
  auto capture = std::make_unique<LogCapture>();
  // The capture is destroyed while the entry is still being delivered, so dispatch must not touch
  // it afterwards.
  Log::ListenerId id = Log::AddListener([&](const LogEntry&) { capture.reset(); });
  Log::Info("first");
  Log::RemoveListener(id);
  EXPECT_EQ(capture, nullptr);
  LogCapture next;
  Log::Info("second");
  EXPECT_EQ(next.Entries().size(), 1u);
}
