/*
 * Reads the bound framebuffer as RGBA in one call, then copies it into the picture, dropping alpha
 * and reversing the rows.
 */
#include <GLES3/gl3.h>

#include "Engine/Render/Picture.h"

namespace Engine {

void ReadFramebuffer(int width, int height, Picture& image) {
  image.width = width;
  image.height = height;
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  // Asks for rows without padding, as the offsets below assume; the setting stays on the context
  // afterwards.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  image.rgb.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
  for (int y = 0; y < height; ++y) {
    // At height 3, picture row 0 comes from row 2.
    const std::uint8_t* from = rgba.data() + static_cast<std::size_t>(height - 1 - y) * static_cast<std::size_t>(width) * 4;
    std::uint8_t* to = image.rgb.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 3;
    for (int x = 0; x < width; ++x) {
      to[x * 3 + 0] = from[x * 4 + 0];
      to[x * 3 + 1] = from[x * 4 + 1];
      to[x * 3 + 2] = from[x * 4 + 2];
    }
  }
}

}  // namespace Engine
