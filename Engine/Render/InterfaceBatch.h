#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "Engine/Math/Rect.h"
#include "Engine/Math/Rgba.h"
#include "Engine/Math/Vec2.h"

namespace Engine {

class Canvas;
class FontAtlas;
struct Glyph;
class Image;
class Outline;
class Scene;
class SceneObject;
class TextLabel;

// One corner of an interface triangle: screen pixels from the bottom-left, atlas texture
// coordinates and colour. A glyph of a text's outline also carries how far (in texture
// coordinates) the outline's four copies lie from it and the glyph's own box in the atlas
// (in 16-bit fractions); anything drawn as it is leaves both zero.
struct InterfaceVertex {
  Vec2 position;
  float u = 0.0f;
  float v = 0.0f;
  std::array<std::uint8_t, 4> color{};
  std::array<float, 2> outlineReach{};
  std::array<std::uint16_t, 4> glyphBox{};
};

// The whole interface of a scene as one list of triangles over one texture (the font atlas,
// whose full-coverage block colours the plain images): the canvases in drawing order, each
// one's graphics in hierarchy order, an outline's four shifted copies behind its graphic. A
// text's outline is one run of glyphs widened by the outline's reach, which the renderer
// covers wherever any of the four copies would (the same picture for a fifth of the glyphs
// four copies take).
// Filled images are cut to their fill (a radial fill as a fan clockwise from the top). The
// buffer keeps its capacity, so a steady frame allocates nothing. Each build writes over the
// last one's triangles and notes the stretches where anything differs, so a renderer compares
// and uploads only those; a text drawn where it was is not even copied.
class InterfaceBatch {
 public:
  static constexpr std::size_t MaximumVertices = 6 * 32768;

  InterfaceBatch();
  // `font` may be null or not loaded: then texts are left out and images still drawn.
  void Build(const Scene& scene, const FontAtlas* font);

  std::span<const InterfaceVertex> Vertices() const { return vertices; }
  // Half-open ranges of Vertices(), in order, outside which every vertex is as the last build
  // left it (a first build, or one grown past the last, has everything new among them).
  struct Span {
    std::size_t from = 0;
    std::size_t to = 0;
  };
  static constexpr std::size_t MaximumChangedSpans = 8;
  std::span<const Span> Changed() const { return std::span<const Span>(changed.data(), changedCount); }
  int GraphicsDrawn() const { return graphics; }
  int GlyphsDrawn() const { return glyphs; }

 private:
  void AddImage(const Image& image, Rect screen, const Outline* outline, float scale);
  void AddText(const TextLabel& label, Rect screen, const Outline* outline, float scale);
  // `outlineShift`: the run is an outline reaching that far (pixels) in both directions.
  void AddTextRun(const TextLabel& label, Rect screen, Rgba colour, float scale, Vec2 outlineShift = {},
                  bool outlined = false);
  void AddRadial(const Image& image, Rect r, Vec2 shift, Rgba colour);
  void Quad(Rect r, float u0, float v0, float u1, float v1, Rgba colour);
  void OutlineQuad(Rect r, const Glyph& glyph, Vec2 reach, Rgba colour);
  void Triangle(Vec2 a, Vec2 b, Vec2 c, Rgba colour);
  // A quad's two triangles from its corners (bottom-left, bottom-right, top-left, top-right).
  void PushQuad(const InterfaceVertex& bl, const InterfaceVertex& br, const InterfaceVertex& tl,
                const InterfaceVertex& tr);
  bool Room(std::size_t count);
  // Writes `count` vertices at the cursor over what the last build left there, noting them
  // changed where they differ.
  void Emit(const InterfaceVertex* from, std::size_t count);
  void MarkChanged(std::size_t from, std::size_t to);

  // A text as the last frame laid it out, with what its triangles follow from.
  struct LaidOutText {
    const FontAtlas* atlas = nullptr;
    std::array<float, 17> key{};
    std::string text;
    std::vector<InterfaceVertex> vertices;
    int glyphs = 0;
    // Where the last build that drew it put it, and that build's number.
    std::size_t at = 0;
    std::uint64_t build = ~std::uint64_t{0};
  };

  std::vector<InterfaceVertex> vertices;
  std::size_t written = 0;
  std::size_t lastCount = 0;
  std::uint64_t builds = 0;
  std::array<Span, MaximumChangedSpans> changed{};
  std::size_t changedCount = 0;
  std::vector<LaidOutText> texts;
  std::size_t textsDrawn = 0;
  const FontAtlas* atlas = nullptr;
  int graphics = 0;
  int glyphs = 0;
  bool overflowReported = false;
};

}  // namespace Engine
