#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// One rasterised glyph: its box relative to the pen on the baseline (pixels at the atlas's
// size, y up), where it lies in the atlas (texture coordinates) and how far it moves the pen.
struct Glyph {
  char32_t codePoint = 0;
  float left = 0.0f;
  float bottom = 0.0f;
  float right = 0.0f;
  float top = 0.0f;
  float u0 = 0.0f, v0 = 0.0f, u1 = 0.0f, v1 = 0.0f;
  float advance = 0.0f;
};

// A font rasterised once into a one-channel coverage atlas (Latin-1 and the punctuation and
// symbols interface texts use), with a block of full coverage that plain rectangles sample so
// that text and images share one texture and one draw call.
class FontAtlas {
 public:
  static constexpr int Width = 2048;
  static constexpr int Height = 1024;
  static constexpr float BakeSize = 64.0f;  // pixels from the lowest descent to the highest ascent

  // Reads and rasterises a TrueType file. False with the reason (file and what went wrong).
  bool Load(const std::filesystem::path& file, std::string& error);
  bool Loaded() const { return !glyphs.empty(); }

  // The glyph of a code point, else that of '?', else null (nothing loaded).
  const Glyph* Find(char32_t codePoint) const;
  // At BakeSize: the baseline's distance below the top of a line and the line's height.
  float Ascent() const { return ascent; }
  float LineHeight() const { return lineHeight; }
  // Width of one line of UTF-8 text in pixels at `pixelSize`.
  float Measure(std::string_view line, float pixelSize) const;

  const std::vector<std::uint8_t>& Bitmap() const { return bitmap; }
  // Texture coordinates of a texel of full coverage.
  float WhiteU() const { return whiteU; }
  float WhiteV() const { return whiteV; }

  // Where the interface's font is found on this system (Debian's fonts-dejavu-core).
  static std::filesystem::path DefaultFontFile();

 private:
  std::vector<std::uint8_t> bitmap;
  std::vector<Glyph> glyphs;  // sorted by code point
  const Glyph* fallback = nullptr;
  float ascent = 0.0f;
  float lineHeight = 0.0f;
  float whiteU = 0.0f;
  float whiteV = 0.0f;
};

// The next code point of UTF-8 text from byte `i`, which moves past it; a malformed byte reads
// as U+FFFD and moves one byte.
char32_t NextCodePoint(std::string_view text, std::size_t& i);

}  // namespace Engine
