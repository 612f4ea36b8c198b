#pragma once

// Programmer errors: a null reference dereferenced, an index out of range, an engine call
// made where it cannot be honoured. Data errors are logged instead and never asserted.
// Active where HARROWMARK_ASSERTS is defined (the default, and so every test and sanitizer
// build); a failed check names the place and the condition, then aborts.
namespace Engine::Detail {
[[noreturn]] void AssertFailed(const char* condition, const char* message, const char* file, int line);
}  // namespace Engine::Detail

#if defined(HARROWMARK_ASSERTS)
#define ENGINE_ASSERT(condition, message)                                                     \
  do {                                                                                        \
    if (!(condition)) [[unlikely]]                                                            \
      ::Engine::Detail::AssertFailed(#condition, message, __FILE__, __LINE__);                \
  } while (false)
#else
#define ENGINE_ASSERT(condition, message) \
  do {                                    \
  } while (false)
#endif
