#include <stb_image.h>
#include <stb_image_write.h>

#include <cstring>

#include "Engine/Render/Picture.h"

namespace Engine {

bool WritePng(const std::filesystem::path& file, const Picture& image, std::string& error) {
  if (image.Empty()) {
    error = "cannot write " + file.string() + ": the picture is empty";
    return false;
  }
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  if (!stbi_write_png(file.string().c_str(), image.width, image.height, 3, image.rgb.data(), image.width * 3)) {
    error = "cannot write " + file.string() + " (is the folder writable?)";
    return false;
  }
  return true;
}

bool ReadPng(const std::filesystem::path& file, Picture& image, std::string& error) {
  int w = 0, h = 0, channels = 0;
  unsigned char* data = stbi_load(file.string().c_str(), &w, &h, &channels, 3);
  if (!data) {
    error = "cannot read " + file.string() + ": " + (stbi_failure_reason() ? stbi_failure_reason() : "unknown reason");
    return false;
  }
  image.width = w;
  image.height = h;
  image.rgb.assign(data, data + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
  stbi_image_free(data);
  return true;
}

}  // namespace Engine
