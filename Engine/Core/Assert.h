#pragma once
#include <cstdio>
#include <cstdlib>

// Programmer errors (a null reference dereferenced, an index out of range, a component used
// outside any world): checked in test and sanitizer builds, compiled out of release programs.
// Data errors are never asserted: they are logged with the file and the reason.
#if defined(HARROWMARK_ASSERTS) && HARROWMARK_ASSERTS
#define ENGINE_ASSERT(condition, message)                                                           \
  do {                                                                                              \
    if (!(condition)) {                                                                             \
      std::fprintf(stderr, "%s:%d: assertion failed: %s (%s)\n", __FILE__, __LINE__, #condition, \
                   message);                                                                        \
      std::abort();                                                                                 \
    }                                                                                               \
  } while (false)
#else
#define ENGINE_ASSERT(condition, message) static_cast<void>(0)
#endif
