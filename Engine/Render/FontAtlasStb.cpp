/*
 * Rasterises a TrueType file into the font atlas with stb_truetype. Load checks the file's table
 * directory, packs the listed code point ranges into a bitmap, fills a white block in the corner,
 * then turns the packed boxes into sorted glyphs with texture coordinates. Everything is built in
 * locals and the members change only after the last check, so a false return leaves the atlas as
 * it was.
 */
#include <stb_truetype.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string_view>

#include "Engine/Render/FontAtlas.h"

namespace Engine {

namespace {

struct Range {
  int first;
  int count;
};

// Latin-1 and the punctuation, arrows and symbols an interface text may hold.
constexpr Range Ranges[] = {{32, 95}, {160, 96}, {0x2010, 0x18}, {0x2030, 0x10}, {0x2190, 4},
                            {0x25A0, 0x20}, {0x2605, 2}, {0x2713, 2}, {0xFFFD, 1}};

// A square of full coverage in the last corner of the atlas for plain rectangles.
constexpr int WhiteBlock = 4;

// Font files store numbers most significant byte first. The caller must make sure that four bytes
// exist from `at`.
std::uint32_t ReadBig32(const std::vector<unsigned char>& d, std::size_t at) {
  return static_cast<std::uint32_t>(d[at]) << 24 | static_cast<std::uint32_t>(d[at + 1]) << 16 |
         static_cast<std::uint32_t>(d[at + 2]) << 8 | d[at + 3];
}

// The rasteriser trusts the file's table directory; a file whose directory does not fit, or
// that lacks a table the rasteriser reads, is refused before it sees it.
bool LooksLikeTrueType(const std::vector<unsigned char>& d) {
  if (d.size() < 12) return false;
  std::uint32_t version = ReadBig32(d, 0);
  if (version != 0x00010000u && version != 0x74727565u /* 'true' */) return false;
  std::size_t tables = static_cast<std::size_t>(d[4]) << 8 | d[5];
  // The header takes 12 bytes and each table record 16, so 10 tables need at least 172 bytes
  // before the loop may read them.
  if (12 + tables * 16 > d.size()) return false;
  int required = 0;
  for (std::size_t t = 0; t < tables; ++t) {
    std::size_t record = 12 + t * 16;
    // Held in 64 bits so that the sum below cannot wrap: in 32 bits, offset 0xFFFFFFFF plus length
    // 2 would be 1 and pass the check.
    std::uint64_t offset = ReadBig32(d, record + 8);
    std::uint64_t length = ReadBig32(d, record + 12);
    if (offset + length > d.size()) return false;
    std::string_view tag(reinterpret_cast<const char*>(d.data() + record), 4);
    for (std::string_view needed : {"cmap", "head", "hhea", "hmtx", "loca", "glyf", "maxp"})
      if (tag == needed) ++required;
  }
  return required == 7;
}

}  // namespace

bool FontAtlas::Load(const std::filesystem::path& file, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return error = file.string() + ": cannot be read (is fonts-dejavu-core installed?)", false;
  std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Initialising stores a pointer to the font bytes in `info`, so `data` must outlive every use of
  // it below.
  stbtt_fontinfo info;
  if (!LooksLikeTrueType(data) || !stbtt_InitFont(&info, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0)))
    return error = file.string() + ": not a TrueType font", false;

  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(Width) * Height, 0);
  stbtt_pack_context pack;
  // The packer gets only the top 1019 rows. The white block starts at row 1020, so no glyph can
  // overlap it and an empty row lies between.
  if (!stbtt_PackBegin(&pack, pixels.data(), Width, Height - WhiteBlock - 1, Width, 1, nullptr))
    return error = file.string() + ": the glyph atlas cannot be prepared", false;
  stbtt_PackSetOversampling(&pack, 1, 1);
  std::vector<std::vector<stbtt_packedchar>> packed;
  std::vector<stbtt_pack_range> ranges;
  for (const Range& r : Ranges) packed.emplace_back(static_cast<std::size_t>(r.count));
  for (std::size_t i = 0; i < std::size(Ranges); ++i) {
    stbtt_pack_range range{};
    range.font_size = BakeSize;
    range.first_unicode_codepoint_in_range = Ranges[i].first;
    range.num_chars = Ranges[i].count;
    // The packer writes its results through this pointer, so `packed` must stay alive and
    // unresized until the glyphs are made.
    range.chardata_for_range = packed[i].data();
    ranges.push_back(range);
  }
  // Glyphs the font lacks are packed empty; a font too large for the atlas fails here.
  int ok = stbtt_PackFontRanges(&pack, data.data(), 0, ranges.data(), static_cast<int>(ranges.size()));
  stbtt_PackEnd(&pack);
  if (!ok) return error = file.string() + ": its glyphs do not fit the atlas", false;

  for (int y = Height - WhiteBlock; y < Height; ++y)
    for (int x = Width - WhiteBlock; x < Width; ++x) pixels[static_cast<std::size_t>(y) * Width + x] = 255;
  // Points at the middle of the block, (2048 - 2) / 2048 across, so even a linear filter mixes
  // only full-coverage texels.
  whiteU = (static_cast<float>(Width) - WhiteBlock * 0.5f) / Width;
  whiteV = (static_cast<float>(Height) - WhiteBlock * 0.5f) / Height;

  std::vector<Glyph> made;
  for (std::size_t i = 0; i < std::size(Ranges); ++i)
    for (int k = 0; k < Ranges[i].count; ++k) {
      char32_t c = static_cast<char32_t>(Ranges[i].first + k);
      // Glyph index 0 means the font lacks the character. Leaving it out lets Find answer with
      // '?'; the two spaces are kept without this test.
      if (c != ' ' && c != 0xA0 && stbtt_FindGlyphIndex(&info, static_cast<int>(c)) == 0) continue;
      const stbtt_packedchar& p = packed[i][static_cast<std::size_t>(k)];
      Glyph g;
      g.codePoint = c;
      g.left = p.xoff;
      g.right = p.xoff2;
      g.top = -p.yoff;  // the atlas runs downwards; glyph boxes run up from the baseline
      g.bottom = -p.yoff2;
      g.u0 = static_cast<float>(p.x0) / Width;
      g.u1 = static_cast<float>(p.x1) / Width;
      g.v0 = static_cast<float>(p.y0) / Height;
      g.v1 = static_cast<float>(p.y1) / Height;
      g.advance = p.xadvance;
      made.push_back(g);
    }
  std::sort(made.begin(), made.end(), [](const Glyph& a, const Glyph& b) { return a.codePoint < b.codePoint; });

  int ascentUnits = 0, descentUnits = 0, gapUnits = 0;
  stbtt_GetFontVMetrics(&info, &ascentUnits, &descentUnits, &gapUnits);
  // Maps ascent minus descent to BakeSize. With 1900 and -500 units the scale is 64 / 2400, giving
  // an ascent of about 50.7 pixels; descent is negative, hence the subtraction in the line height.
  float scale = stbtt_ScaleForPixelHeight(&info, BakeSize);
  bitmap = std::move(pixels);
  glyphs = std::move(made);
  ascent = static_cast<float>(ascentUnits) * scale;
  lineHeight = static_cast<float>(ascentUnits - descentUnits + gapUnits) * scale;
  // The old pointer refers to the replaced glyphs. It is cleared before the lookup because Find
  // returns `fallback` on a miss, so a font without '?' ends with null.
  fallback = nullptr;
  fallback = Find('?');
  return true;
}

}  // namespace Engine
