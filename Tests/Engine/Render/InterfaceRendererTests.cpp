#include "Engine/Render/InterfaceRenderer.h"

#include <gtest/gtest.h>

#include "Engine/Runtime/FramePainter.h"
#include "Engine/Runtime/OffscreenCapture.h"
#include "Engine/UI/Outline.h"
#include "Support/ImageChecks.h"
#include "Tests/Engine/UI/InterfaceTestScene.h"

using namespace Engine;

namespace {

// A small heads-up display at 320 x 180: a panel, an outlined score label over it and a
// marker image after it, so a change in the middle of the batch has unchanged triangles on
// both sides.
struct Display {
  Display() {
    Image* panel = ui.Element("Panel", nullptr, {0.5f, 0.5f}, {0, 0}, {1200, 600}).AddComponent<Image>();
    panel->color = {0.1f, 0.2f, 0.4f, 1};
    SceneObject& scoreObject = ui.Element("Score", nullptr, {0.5f, 0.5f}, {0, 120}, {1400, 200});
    score = scoreObject.AddComponent<TextLabel>();
    score->SetText("Score 120");
    score->fontSize = 120;
    auto* outline = scoreObject.AddComponent<Outline>();
    outline->effectColor = {0, 0, 0, 1};
    outline->effectDistance = {4, -4};
    marker = &ui.Element("Marker", nullptr, {0.5f, 0.5f}, {-300, -200}, {120, 120});
    marker->AddComponent<Image>()->color = {1, 0.8f, 0.1f, 1};
  }

  Picture Paint(OffscreenCapture& capture) {
    Picture image;
    std::string error;
    EXPECT_TRUE(capture.Render(ui.w.world, image, error)) << error;
    return image;
  }

  // What a painter that never drew this interface before makes of it.
  Picture PaintAfresh() {
    OffscreenCapture fresh;
    return Paint(fresh);
  }

  TestSupport::InterfaceScene ui{320, 180};
  TextLabel* score = nullptr;
  SceneObject* marker = nullptr;
};

}  // namespace

// The interface's triangles stay in the driver's buffer between frames: an unchanged
// interface uploads nothing, a changed label or a moved image uploads only part of it, and
// every frame is the picture a fresh painter makes of the same interface.
TEST(InterfaceRenderer, UploadsOnlyWhatChangedAndDrawsWhatAFreshPainterDraws) {
  Display display;
  OffscreenCapture capture;
  Picture first = display.Paint(capture);
  const RenderStats firstStats = capture.Painter()->Interface().Stats();
  ASSERT_GT(firstStats.bytesUploaded, 0u);
  EXPECT_EQ(firstStats.drawCalls, 1);

  display.Paint(capture);
  EXPECT_EQ(capture.Painter()->Interface().Stats().bytesUploaded, 0u) << "nothing changed";

  struct Change {
    const char* what;
    void (*apply)(Display&);
  };
  const Change changes[] = {
      {"a digit of the label", [](Display& d) { d.score->SetText("Score 125"); }},
      {"a longer label", [](Display& d) { d.score->SetText("Score 1250"); }},
      {"the label's colour alone", [](Display& d) { d.score->color = {1, 0.2f, 0.2f, 1}; }},
      {"the marker moved", [](Display& d) { d.marker->GetComponent<LayoutRect>()->anchoredPosition = {200, -200}; }},
      {"the label moved", [](Display& d) { d.score->Object().GetComponent<LayoutRect>()->anchoredPosition = {60, 80}; }},
      {"the outline's colour", [](Display& d) { d.score->Object().GetComponent<Outline>()->effectColor = {0, 0, 1, 1}; }},
      {"the label hidden", [](Display& d) { d.score->Object().SetActive(false); }},
  };
  for (const Change& change : changes) {
    change.apply(display);
    display.ui.w.Frames(1, 1.0f / 60.0f);
    Picture painted = display.Paint(capture);
    const RenderStats stats = capture.Painter()->Interface().Stats();
    EXPECT_GT(stats.bytesUploaded, 0u) << change.what;
    EXPECT_EQ(stats.drawCalls, 1) << change.what;
    Picture reference = display.PaintAfresh();
    EXPECT_EQ(TestSupport::Compare(painted, reference, 0).largest, 0) << change.what;
    EXPECT_GT(TestSupport::Compare(painted, first, 0).largest, 0) << change.what << " shows";
  }
  display.Paint(capture);
  EXPECT_EQ(capture.Painter()->Interface().Stats().bytesUploaded, 0u) << "still again";
}

// The shader's outline is the picture of the four shifted copies it replaces: the same label
// drawn outlined, and drawn as four labels in the outline's colour moved by (±x, ±y) under a
// fifth in its own, agree up to the rounding of blending once instead of five times.
TEST(InterfaceRenderer, AnOutlinedLabelLooksLikeItsFourShiftedCopies) {
  // 480 x 270: a quarter of the 1920 x 1080 reference, so 8 units are 2 whole pixels.
  auto label = [](TestSupport::InterfaceScene& ui, Vec2 position, Rgba colour) {
    SceneObject& o = ui.Element("Label", nullptr, {0.5f, 0.5f}, position, {1600, 400});
    auto* text = o.AddComponent<TextLabel>();
    text->SetText("Wave 12 - 88%");
    text->fontSize = 150;
    text->color = colour;
    return &o;
  };
  const Rgba gold{1.0f, 0.85f, 0.2f, 1.0f};
  const Rgba shadow{0.05f, 0.05f, 0.1f, 0.7f};
  TestSupport::InterfaceScene outlined{480, 270};
  auto* outline = label(outlined, {0, 0}, gold)->AddComponent<Outline>();
  outline->effectColor = shadow;
  outline->effectDistance = {8, -8};
  TestSupport::InterfaceScene copies{480, 270};
  for (Vec2 shift : {Vec2{8, -8}, Vec2{8, 8}, Vec2{-8, -8}, Vec2{-8, 8}}) label(copies, shift, shadow);
  label(copies, {0, 0}, gold);

  OffscreenCapture capture;
  Picture a, b;
  std::string error;
  ASSERT_TRUE(capture.Render(outlined.w.world, a, error)) << error;
  ASSERT_TRUE(capture.Render(copies.w.world, b, error)) << error;
  TestSupport::ImageDifference d = TestSupport::Compare(a, b, 3);
  EXPECT_LE(d.largest, 3);
  EXPECT_GT(TestSupport::Measure(a).distinctColours, 20) << "text was drawn";
}
