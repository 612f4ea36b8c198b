#pragma once
#include <filesystem>
#include <string>

namespace Engine {

class World;

// Takes pictures of a running world as its player would see it, for runs without a screen.
// The headless runner holds one when the program can render; without one, screenshots are a
// service this build cannot give.
class ScreenCapture {
 public:
  enum class Result { Written, NoRenderer, WriteFailed };

  virtual ~ScreenCapture() = default;
  // Renders the world at its screen size and writes a PNG file; the reason in `error` when not.
  virtual Result Capture(World& world, const std::filesystem::path& file, std::string& error) = 0;
};

}  // namespace Engine
