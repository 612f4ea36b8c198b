#include "Engine/Core/Assert.h"

#include <cstdio>
#include <cstdlib>

namespace Engine::Detail {

void AssertFailed(const char* condition, const char* message, const char* file, int line) {
  // Straight to stderr: the log may be what broke, and nothing after this runs.
  std::fprintf(stderr, "%s:%d: assertion failed: %s (%s)\n", file, line, message, condition);
  std::fflush(stderr);
  std::abort();
}

}  // namespace Engine::Detail
