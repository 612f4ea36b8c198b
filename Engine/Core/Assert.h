#pragma once
#include <cstdlib>

// Programmer errors (a null reference dereferenced, an index out of range, a component used
// outside any world) are checked in every build, release programs included: the checks are a
// compare and a branch, and a wrong index caught at its place beats a corrupt frame later.
// Configuring with ENGINE_ASSERTS=OFF compiles them out. Data errors are never asserted: they are
// logged with the file and the reason.
namespace Engine {

struct AssertFailure {
  const char* condition;
  const char* message;
  const char* file;
  int line;
};

// Sees every failed assert. Returning false stops the program, as the default handler does after
// printing the failure; returning true carries on past the assert, which only a test that checks
// an assert fires should do, and only where going on is safe. Shared by every thread.
using AssertHandler = bool (*)(const AssertFailure& failure);

// Installs `handler` (null: the default) and returns the one it replaces (null: the default).
AssertHandler SetAssertHandler(AssertHandler handler);

namespace Detail {
// True when the handler lets the program go on.
bool AssertFailed(const char* condition, const char* message, const char* file, int line);
}  // namespace Detail

}  // namespace Engine

#if defined(ENGINE_ASSERTS) && ENGINE_ASSERTS
#define ENGINE_ASSERT(condition, message)                                                      \
  do {                                                                                         \
    if (!(condition) && !::Engine::Detail::AssertFailed(#condition, message, __FILE__, __LINE__)) \
      std::abort();                                                                            \
  } while (false)
#else
#define ENGINE_ASSERT(condition, message) static_cast<void>(0)
#endif
