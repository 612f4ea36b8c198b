#pragma once
#include <memory>
#include <string>

#include "Engine/Render/Picture.h"
#include "Engine/Render/ScreenCapture.h"

namespace Engine {

class FramePainter;
class OffscreenContext;

// Screenshots without a screen: an offscreen context, made on the first capture (runs that
// take none never touch the graphics driver), renders the world and writes a PNG.
class OffscreenCapture final : public ScreenCapture {
 public:
  OffscreenCapture();
  ~OffscreenCapture() override;

  Result Capture(World& world, const std::filesystem::path& file, std::string& error) override;
  // Renders the world into `image` without writing it; false with the reason.
  bool Render(World& world, Picture& image, std::string& error);
  // The same with the scene drawn at sceneWidth x sceneHeight and stretched, as the page does
  // on a dense screen.
  bool Render(World& world, Picture& image, std::string& error, int sceneWidth, int sceneHeight);
  // The painter, once a capture made it (null before or when no context could be made).
  FramePainter* Painter() { return painter.get(); }

 private:
  bool Ready(std::string& error);

  std::unique_ptr<OffscreenContext> context;
  std::unique_ptr<FramePainter> painter;
  std::string failure;  // why the context could not be made, once tried
};

}  // namespace Engine
