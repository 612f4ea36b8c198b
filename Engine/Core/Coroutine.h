#pragma once

// The one place that knows where the coroutine library lives: Emscripten's libc++ still ships
// only the Coroutines TS header, and its <coroutine> (when present) does not work without the
// compiler's C++20 coroutine support. Everything else uses Engine::coro.
#if __has_include(<coroutine>) && defined(__cpp_impl_coroutine)
#include <coroutine>
namespace Engine::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace Engine::coro
#elif __has_include(<experimental/coroutine>)
#include <experimental/coroutine>
namespace Engine::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace Engine::coro
#else
#error "No coroutine support: C++20 <coroutine> or <experimental/coroutine> is required"
#endif
