/*
 * Links nested routine frames into a chain: awaiting a routine hangs its frame under the outer one
 * and makes it the root's leaf to step next, and resuming the outer frame unlinks and destroys it.
 */
#include "Engine/Scene/Routine.h"

#include <string>

#include "Engine/Core/Log.h"

namespace Engine {

Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    DestroyChain(Release());
    handle = other.Release();
  }
  return *this;
}

Routine::~Routine() { DestroyChain(Release()); }

void Routine::DestroyChain(Handle frame) {
  if (!frame) return;
  // Unlinked before the frame is destroyed, so the promise's destructor finds no child to destroy
  // again.
  DestroyChain(std::exchange(frame.promise().child, nullptr));
  frame.destroy();
}

Routine::Promise::~Promise() { DestroyChain(std::exchange(child, nullptr)); }

void Routine::Promise::unhandled_exception() {
  if (parent) {
    failure = std::current_exception();
    return;
  }
#if defined(__cpp_exceptions)
  try {
    throw;
  } catch (const std::exception& error) {
    Log::Error(std::string("Routine ended by an exception: ") + error.what());
  } catch (...) {
    Log::Error("Routine ended by an exception");
  }
#endif
}

void Routine::Promise::NestedAwaiter::await_suspend(Handle frame) noexcept {
  outer = &frame.promise();
  Handle inner = nested.Release();
  Promise& innerPromise = inner.promise();
  innerPromise.parent = frame;
  innerPromise.root = outer->root;
  outer->child = inner;
  outer->root->leaf = inner;
  outer->root->transfer = true;
}

void Routine::Promise::NestedAwaiter::await_resume() {
  // Still null if the awaited routine was empty, because await_ready then skipped await_suspend.
  if (!outer) return;
  Handle inner = std::exchange(outer->child, nullptr);
  // Moved out first, because destroying the frame destroys its promise too.
  std::exception_ptr innerFailure = std::move(inner.promise().failure);
  inner.destroy();
  if (innerFailure) std::rethrow_exception(innerFailure);
}

}  // namespace Engine
