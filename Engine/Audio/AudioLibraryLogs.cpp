#include "Engine/Audio/AudioLibraryLogs.h"

#include <dlfcn.h>
#include <stdlib.h>

namespace Engine {

#if !defined(__EMSCRIPTEN__)
namespace {

// ALSA's handler type, declared here so no ALSA headers or link are needed: the library is
// only loaded when it is on the machine (OpenAL loads it the same way).
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int error, const char* format, ...);
using SetAlsaErrorHandler = int (*)(AlsaErrorHandler handler);

void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

}  // namespace
#endif

void QuietAudioLibraryLogs() {
#if !defined(__EMSCRIPTEN__)  // the browser's sound prints nothing of its own
  static bool done = false;
  if (done) return;
  done = true;
  if (::getenv("ALSOFT_LOGLEVEL") != nullptr) return;
  ::setenv("ALSOFT_LOGLEVEL", "0", 0);
  // Kept open for the life of the process: OpenAL's own load then finds this copy, handler set.
  void* alsa = ::dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
  if (!alsa) return;
  if (auto set = reinterpret_cast<SetAlsaErrorHandler>(::dlsym(alsa, "snd_lib_error_set_handler"))) set(IgnoreAlsaError);
#endif
}

}  // namespace Engine
