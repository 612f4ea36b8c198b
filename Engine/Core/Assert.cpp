/*
 * Passes failed asserts to a replaceable handler shared by all threads, or prints them to stderr
 * and answers false.
 */
#include "Engine/Core/Assert.h"

#include <atomic>
#include <cstdio>

namespace Engine {

namespace {
std::atomic<AssertHandler> handler{nullptr};
}  // namespace

AssertHandler SetAssertHandler(AssertHandler next) { return handler.exchange(next); }

namespace Detail {

bool AssertFailed(const char* condition, const char* message, const char* file, int line) {
  const AssertFailure failure{condition, message, file, line};
  // Loaded once, so a swap on another thread cannot come between the test and the call.
  if (AssertHandler installed = handler.load()) return installed(failure);
  std::fprintf(stderr, "%s:%d: assertion failed: %s (%s)\n", file, line, condition, message);
  return false;
}

}  // namespace Detail

}  // namespace Engine
