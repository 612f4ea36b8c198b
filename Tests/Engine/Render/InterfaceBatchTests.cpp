#include "Engine/Render/InterfaceBatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <cstring>
#include <vector>

#include "Engine/Render/FontAtlas.h"
#include "Engine/UI/Outline.h"
#include "Tests/Engine/UI/InterfaceTestScene.h"

using namespace Engine;

namespace {

// The font is rasterised once for the whole suite.
const FontAtlas& Font() {
  static FontAtlas font = [] {
    FontAtlas f;
    std::string error;
    EXPECT_TRUE(f.Load(FontAtlas::DefaultFontFile(), error)) << error;
    return f;
  }();
  return font;
}

struct Box {
  float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
};

Box BoundsOf(std::span<const InterfaceVertex> vertices) {
  Box b;
  for (const InterfaceVertex& v : vertices) {
    b.minX = std::min(b.minX, v.position.x);
    b.minY = std::min(b.minY, v.position.y);
    b.maxX = std::max(b.maxX, v.position.x);
    b.maxY = std::max(b.maxY, v.position.y);
  }
  return b;
}

// Total area of the triangles (shoelace), in square pixels.
float AreaOf(std::span<const InterfaceVertex> vertices) {
  float area = 0.0f;
  for (std::size_t i = 0; i + 2 < vertices.size(); i += 3) {
    Vec2 a = vertices[i].position, b = vertices[i + 1].position, c = vertices[i + 2].position;
    area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
  }
  return area;
}

// Whether every vertex of `now` that differs from `before` (or lies past its end) is inside one
// of the batch's changed stretches, and the stretches are in order and inside the vertices.
::testing::AssertionResult ChangesAreReported(const InterfaceBatch& batch, const std::vector<InterfaceVertex>& before) {
  auto now = batch.Vertices();
  std::size_t end = 0;
  for (const InterfaceBatch::Span& span : batch.Changed()) {
    if (span.from < end || span.to <= span.from || span.to > now.size())
      return ::testing::AssertionFailure() << "stretch " << span.from << ".." << span.to << " out of order or bounds";
    end = span.to;
  }
  for (std::size_t i = 0; i < now.size(); ++i) {
    if (i < before.size() && std::memcmp(&now[i], &before[i], sizeof(InterfaceVertex)) == 0) continue;
    bool reported = false;
    for (const InterfaceBatch::Span& span : batch.Changed()) reported = reported || (i >= span.from && i < span.to);
    if (!reported) return ::testing::AssertionFailure() << "vertex " << i << " changed unreported";
  }
  return ::testing::AssertionSuccess();
}

// On a 960 x 540 screen the 1920 x 1080 canvas is drawn at half size.
struct InterfaceBatchTest : ::testing::Test {
  TestSupport::InterfaceScene ui{960, 540};
  InterfaceBatch batch;
  void Build(const FontAtlas* font = &Font()) { batch.Build(ui.w.GetScene(), font); }
  Image& AddImage(Vec2 position, Vec2 size) {
    return *ui.Element("Image", nullptr, {0.5f, 0.5f}, position, size).AddComponent<Image>();
  }
  TextLabel& AddLabel(Vec2 size, const char* text, TextAlignment alignment) {
    auto* label = ui.Element("Label", nullptr, {0.5f, 0.5f}, {0, 0}, size).AddComponent<TextLabel>();
    label->SetText(text);
    label->alignment = alignment;
    label->fontSize = 40;
    return *label;
  }
};

}  // namespace

TEST_F(InterfaceBatchTest, PlainImageIsOneQuadOnItsScreenRectangleInItsColour) {
  Image& image = AddImage({100, 50}, {200, 100});
  image.color = {1, 0.5f, 0, 1};
  Build();
  auto v = batch.Vertices();
  ASSERT_EQ(v.size(), 6u);
  Box b = BoundsOf(v);
  // Centre (480 + 50, 270 + 25), half size 100 x 50.
  EXPECT_FLOAT_EQ(b.minX, 480.0f);
  EXPECT_FLOAT_EQ(b.maxX, 580.0f);
  EXPECT_FLOAT_EQ(b.minY, 270.0f);
  EXPECT_FLOAT_EQ(b.maxY, 320.0f);
  EXPECT_EQ(v[0].color, (std::array<std::uint8_t, 4>{255, 128, 0, 255}));
  EXPECT_FLOAT_EQ(v[0].u, Font().WhiteU()) << "plain images sample the full-coverage block";
}

TEST_F(InterfaceBatchTest, FillsCoverTheirShareOfTheImage) {
  struct Case {
    ImageFillMethod method;
    float amount;
    float share;
  };
  const Case cases[] = {{ImageFillMethod::Horizontal, 0.25f, 0.25f}, {ImageFillMethod::Vertical, 0.6f, 0.6f},
                        {ImageFillMethod::Radial360, 0.125f, 0.125f}, {ImageFillMethod::Radial360, 0.375f, 0.375f},
                        // 108 degrees: two eighths, then a triangle out to tan(18 degrees) of the side.
                        {ImageFillMethod::Radial360, 0.3f, (1.0f + std::tan(18.0f * 3.14159265f / 180.0f) / 2.0f) / 4.0f},
                        {ImageFillMethod::Radial360, 1.0f, 1.0f},   {ImageFillMethod::Radial360, 0.0f, 0.0f}};
  // A square image: at each eighth of a turn the radial fill's share of the area equals its share
  // of the turn; in between it follows the square's edge.
  Image& image = AddImage({0, 0}, {400, 400});
  image.type = ImageType::Filled;
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.method));
    SCOPED_TRACE(c.amount);
    image.fillMethod = c.method;
    image.SetFillAmount(c.amount);
    Build();
    EXPECT_NEAR(AreaOf(batch.Vertices()), 200.0f * 200.0f * c.share, 1.0f);
  }
  // The radial fill starts at the top and turns clockwise: a quarter covers the upper right.
  image.fillMethod = ImageFillMethod::Radial360;
  image.SetFillAmount(0.25f);
  Build();
  Box b = BoundsOf(batch.Vertices());
  EXPECT_FLOAT_EQ(b.minX, 480.0f);
  EXPECT_FLOAT_EQ(b.minY, 270.0f);
  EXPECT_FLOAT_EQ(b.maxX, 580.0f);
  EXPECT_FLOAT_EQ(b.maxY, 370.0f);
}

TEST_F(InterfaceBatchTest, OutlineDrawsFourShiftedCopiesBehindTheGraphic) {
  Image& image = AddImage({0, 0}, {100, 100});
  image.color = {1, 1, 1, 0.5f};
  auto* outline = image.Object().AddComponent<Outline>();
  outline->effectColor = {0, 0, 0, 0.8f};
  outline->effectDistance = {4, -2};
  Build();
  auto v = batch.Vertices();
  ASSERT_EQ(v.size(), 5u * 6u);
  // Four copies first, moved by (±2, ±1) pixels at half scale, alpha 0.8 x 0.5.
  for (int copy = 0; copy < 4; ++copy) {
    auto quad = v.subspan(static_cast<std::size_t>(copy) * 6, 6);
    Box b = BoundsOf(quad);
    EXPECT_FLOAT_EQ(std::fabs(b.minX - 455.0f), 2.0f);
    EXPECT_FLOAT_EQ(std::fabs(b.minY - 245.0f), 1.0f);
    EXPECT_EQ(quad[0].color[3], 102);
    EXPECT_EQ(quad[0].color[0], 0);
  }
  EXPECT_EQ(v[24].color[0], 255) << "the graphic itself comes last, on top";
  outline->useGraphicAlpha = false;
  Build();
  EXPECT_EQ(batch.Vertices()[0].color[3], 204);
}

// A text's outline is one run, not four: each glyph again, widened by the outline's reach on
// every side, in the outline's colour, carrying the reach in texture coordinates and the
// glyph's box in the atlas; then the text itself, plain.
TEST_F(InterfaceBatchTest, TextOutlineIsOneWidenedRunBehindTheText) {
  TextLabel& label = AddLabel({400, 200}, "Hi", TextAlignment::MiddleCenter);
  Build();
  const std::vector<InterfaceVertex> plain(batch.Vertices().begin(), batch.Vertices().end());
  ASSERT_EQ(plain.size(), 12u);
  auto* outline = label.Object().AddComponent<Outline>();
  outline->effectColor = {0, 0, 0, 1};
  outline->effectDistance = {4, -2};  // (2, 1) pixels at half scale
  Build();
  auto v = batch.Vertices();
  ASSERT_EQ(v.size(), 24u);
  EXPECT_EQ(batch.GlyphsDrawn(), 4);
  for (std::size_t glyph = 0; glyph < 2; ++glyph) {
    Box text = BoundsOf(std::span(plain).subspan(glyph * 6, 6));
    Box wide = BoundsOf(v.subspan(glyph * 6, 6));
    EXPECT_FLOAT_EQ(wide.minX, text.minX - 2.0f);
    EXPECT_FLOAT_EQ(wide.maxX, text.maxX + 2.0f);
    EXPECT_FLOAT_EQ(wide.minY, text.minY - 1.0f);
    EXPECT_FLOAT_EQ(wide.maxY, text.maxY + 1.0f);
    const InterfaceVertex& corner = v[glyph * 6];
    EXPECT_EQ(corner.color[0], 0);
    EXPECT_EQ(corner.color[3], 255);
    // Two pixels of a glyph w pixels wide are 2/w of its width in the atlas.
    const float atlasWidth = std::fabs(plain[glyph * 6 + 1].u - plain[glyph * 6].u);
    EXPECT_NEAR(corner.outlineReach[0], atlasWidth * 2.0f / (text.maxX - text.minX), 1e-6f);
    EXPECT_GT(corner.outlineReach[1], 0.0f);
    EXPECT_LT(corner.glyphBox[0], corner.glyphBox[2]);
    EXPECT_LT(corner.glyphBox[1], corner.glyphBox[3]);
  }
  for (std::size_t i = 12; i < 24; ++i) {
    EXPECT_EQ(std::memcmp(&v[i], &plain[i - 12], sizeof(InterfaceVertex)), 0) << "the text itself, as without outline";
  }
}

// A text laid out in one frame is copied in the next while nothing it depends on changed,
// and laid out again as soon as anything did: its place, its words, its colour, its outline.
TEST_F(InterfaceBatchTest, ATextCopiedFromTheLastFrameFollowsEveryChangeOfItsLabel) {
  TextLabel& label = AddLabel({400, 200}, "Score 120", TextAlignment::MiddleCenter);
  auto* outline = label.Object().AddComponent<Outline>();
  std::vector<InterfaceVertex> last;
  auto vertices = [&] {
    Build();
    EXPECT_TRUE(ChangesAreReported(batch, last));
    last.assign(batch.Vertices().begin(), batch.Vertices().end());
    return last;
  };
  auto fresh = [&] {
    InterfaceBatch other;
    other.Build(ui.w.GetScene(), &Font());
    return std::vector<InterfaceVertex>(other.Vertices().begin(), other.Vertices().end());
  };
  auto same = [](const std::vector<InterfaceVertex>& a, const std::vector<InterfaceVertex>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(InterfaceVertex)) == 0;
  };
  const auto first = vertices();
  EXPECT_TRUE(same(vertices(), first)) << "unchanged";
  EXPECT_TRUE(batch.Changed().empty()) << "a still text is not reported changed";
  struct Change {
    const char* what;
    std::function<void()> apply;
  };
  const Change changes[] = {
      {"moved", [&] { label.Object().GetComponent<LayoutRect>()->anchoredPosition = {30, -20}; }},
      {"new words", [&] { label.SetText("Score 121"); }},
      {"new colour", [&] { label.color = {1, 0, 0, 1}; }},
      {"bigger", [&] { label.fontSize = 44; }},
      {"outline colour", [&] { outline->effectColor = {0, 0, 1, 1}; }},
      {"outline reach", [&] { outline->effectDistance = {6, -6}; }},
      {"outline off", [&] { outline->SetEnabled(false); }},
  };
  std::vector<InterfaceVertex> previous = first;
  for (const Change& change : changes) {
    change.apply();
    const auto now = vertices();
    EXPECT_TRUE(same(now, fresh())) << change.what;
    EXPECT_FALSE(same(now, previous)) << change.what << " shows";
    previous = now;
  }
}

// Texts are matched to last frame's layouts by drawing order, and looked for further on when a
// label before them came or went: every frame is still what a fresh batch makes of it.
TEST_F(InterfaceBatchTest, ALabelShownOrHiddenBeforeOthersLeavesEveryTextRight) {
  const char* words[] = {"Wave 3", "Score 120", "Kills 7", "Ammo 40"};
  std::vector<TextLabel*> labels;
  for (int i = 0; i < 4; ++i) {
    auto* label = ui.Element("Label", nullptr, {0.5f, 0.5f}, {0, 120.0f - 80.0f * static_cast<float>(i)}, {600, 80})
                      .AddComponent<TextLabel>();
    label->SetText(words[i]);
    label->fontSize = 40;
    labels.push_back(label);
  }
  std::vector<InterfaceVertex> last;
  auto matchesFresh = [&] {
    Build();
    EXPECT_TRUE(ChangesAreReported(batch, last));
    last.assign(batch.Vertices().begin(), batch.Vertices().end());
    InterfaceBatch other;
    other.Build(ui.w.GetScene(), &Font());
    return batch.Vertices().size() == other.Vertices().size() &&
           std::memcmp(batch.Vertices().data(), other.Vertices().data(),
                       batch.Vertices().size() * sizeof(InterfaceVertex)) == 0;
  };
  ASSERT_TRUE(matchesFresh());
  const std::size_t all = batch.Vertices().size();
  struct Step {
    const char* what;
    std::function<void()> apply;
  };
  const Step steps[] = {
      {"first hidden", [&] { labels[0]->Object().SetActive(false); }},
      {"first shown again", [&] { labels[0]->Object().SetActive(true); }},
      {"second and third hidden", [&] { labels[1]->Object().SetActive(false), labels[2]->Object().SetActive(false); }},
      {"third shown, with the first's words", [&] { labels[2]->Object().SetActive(true), labels[2]->SetText("Wave 3"); }},
      {"all shown", [&] { labels[1]->Object().SetActive(true), labels[2]->SetText("Kills 7"); }},
  };
  for (const Step& step : steps) {
    step.apply();
    EXPECT_TRUE(matchesFresh()) << step.what;
  }
  EXPECT_EQ(batch.Vertices().size(), all);
  // New words on the last label are all that changes: the stretch reported starts past the
  // labels before it.
  ASSERT_TRUE(matchesFresh());
  const std::size_t lastStart = all - [&] {
    InterfaceBatch alone;
    for (int i = 0; i < 3; ++i) labels[static_cast<std::size_t>(i)]->Object().SetActive(false);
    alone.Build(ui.w.GetScene(), &Font());
    for (int i = 0; i < 3; ++i) labels[static_cast<std::size_t>(i)]->Object().SetActive(true);
    return alone.Vertices().size();
  }();
  labels[3]->SetText("Ammo 39");
  ASSERT_TRUE(matchesFresh());
  ASSERT_EQ(batch.Changed().size(), 1u);
  EXPECT_GE(batch.Changed()[0].from, lastStart);
}

TEST_F(InterfaceBatchTest, TextIsPlacedByItsAlignmentInsideItsRectangle) {
  // A 400 x 200 unit label: 200 x 100 pixels around the screen's middle (480, 270).
  TextLabel& label = AddLabel({400, 200}, "Score 120", TextAlignment::MiddleCenter);
  Build();
  ASSERT_EQ(batch.GlyphsDrawn(), 8) << "nine characters, one of them a space";
  Box centred = BoundsOf(batch.Vertices());
  EXPECT_NEAR((centred.minX + centred.maxX) * 0.5f, 480.0f, 2.0f);
  EXPECT_NEAR((centred.minY + centred.maxY) * 0.5f, 270.0f, 6.0f);
  // A 40-unit font is 20 pixels from descent to ascent at half scale.
  EXPECT_LE(centred.maxY - centred.minY, 20.5f);
  EXPECT_GT(centred.maxY - centred.minY, 12.0f);

  label.alignment = TextAlignment::UpperLeft;
  Build();
  Box upperLeft = BoundsOf(batch.Vertices());
  EXPECT_NEAR(upperLeft.minX, 380.0f, 3.0f);
  EXPECT_LE(upperLeft.maxY, 320.0f);
  EXPECT_GT(upperLeft.maxY, 310.0f);

  label.alignment = TextAlignment::LowerRight;
  Build();
  Box lowerRight = BoundsOf(batch.Vertices());
  EXPECT_NEAR(lowerRight.maxX, 580.0f, 3.0f);
  EXPECT_GE(lowerRight.minY, 220.0f - 6.0f) << "descenders may reach a little below";
  EXPECT_LT(lowerRight.minY, 232.0f);

  // A second line goes below the first, one line height down.
  label.alignment = TextAlignment::UpperLeft;
  label.SetText("A\nA");
  Build();
  auto v = batch.Vertices();
  ASSERT_EQ(v.size(), 12u);
  EXPECT_NEAR(v[0].position.y - v[6].position.y, Font().LineHeight() * 20.0f / FontAtlas::BakeSize, 1.0f);
  EXPECT_NEAR(v[0].position.x, v[6].position.x, 0.01f);
}

TEST_F(InterfaceBatchTest, HiddenThingsAndMissingFontsAreLeftOut) {
  AddImage({0, 0}, {10, 10}).Object().SetActive(false);
  AddImage({0, 0}, {10, 10}).SetEnabled(false);
  AddImage({0, 0}, {10, 10}).color = Rgba::Clear();
  AddImage({0, 0}, {10, 10});
  AddLabel({100, 100}, "Hi", TextAlignment::MiddleCenter);
  AddLabel({100, 100}, "", TextAlignment::MiddleCenter);
  Build();
  EXPECT_EQ(batch.GraphicsDrawn(), 2);
  EXPECT_EQ(batch.Vertices().size(), 6u + 12u);
  // Without a font the images stay.
  FontAtlas none;
  Build(&none);
  EXPECT_EQ(batch.Vertices().size(), 6u);
  Build(nullptr);
  EXPECT_EQ(batch.Vertices().size(), 6u);
  // A disabled canvas shows nothing.
  ui.canvas->SetEnabled(false);
  Build();
  EXPECT_TRUE(batch.Vertices().empty());
}

TEST_F(InterfaceBatchTest, CanvasesDrawByTheirSortingOrder) {
  AddImage({0, 0}, {10, 10}).color = {1, 0, 0, 1};
  SceneObject& front = ui.w.GetScene().CreateObject("Front Canvas");
  front.AddComponent<Canvas>()->sortingOrder = -1;
  auto* layout = ui.w.GetScene().CreateObject("Item", &front).AddComponent<LayoutRect>();
  layout->GetComponent<LayoutRect>();
  layout->Object().AddComponent<Image>()->color = {0, 0, 1, 1};
  Build();
  auto v = batch.Vertices();
  ASSERT_EQ(v.size(), 12u);
  EXPECT_EQ(v[0].color[2], 255) << "the lower sorting order first";
  EXPECT_EQ(v[6].color[0], 255);
}

TEST(FontAtlas, ReadsUtf8AndReportsUnreadableFonts) {
  struct Case {
    const char* text;
    std::vector<char32_t> codePoints;
  };
  const Case cases[] = {
      {"Az", {'A', 'z'}},
      {"\xC3\xA9", {0xE9}},                 // é
      {"\xE2\x80\x94x", {0x2014, 'x'}},     // em dash
      {"\xF0\x9F\x98\x80", {0x1F600}},      // four bytes
      {"\xC3", {0xFFFD}},                   // cut short
      {"\xA9z", {0xFFFD, 'z'}},             // a lone continuation byte
      {"\xE2\x28\xA1", {0xFFFD, '(', 0xFFFD}},
  };
  for (const Case& c : cases) {
    std::string_view text(c.text);
    std::vector<char32_t> read;
    for (std::size_t i = 0; i < text.size();) read.push_back(NextCodePoint(text, i));
    EXPECT_EQ(read, c.codePoints) << c.text;
  }
  const FontAtlas& font = Font();
  ASSERT_TRUE(font.Loaded());
  EXPECT_NE(font.Find(0xE9), font.Find('?')) << "Latin-1 is in the atlas";
  EXPECT_NE(font.Find(0x2014), font.Find('?'));
  EXPECT_EQ(font.Find(0x1F600), font.Find('?')) << "what the atlas lacks shows as '?'";
  EXPECT_GT(font.Measure("WW", 32.0f), font.Measure("ii", 32.0f));

  FontAtlas missing;
  std::string error;
  EXPECT_FALSE(missing.Load("/nowhere/font.ttf", error));
  EXPECT_NE(error.find("/nowhere/font.ttf"), std::string::npos);
  TestSupport::TempFolder folder;
  EXPECT_FALSE(missing.Load(folder.Write("bad.ttf", "not a font at all"), error));
  EXPECT_NE(error.find("not a TrueType font"), std::string::npos) << error;
  EXPECT_FALSE(missing.Loaded());
}
