/*
 * Draws the world into an offscreen framebuffer and reads the pixels back, for a caller's picture
 * or a PNG file. Each render first makes sure that the context and painter exist, then binds a
 * target of the device's screen size, paints and reads back, in that order.
 */
#include <GLES3/gl3.h>

#include "Engine/Platform/OffscreenContext.h"
#include "Engine/Runtime/FramePainter.h"
#include "Engine/Runtime/OffscreenCapture.h"
#include "Engine/Runtime/World.h"

namespace Engine {

OffscreenCapture::OffscreenCapture() = default;

OffscreenCapture::~OffscreenCapture() {
  // The painter's objects belong to the context: they go first.
  painter.reset();
  context.reset();
}

bool OffscreenCapture::Ready(std::string& error) {
  if (painter) return true;
  // Setup is tried once: a stored reason answers each later call without creating another context.
  if (!failure.empty()) return error = failure, false;
  context = OffscreenContext::Create(failure);
  if (context) {
    std::string bindError;
    if (context->Bind(16, 16, bindError)) {
      auto made = std::make_unique<FramePainter>();
      // The painter is kept only after it initialised, so a non-null painter means ready.
      if (made->Initialise(failure)) painter = std::move(made);
    } else {
      failure = bindError;
    }
  }
  if (!painter) {
    failure = "no offscreen OpenGL ES 3 rendering: " + failure;
    painter.reset();
    context.reset();
    error = failure;
    return false;
  }
  return true;
}

bool OffscreenCapture::Render(World& world, Picture& image, std::string& error) {
  return Render(world, image, error, 0, 0);
}

bool OffscreenCapture::Render(World& world, Picture& image, std::string& error, int sceneWidth, int sceneHeight) {
  if (!Ready(error)) return false;
  int width = world.GetDevice().ScreenWidth();
  int height = world.GetDevice().ScreenHeight();
  if (!context->Bind(width, height, error)) return false;
  // The shorter overload passes zeros, which select painting at full size.
  if (sceneWidth > 0 && sceneHeight > 0) {
    GLint target = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &target);
    painter->SetTargetFramebuffer(static_cast<unsigned>(target));
    painter->Paint(world, width, height, sceneWidth, sceneHeight);
    // Painting may leave another framebuffer bound for reading, so the target is bound again
    // before the pixels are read.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(target));
  } else {
    painter->Paint(world, width, height);
  }
  ReadFramebuffer(width, height, image);
  return true;
}

ScreenCapture::Result OffscreenCapture::Capture(World& world, const std::filesystem::path& file, std::string& error) {
  Picture image;
  // A failed bind also counts as NoRenderer; WriteFailed is kept for the PNG.
  if (!Render(world, image, error)) return Result::NoRenderer;
  return WritePng(file, image, error) ? Result::Written : Result::WriteFailed;
}

}  // namespace Engine
