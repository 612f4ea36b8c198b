#include "Engine/Render/InterfaceBatch.h"

#include <cmath>
#include <cstring>

#include "Engine/Core/Log.h"
#include "Engine/Math/MathUtil.h"
#include "Engine/Render/FontAtlas.h"
#include "Engine/Scene/Scene.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/InterfaceRaycast.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/Outline.h"
#include "Engine/UI/TextLabel.h"

namespace Engine {

namespace {

std::array<std::uint8_t, 4> Pack(Rgba c) {
  auto ch = [](float v) { return static_cast<std::uint8_t>(std::lround(Clamp01(v) * 255.0f)); };
  return {ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
}

Rect Shifted(Rect r, Vec2 by) { return {r.x + by.x, r.y + by.y, r.width, r.height}; }

// The outline's colour for a graphic drawn in `colour`.
Rgba OutlineColour(const Outline& outline, Rgba colour) {
  Rgba c = outline.effectColor;
  if (outline.useGraphicAlpha) c.a *= colour.a;
  return c;
}

// The four shifts of an outline, in screen pixels.
std::array<Vec2, 4> OutlineShifts(const Outline& outline, float scale) {
  float x = outline.effectDistance.x * scale;
  float y = outline.effectDistance.y * scale;
  return {Vec2{x, y}, Vec2{x, -y}, Vec2{-x, y}, Vec2{-x, -y}};
}

// Where a ray from the middle of `r` at `degrees` clockwise from straight up leaves it.
Vec2 OnBorder(Rect r, float degrees) {
  float a = degrees * DegToRad;
  Vec2 d{std::sin(a), std::cos(a)};
  float hw = r.width * 0.5f, hh = r.height * 0.5f;
  float sx = std::fabs(d.x) > 1e-6f ? hw / std::fabs(d.x) : 1e30f;
  float sy = std::fabs(d.y) > 1e-6f ? hh / std::fabs(d.y) : 1e30f;
  float s = std::min(sx, sy);
  Vec2 c = r.Center();
  return {c.x + d.x * s, c.y + d.y * s};
}

}  // namespace

InterfaceBatch::InterfaceBatch() {
  vertices.reserve(MaximumVertices);
  texts.reserve(256);
}

void InterfaceBatch::Build(const Scene& scene, const FontAtlas* font) {
  ++builds;
  lastCount = vertices.size();
  written = 0;
  changedCount = 0;
  graphics = 0;
  glyphs = 0;
  textsDrawn = 0;
  atlas = font && font->Loaded() ? font : nullptr;
  // The same walk the interface ray cast takes, so what is hit is what is drawn on top.
  ForEachGraphicInDrawOrder(scene, [this](const DrawnGraphic& drawn) {
    if (drawn.graphic.Kind() == GraphicKind::Image)
      AddImage(static_cast<const Image&>(drawn.graphic), drawn.screen, drawn.outline, drawn.pixelsPerUnit);
    else
      AddText(static_cast<const TextLabel&>(drawn.graphic), drawn.screen, drawn.outline, drawn.pixelsPerUnit);
  });
  vertices.resize(written);
}

void InterfaceBatch::MarkChanged(std::size_t from, std::size_t to) {
  // Writes come in order: a stretch close behind the last one joins it (a gap is not worth a
  // call of its own), as does everything once the list is full.
  constexpr std::size_t SmallestGap = 96;
  if (changedCount > 0 && (from <= changed[changedCount - 1].to + SmallestGap || changedCount == MaximumChangedSpans)) {
    changed[changedCount - 1].to = to;
    return;
  }
  changed[changedCount++] = {from, to};
}

void InterfaceBatch::Emit(const InterfaceVertex* from, std::size_t count) {
  const std::size_t at = written;
  written += count;
  if (vertices.size() < written) vertices.resize(written);
  InterfaceVertex* to = vertices.data() + at;
  // Past the last build's end nothing is as it was, whatever the bytes there say.
  if (at + count <= lastCount && std::memcmp(to, from, count * sizeof(InterfaceVertex)) == 0) return;
  std::memcpy(to, from, count * sizeof(InterfaceVertex));
  MarkChanged(at, written);
}

bool InterfaceBatch::Room(std::size_t count) {
  if (written + count <= MaximumVertices) return true;
  if (!overflowReported) {
    Log::Warning("The interface holds more than the renderer draws in one frame; the rest is left out.");
    overflowReported = true;
  }
  return false;
}

void InterfaceBatch::Quad(Rect r, float u0, float v0, float u1, float v1, Rgba colour) {
  if (r.width <= 0.0f || r.height <= 0.0f || !Room(6)) return;
  auto c = Pack(colour);
  InterfaceVertex bl{{r.x, r.y}, u0, v1, c}, br{{r.XMax(), r.y}, u1, v1, c};
  InterfaceVertex tl{{r.x, r.YMax()}, u0, v0, c}, tr{{r.XMax(), r.YMax()}, u1, v0, c};
  PushQuad(bl, br, tl, tr);
}

void InterfaceBatch::PushQuad(const InterfaceVertex& bl, const InterfaceVertex& br, const InterfaceVertex& tl,
                              const InterfaceVertex& tr) {
  const InterfaceVertex quad[6] = {bl, br, tr, bl, tr, tl};
  Emit(quad, 6);
}

void InterfaceBatch::Triangle(Vec2 a, Vec2 b, Vec2 c, Rgba colour) {
  if (!Room(3)) return;
  auto packed = Pack(colour);
  float u = atlas ? atlas->WhiteU() : 0.0f, v = atlas ? atlas->WhiteV() : 0.0f;
  const InterfaceVertex triangle[3] = {{a, u, v, packed}, {b, u, v, packed}, {c, u, v, packed}};
  Emit(triangle, 3);
}

void InterfaceBatch::AddRadial(const Image& image, Rect r, Vec2 shift, Rgba colour) {
  float sweep = image.FillAmount() * 360.0f;
  if (sweep <= 0.0f) return;
  r = Shifted(r, shift);
  Vec2 centre = r.Center();
  // Steps of at most 10 degrees, plus the corners, so the fan follows the rectangle exactly.
  float corners[4];
  float cornerAngle = std::atan2(r.width, r.height) * RadToDeg;
  corners[0] = cornerAngle;
  corners[1] = 180.0f - cornerAngle;
  corners[2] = 180.0f + cornerAngle;
  corners[3] = 360.0f - cornerAngle;
  float from = 0.0f;
  Vec2 previous = OnBorder(r, 0.0f);
  int nextCorner = 0;
  while (from < sweep) {
    float to = std::min(from + 10.0f, sweep);
    while (nextCorner < 4 && corners[nextCorner] <= from) ++nextCorner;
    if (nextCorner < 4 && corners[nextCorner] < to) to = corners[nextCorner];
    Vec2 point = OnBorder(r, to);
    Triangle(centre, previous, point, colour);
    previous = point;
    from = to;
  }
}

void InterfaceBatch::AddImage(const Image& image, Rect screen, const Outline* outline, float scale) {
  Rgba colour = image.DrawColor();
  if (colour.a <= 0.0f) return;
  ++graphics;
  bool radial = image.type == ImageType::Filled && image.fillMethod == ImageFillMethod::Radial360;
  Rect area = radial ? screen : image.FilledRect(screen);
  float u = atlas ? atlas->WhiteU() : 0.0f, v = atlas ? atlas->WhiteV() : 0.0f;
  auto draw = [&](Vec2 shift, Rgba c) {
    if (radial)
      AddRadial(image, area, shift, c);
    else
      Quad(Shifted(area, shift), u, v, u, v, c);
  };
  if (outline)
    for (Vec2 shift : OutlineShifts(*outline, scale)) draw(shift, OutlineColour(*outline, colour));
  draw({0, 0}, colour);
}

void InterfaceBatch::AddText(const TextLabel& label, Rect screen, const Outline* outline, float scale) {
  if (!atlas || label.Text().empty()) return;
  Rgba colour = label.DrawColor();
  if (colour.a <= 0.0f) return;
  ++graphics;
  Vec2 reach{};
  Rgba outlineColour = Rgba::Clear();
  if (outline) {
    Vec2 shift = OutlineShifts(*outline, scale)[0];
    reach = {std::fabs(shift.x), std::fabs(shift.y)};
    outlineColour = OutlineColour(*outline, colour);
  }
  // A text's triangles follow from these alone, so a text drawn as in the last frame (texts
  // change at most ten times a second) is copied instead of laid out glyph by glyph again.
  const std::array<float, 17> key{static_cast<float>(label.fontSize) * scale,
                                  label.lineSpacing,
                                  static_cast<float>(label.alignment),
                                  screen.x,
                                  screen.y,
                                  screen.width,
                                  screen.height,
                                  colour.r,
                                  colour.g,
                                  colour.b,
                                  colour.a,
                                  outlineColour.r,
                                  outlineColour.g,
                                  outlineColour.b,
                                  outline ? outlineColour.a : -1.0f,
                                  reach.x,
                                  reach.y};
  // Texts are looked for in drawing order first; a label shown or hidden before others shifts
  // the order, so a miss looks through the later entries for the same inputs and moves the
  // match into place (the entries are a pure memo: any with equal inputs will do).
  if (textsDrawn == texts.size()) texts.emplace_back();
  auto same = [&](const LaidOutText& t) { return t.atlas == atlas && t.key == key && t.text == label.Text(); };
  if (!same(texts[textsDrawn]))
    for (std::size_t i = textsDrawn + 1; i < texts.size(); ++i)
      if (same(texts[i])) {
        std::swap(texts[textsDrawn], texts[i]);
        break;
      }
  LaidOutText& cached = texts[textsDrawn++];
  if (same(cached)) {
    const std::size_t count = cached.vertices.size();
    if (!Room(count)) return;
    glyphs += cached.glyphs;
    const bool drawnLastBuild = cached.build + 1 == builds;
    const std::size_t drawnAt = cached.at;
    cached.build = builds;
    cached.at = written;
    // Drawn at this very place by the last build, and nothing has been written there since.
    if (drawnLastBuild && drawnAt == written && written + count <= lastCount) {
      written += count;
      return;
    }
    Emit(cached.vertices.data(), count);
    return;
  }
  const std::size_t firstVertex = written;
  const int glyphsBefore = glyphs;
  if (outline) AddTextRun(label, screen, outlineColour, scale, reach, true);
  AddTextRun(label, screen, colour, scale);
  cached.atlas = atlas;
  cached.key = key;
  cached.text = label.Text();
  cached.vertices.assign(vertices.begin() + static_cast<std::ptrdiff_t>(firstVertex),
                         vertices.begin() + static_cast<std::ptrdiff_t>(written));
  cached.glyphs = glyphs - glyphsBefore;
  cached.at = firstVertex;
  cached.build = builds;
}

void InterfaceBatch::OutlineQuad(Rect r, const Glyph& g, Vec2 reach, Rgba colour) {
  if (r.width <= 0.0f || r.height <= 0.0f || !Room(6)) return;
  // Texture coordinates per pixel across and up the glyph (v runs down the atlas).
  const float du = (g.u1 - g.u0) / r.width;
  const float dv = (g.v0 - g.v1) / r.height;
  const Rect wide{r.x - reach.x, r.y - reach.y, r.width + 2.0f * reach.x, r.height + 2.0f * reach.y};
  const float u0 = g.u0 - reach.x * du, u1 = g.u1 + reach.x * du;
  const float vTop = g.v0 + reach.y * dv, vBottom = g.v1 - reach.y * dv;
  auto fraction = [](float f) { return static_cast<std::uint16_t>(std::lround(Clamp01(f) * 65535.0f)); };
  const std::array<float, 2> offset{std::fabs(reach.x * du), std::fabs(reach.y * dv)};
  const std::array<std::uint16_t, 4> box{fraction(std::min(g.u0, g.u1)), fraction(std::min(g.v0, g.v1)),
                                         fraction(std::max(g.u0, g.u1)), fraction(std::max(g.v0, g.v1))};
  auto c = Pack(colour);
  InterfaceVertex bl{{wide.x, wide.y}, u0, vBottom, c, offset, box};
  InterfaceVertex br{{wide.XMax(), wide.y}, u1, vBottom, c, offset, box};
  InterfaceVertex tl{{wide.x, wide.YMax()}, u0, vTop, c, offset, box};
  InterfaceVertex tr{{wide.XMax(), wide.YMax()}, u1, vTop, c, offset, box};
  PushQuad(bl, br, tl, tr);
}

void InterfaceBatch::AddTextRun(const TextLabel& label, Rect r, Rgba colour, float scale, Vec2 outlineShift,
                                bool outlined) {
  const std::string& text = label.Text();
  const float pixelSize = static_cast<float>(label.fontSize) * scale;
  if (pixelSize <= 0.0f) return;
  const float s = pixelSize / FontAtlas::BakeSize;
  const float lineHeight = atlas->LineHeight() * s * label.lineSpacing;
  int lines = 1;
  for (char ch : text) lines += ch == '\n';
  const int a = static_cast<int>(label.alignment);
  const int column = a % 3;  // left, centre, right
  const int row = a / 3;     // upper, middle, lower
  float blockHeight = lineHeight * static_cast<float>(lines);
  float top = row == 0 ? r.YMax() : row == 1 ? r.y + (r.height + blockHeight) * 0.5f : r.y + blockHeight;
  float baseline = top - atlas->Ascent() * s;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + start, end - start);
    float width = atlas->Measure(line, pixelSize);
    float x = column == 0 ? r.x : column == 1 ? r.x + (r.width - width) * 0.5f : r.XMax() - width;
    // Whole pixels keep glyph edges sharp.
    float penX = std::round(x);
    float penY = std::round(baseline);
    for (std::size_t i = 0; i < line.size();) {
      const Glyph* g = atlas->Find(NextCodePoint(line, i));
      if (!g) continue;
      if (g->right > g->left) {
        Rect box{penX + g->left * s, penY + g->bottom * s, (g->right - g->left) * s, (g->top - g->bottom) * s};
        if (outlined)
          OutlineQuad(box, *g, outlineShift, colour);
        else
          Quad(box, g->u0, g->v0, g->u1, g->v1, colour);
        ++glyphs;
      }
      penX += g->advance * s;
    }
    baseline -= lineHeight;
    start = end + 1;
  }
}

}  // namespace Engine
