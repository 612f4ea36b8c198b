#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "Engine/Core/Log.h"
#include "Engine/Reflect/JsonFields.h"
#include "Engine/Resources/Resources.h"
#include "Scripts/Data/GameAudioSettings.h"

namespace Harrowmark {
namespace {

Engine::Json Written(Engine::SettingsAsset& asset) {
  Engine::Json json;
  Engine::JsonFieldWriter writer(json, nullptr);
  asset.DescribeFields(writer);
  return json;
}

// A resource root of its own, removed when the test ends.
class ScratchAssets {
 public:
  ScratchAssets() : root(std::filesystem::temp_directory_path() / ("harrowmark-audio-" + UniqueSuffix())) {
    std::filesystem::create_directories(root);
  }
  ~ScratchAssets() {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
  void Write(const std::string& resourcePath, const std::string& text) const {
    const std::filesystem::path file = root / (resourcePath + ".json");
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
  }
  const std::filesystem::path root;

 private:
  static std::string UniqueSuffix() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string(test->name()) + "-" + std::to_string(::getpid());
  }
};

TEST(GameAudioSettings, ShippedAssetHoldsTheDefaults) {
  Engine::LogCapture log;
  Engine::Resources resources(HARROWMARK_SOURCE_ASSETS);
  const auto shipped = resources.Load<GameAudioSettings>("Settings/GameAudioSettings");
  ASSERT_NE(shipped, nullptr);
  for (const Engine::LogEntry& entry : log.Entries()) ADD_FAILURE() << entry.message;

  GameAudioSettings loaded = *shipped;
  GameAudioSettings defaults;
  EXPECT_EQ(Written(loaded), Written(defaults));
}

TEST(GameAudioSettings, SlotsAndSurfaceImpactsResolveSoundEventsByPath) {
  ScratchAssets assets;
  assets.Write("Settings/GameAudioSettings", R"({
    "shotFired": "Sounds/Shot",
    "seaWarning": "Sounds/Horn",
    "surfaceImpacts": [{"surfaceTag": "Rock", "sound": "Sounds/Shot"}, null, {"sound": null}]
  })");
  assets.Write("Sounds/Shot", R"({"volume": 0.5, "playPortion": 0.25, "rolloff": "Linear", "maxConcurrent": 30})");
  assets.Write("Sounds/Horn", R"({"positional": false, "loop": true})");

  Engine::LogCapture log;
  Engine::Resources resources(assets.root);
  const auto audio = resources.Load<GameAudioSettings>("Settings/GameAudioSettings");
  ASSERT_NE(audio, nullptr);

  ASSERT_NE(audio->shotFired, nullptr);
  EXPECT_FLOAT_EQ(audio->shotFired->volume, 0.5f);
  EXPECT_FLOAT_EQ(audio->shotFired->playPortion, 0.25f);
  EXPECT_EQ(audio->shotFired->rolloff, SoundRolloff::Linear);
  EXPECT_EQ(audio->shotFired->maxConcurrent, 16);
  EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 1) << "the clamped overlap limit";
  ASSERT_NE(audio->seaWarning, nullptr);
  EXPECT_FALSE(audio->seaWarning->positional);
  EXPECT_TRUE(audio->seaWarning->loop);
  EXPECT_EQ(audio->roadWarning, nullptr);

  ASSERT_EQ(audio->surfaceImpacts.size(), 3u);
  ASSERT_NE(audio->surfaceImpacts[0], nullptr);
  EXPECT_EQ(audio->surfaceImpacts[0]->surfaceTag, "Rock");
  EXPECT_EQ(audio->surfaceImpacts[0]->sound, audio->shotFired) << "one shared event per path";
  EXPECT_EQ(audio->surfaceImpacts[1], nullptr);
  ASSERT_NE(audio->surfaceImpacts[2], nullptr);
  EXPECT_EQ(audio->surfaceImpacts[2]->surfaceTag, "Untagged");
  EXPECT_EQ(audio->surfaceImpacts[2]->sound, nullptr);
}

TEST(GameAudioSettings, AMissingSoundEventFailsTheLoadNamingTheSlot) {
  ScratchAssets assets;
  assets.Write("Settings/GameAudioSettings", R"({"enemyHit": "Sounds/Nowhere"})");

  Engine::LogCapture log;
  Engine::Resources resources(assets.root);
  EXPECT_EQ(resources.Load<GameAudioSettings>("Settings/GameAudioSettings"), nullptr);
  ASSERT_EQ(log.Count(Engine::LogLevel::Error), 1);
  EXPECT_TRUE(log.Contains("GameAudioSettings.json"));
  EXPECT_TRUE(log.Contains("enemyHit"));
}

}  // namespace
}  // namespace Harrowmark
