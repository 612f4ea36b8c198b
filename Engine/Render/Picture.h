#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace Engine {

// An 8-bit RGB picture, top row first.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;

  bool Empty() const { return width <= 0 || height <= 0; }
  const std::uint8_t* Pixel(int x, int y) const {
    return rgb.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
  }
};

// PNG files through the system's image library. False with a reason naming the file.
bool WritePng(const std::filesystem::path& file, const Picture& image, std::string& error);
bool ReadPng(const std::filesystem::path& file, Picture& image, std::string& error);

// The bound framebuffer's colour as an image (the graphics API reads bottom row first).
// Defined with the render library; needs a current context.
void ReadFramebuffer(int width, int height, Picture& image);

}  // namespace Engine
