/*
 * Decodes UTF-8 text and looks up and measures glyphs in a loaded atlas. Measure walks the line
 * with NextCodePoint and adds up the advances of what Find returns, fallback included.
 */
#include "Engine/Render/FontAtlas.h"

#include <algorithm>

namespace Engine {

char32_t NextCodePoint(std::string_view text, std::size_t& i) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char first = byte(i);
  int length = first < 0x80 ? 1 : (first >> 5) == 0x6 ? 2 : (first >> 4) == 0xE ? 3 : (first >> 3) == 0x1E ? 4 : 0;
  if (length == 0 || i + static_cast<std::size_t>(length) > text.size()) {
    ++i;
    return 0xFFFD;
  }
  // The mask strips the length bits of the lead byte: C3 A9 gives 0x03, then 0x03 << 6 | 0x29 =
  // 0xE9.
  char32_t c = length == 1 ? first : first & (0x7F >> length);
  for (int k = 1; k < length; ++k) {
    unsigned char next = byte(i + static_cast<std::size_t>(k));
    if ((next >> 6) != 0x2) {
      // Skips only the lead byte, so a valid character starting at the offending byte is still
      // read.
      ++i;
      return 0xFFFD;
    }
    c = (c << 6) | (next & 0x3F);
  }
  i += static_cast<std::size_t>(length);
  return c;
}

const Glyph* FontAtlas::Find(char32_t codePoint) const {
  // Binary search, valid only because Load sorts the glyphs by code point.
  auto it = std::lower_bound(glyphs.begin(), glyphs.end(), codePoint,
                             [](const Glyph& g, char32_t c) { return g.codePoint < c; });
  if (it != glyphs.end() && it->codePoint == codePoint) return &*it;
  return fallback;
}

float FontAtlas::Measure(std::string_view line, float pixelSize) const {
  float scale = pixelSize / BakeSize;
  float width = 0.0f;
  for (std::size_t i = 0; i < line.size();) {
    char32_t c = NextCodePoint(line, i);
    if (c == '\n') break;
    if (const Glyph* g = Find(c)) width += g->advance * scale;
  }
  return width;
}

std::filesystem::path FontAtlas::DefaultFontFile() { return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"; }

}  // namespace Engine
