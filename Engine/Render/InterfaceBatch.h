#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "Engine/Math/Rect.h"
#include "Engine/Math/Rgba.h"
#include "Engine/Math/Vec2.h"

namespace Engine {

class Canvas;
class FontAtlas;
class Image;
class Outline;
class Scene;
class SceneObject;
class TextLabel;

// One corner of an interface triangle: screen pixels from the bottom-left, atlas texture
// coordinates and colour.
struct InterfaceVertex {
  Vec2 position;
  float u = 0.0f;
  float v = 0.0f;
  std::array<std::uint8_t, 4> color{};
};

// The whole interface of a scene as one list of triangles over one texture (the font atlas,
// whose full-coverage block colours the plain images): the canvases in drawing order, each
// one's graphics in hierarchy order, an outline's four shifted copies behind its graphic.
// Filled images are cut to their fill (a radial fill as a fan clockwise from the top). The
// buffer keeps its capacity, so a steady frame allocates nothing.
class InterfaceBatch {
 public:
  static constexpr std::size_t MaximumVertices = 6 * 32768;

  InterfaceBatch();
  // `font` may be null or not loaded: then texts are left out and images still drawn.
  void Build(const Scene& scene, const FontAtlas* font);

  std::span<const InterfaceVertex> Vertices() const { return vertices; }
  int GraphicsDrawn() const { return graphics; }
  int GlyphsDrawn() const { return glyphs; }

 private:
  void AddImage(const Image& image, Rect screen, const Outline* outline, float scale);
  void AddText(const TextLabel& label, Rect screen, const Outline* outline, float scale);
  void AddTextRun(const TextLabel& label, Rect screen, Vec2 shift, Rgba colour, float scale);
  void AddRadial(const Image& image, Rect r, Vec2 shift, Rgba colour);
  void Quad(Rect r, float u0, float v0, float u1, float v1, Rgba colour);
  void Triangle(Vec2 a, Vec2 b, Vec2 c, Rgba colour);
  bool Room(std::size_t count);

  std::vector<InterfaceVertex> vertices;
  const FontAtlas* atlas = nullptr;
  int graphics = 0;
  int glyphs = 0;
  bool overflowReported = false;
};

}  // namespace Engine
