#include <stb_image.h>
#include <stb_image_write.h>

#include <cstring>
#include <string>

#include "Engine/Platform/WholeFile.h"
#include "Engine/Render/Picture.h"

namespace Engine {

bool WritePng(const std::filesystem::path& file, const Picture& image, std::string& error) {
  if (image.Empty()) {
    error = "cannot write " + file.string() + ": the picture is empty";
    return false;
  }
  // Encoded in memory, then written whole: the library's own file writing ignores a failed
  // write, which left a truncated picture on a full disk and reported success.
  std::string png;
  auto append = [](void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
  };
  if (!stbi_write_png_to_func(append, &png, image.width, image.height, 3, image.rgb.data(), image.width * 3)) {
    error = "cannot write " + file.string() + ": the picture could not be encoded";
    return false;
  }
  error = WriteWholeFile(file, png);
  return error.empty();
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
