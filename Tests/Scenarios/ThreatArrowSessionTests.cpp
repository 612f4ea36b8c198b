#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Support/HeadlessSession.h"
#include "Support/TestWorld.h"

// Through the real program, as a player would: the practice target shot down, half a minute of
// the first wave, then the state dump. Enemies firing from out of view have arrows at the
// screen's edge pointing their way; the pause screen takes them away.
namespace {

constexpr const char* Interface = "Game Interface";
constexpr const char* FirstArrow = "Game Interface/Heads-Up Display/Threat Arrow 0";

const nlohmann::json* Find(const nlohmann::json& dump, const std::string& path) {
  for (const auto& o : dump["objects"])
    if (o["path"] == path) return &o;
  return nullptr;
}

nlohmann::json Fields(const nlohmann::json& object, const std::string& type) {
  for (const auto& c : object["components"])
    if (c["type"] == type) return c["fields"];
  ADD_FAILURE() << "no " << type << " on " << object["path"];
  return {};
}

TEST(ThreatArrowSession, ShootersOutOfViewGetArrowsAtTheEdgeUntilThePause) {
  TestSupport::TempFolder folder;
  const std::string script = std::string("frames 5\n") +
                             "press \"Game Interface/Welcome/Welcome Card/Accept Terms\"\n"
                             "press \"Game Interface/Welcome/Welcome Card/Continue\"\nframes 5\n"
                             "press \"Game Interface/Main Menu/Safe Area/Buttons/New Game\"\n"
                             "seconds 1\ntouch begin 4 320 300\nseconds 4\ntouch end 4\nseconds 30\n" +
                             "dump \"" + Interface + "\" \"" + FirstArrow + "\"\nfocus lost\nframes 2\n" +
                             "dump \"" + Interface + "\" \"" + FirstArrow + "\"\n";
  const std::vector<nlohmann::json> dumps = TestSupport::PlayHeadlessScript(folder, script, "--seed 11 --screen 1280x720");
  ASSERT_EQ(dumps.size(), 2u);

  const nlohmann::json* ui = Find(dumps[0], Interface);
  const nlohmann::json* arrow = Find(dumps[0], FirstArrow);
  ASSERT_TRUE(ui && arrow);
  EXPECT_GT(Fields(*ui, "GameUI")["threatArrowsShown"].get<int>(), 0);
  EXPECT_TRUE((*arrow)["activeSelf"].get<bool>());
  const auto at = Fields(*arrow, "LayoutRect")["anchorMin"];
  const float x = at[0].get<float>(), y = at[1].get<float>();
  // On the inset edge, 0.05 from the screen's border, on one axis at least.
  EXPECT_TRUE(std::fabs(std::fabs(x - 0.5f) - 0.45f) < 1e-3f || std::fabs(std::fabs(y - 0.5f) - 0.45f) < 1e-3f)
      << x << ", " << y;
  const auto label = Fields(*arrow, "TextLabel");
  const std::string glyph = label["text"].get<std::string>();
  EXPECT_TRUE(glyph == "\u2190" || glyph == "\u2191" || glyph == "\u2192" || glyph == "\u2193") << glyph;
  const float alpha = label["color"][3].get<float>();
  EXPECT_GT(alpha, 0.0f);
  EXPECT_LE(alpha, 1.0f);

  ui = Find(dumps[1], Interface);
  arrow = Find(dumps[1], FirstArrow);
  ASSERT_TRUE(ui && arrow);
  EXPECT_EQ(Fields(*ui, "GameUI")["threatArrowsShown"].get<int>(), 0) << "paused";
  EXPECT_FALSE((*arrow)["activeSelf"].get<bool>());
}

}  // namespace
