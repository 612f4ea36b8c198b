#pragma once
#include <memory>
#include <string>

namespace Engine {

// An OpenGL ES 3 context that needs no window and no display (Mesa's surfaceless platform),
// drawing into a framebuffer object of the size asked for. Current on this thread from
// creation until it is destroyed.
class OffscreenContext {
 public:
  // Null with the reason when the system offers no such context.
  static std::unique_ptr<OffscreenContext> Create(std::string& error);

  virtual ~OffscreenContext() = default;
  // Makes the framebuffer at least this size current and bound; false with the reason.
  virtual bool Bind(int width, int height, std::string& error) = 0;
  // The driver's name for itself, e.g. "llvmpipe".
  virtual std::string Renderer() const = 0;
};

}  // namespace Engine
