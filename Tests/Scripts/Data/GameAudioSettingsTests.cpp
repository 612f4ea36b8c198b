/*
 * Checks the audio settings records from three sides: their defaults and field order in memory,
 * what the loader does with small files written for a test, and the asset shipped with the game.
 * Fields are inspected through DescribeFields, either with a visitor that collects names or with
 * the JSON writer, so the tests see the same keys a settings file uses. File-based tests write
 * into a scratch folder, start a log capture and then load through Resources, since warnings and
 * errors in the log are part of what is checked.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "Engine/Core/Log.h"
#include "Engine/Reflect/JsonFields.h"
#include "Engine/Resources/Resources.h"
#include "Scripts/Data/GameAudioSettings.h"
#include "Scripts/Data/WeaponSettings.h"

namespace Harrowmark {
namespace {

// Takes a non-const asset because DescribeFields is shared by visitors that receive each field as
// a mutable reference.
Engine::Json Written(Engine::SettingsAsset& asset) {
  Engine::Json json;
  Engine::JsonFieldWriter writer(json, nullptr);
  asset.DescribeFields(writer);
  return json;
}

// A resource root of its own, removed when the test ends.
class ScratchAssets {
 public:
  // The test name and process id keep parallel test processes apart. Two instances alive in one
  // test would share a folder, and the first to go would delete it for both, so the limit test
  // creates one per loop pass.
  ScratchAssets() : root(std::filesystem::temp_directory_path() / ("harrowmark-audio-" + UniqueSuffix())) {
    std::filesystem::create_directories(root);
  }
  // Uses the error_code form of remove_all, since an exception leaving a destructor would end the
  // test program.
  ~ScratchAssets() {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
  void Write(const std::string& resourcePath, const std::string& text) const {
    // Resource paths carry no extension: "Sounds/Limit" becomes Sounds/Limit.json, with the Sounds
    // folder created on the way.
    const std::filesystem::path file = root / (resourcePath + ".json");
    std::filesystem::create_directories(file.parent_path());
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // test loads it.
    std::ofstream(file) << text;
  }
  const std::filesystem::path root;

 private:
  static std::string UniqueSuffix() {
    // Null outside a running test, so a ScratchAssets may only be created inside a test body.
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string(test->name()) + "-" + std::to_string(::getpid());
  }
};

// Records the names of a record's own fields in the order it describes them.
class FieldNames final : public Engine::FieldVisitor {
 public:
  std::vector<std::string> names;
  void VisitBool(std::string_view name, bool&) override { Add(name); }
  void VisitInt(std::string_view name, int&, const Engine::FieldLimits&) override { Add(name); }
  void VisitFloat(std::string_view name, float&, const Engine::FieldLimits&) override { Add(name); }
  void VisitString(std::string_view name, std::string&) override { Add(name); }
  void VisitVector(std::string_view name, float*, Engine::VectorKind) override { Add(name); }
  void VisitEnum(std::string_view name, int&, std::span<const std::string_view>) override { Add(name); }
  void VisitObjectRef(std::string_view name, Engine::ObjectRefSlot&) override { Add(name); }
  void VisitAssetRef(std::string_view name, Engine::AssetRefSlot&) override { Add(name); }
  // Notes the record's name and declines to enter it, which keeps nested fields out of the list.
  bool BeginRecord(std::string_view name) override {
    Add(name);
    return false;
  }
  void EndRecord() override {}
  bool BeginList(std::string_view name, std::size_t& count) override {
    Add(name);
    // The count belongs to the caller; zero along with the false result leaves no elements to
    // walk.
    count = 0;
    return false;
  }
  void BeginElement(std::size_t) override {}
  void EndElement() override {}
  void EndList() override {}

 private:
  void Add(std::string_view name) {
    if (!name.empty()) names.emplace_back(name);
  }
};

template <class Record>
std::vector<std::string> NamesOf(Record& record) {
  FieldNames visitor;
  record.DescribeFields(visitor);
  return visitor.names;
}

TEST(GameAudioSettings, SoundEventDefaultsAndFieldOrderAreTheDesigners) {
  SoundEvent sound;
  EXPECT_TRUE(sound.clips.empty());
  EXPECT_FLOAT_EQ(sound.volume, 0.8f);
  EXPECT_FLOAT_EQ(sound.volumeVariation, 0.05f);
  EXPECT_FLOAT_EQ(sound.pitch, 1.0f);
  EXPECT_FLOAT_EQ(sound.pitchVariation, 0.05f);
  EXPECT_FLOAT_EQ(sound.playPortion, 1.0f);
  EXPECT_TRUE(sound.positional);
  EXPECT_FLOAT_EQ(sound.minDistance, 6.0f);
  EXPECT_FLOAT_EQ(sound.maxDistance, 120.0f);
  // Pins the numbers behind the enum names, so reordering the enumerators fails here.
  EXPECT_EQ(static_cast<int>(sound.rolloff), 0) << "logarithmic";
  EXPECT_EQ(static_cast<int>(SoundRolloff::Linear), 1);
  EXPECT_EQ(static_cast<int>(SoundRolloff::Custom), 2);
  EXPECT_FALSE(sound.loop);
  EXPECT_EQ(sound.maxConcurrent, 4);
  EXPECT_EQ(sound.mixerGroup, nullptr);
  const std::vector<std::string> order{"clips", "volume", "volumeVariation", "pitch", "pitchVariation",
                                       "playPortion", "positional", "minDistance", "maxDistance", "rolloff",
                                       "loop", "maxConcurrent", "mixerGroup"};
  // Compares whole lists, so a field that is renamed, added, dropped or moved fails the test.
  EXPECT_EQ(NamesOf(sound), order);

  SurfaceImpact surface;
  EXPECT_EQ(surface.surfaceTag, "Untagged");
  EXPECT_EQ(surface.sound, nullptr);
}

TEST(GameAudioSettings, TwentyFiveSlotsInOrderAllEmptyByDefault) {
  GameAudioSettings audio;
  const std::vector<std::string> order{
      "shotFired",     "magazineEmpty", "reloadStarted",     "reloadCompleted",     "defaultSurfaceImpact",
      "surfaceImpacts", "enemyHit",     "enemyDefeated",     "vehicleExplosion",    "aircraftCrashLoop",
      "aircraftCrashImpact", "areaBlast", "baseHit",         "armorBroken",         "waveStarted",
      "waveCleared",   "gameOver",      "roadWarning",       "seaWarning",          "airWarning",
      "lowlandWarning", "buttonPressed", "menuOpened",       "menuClosed",          "valleyAmbience"};
  EXPECT_EQ(NamesOf(audio), order);
  EXPECT_TRUE(audio.surfaceImpacts.empty());
  const Engine::Json written = Written(audio);
  EXPECT_EQ(written.size(), 25u);
  // Single slots are written as null when empty. The surfaceImpacts list is left out of this check
  // because it is a list, not a reference.
  for (const auto& [name, value] : written.items())
    if (name != "surfaceImpacts") {
      EXPECT_TRUE(value.is_null()) << name;
    }
}

// One value put in a file and the value expected after loading; equal numbers mean the load must
// leave it alone and log nothing. Doubles serve both the float fields and the integer
// maxConcurrent.
struct LimitCase {
  const char* field;
  double written;
  double loaded;
};

TEST(GameAudioSettings, SoundEventValuesOutsideTheEditorsLimitsAreClamped) {
  // Most fields are tried just beyond each end of their range. The last two rows show the
  // opposite: a minDistance of 500 and even a maxDistance of -3 are kept as written.
  const LimitCase cases[] = {
      {"volume", -1.0, 0.0},          {"volume", 2.0, 1.0},          {"volumeVariation", -1.0, 0.0},
      {"volumeVariation", 0.9, 0.5},  {"pitch", 0.0, 0.1},           {"pitch", 5.0, 3.0},
      {"pitchVariation", -0.2, 0.0},  {"pitchVariation", 0.75, 0.5}, {"playPortion", -0.5, 0.0},
      {"playPortion", 1.5, 1.0},      {"maxConcurrent", 0, 1},       {"maxConcurrent", 30, 16},
      {"minDistance", 500.0, 500.0},  {"maxDistance", -3.0, -3.0},
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " = " + std::to_string(c.written));
    // A fresh folder and a fresh Resources for each case, so the same path cannot deliver the
    // sound of an earlier one.
    ScratchAssets assets;
    Engine::Json json;
    // An integer field gets a JSON integer: the double 30.0 would be dumped with a decimal point.
    if (std::string_view(c.field) == "maxConcurrent") json[c.field] = static_cast<int>(c.written);
    else json[c.field] = c.written;
    assets.Write("Sounds/Limit", json.dump());
    Engine::LogCapture log;
    Engine::Resources resources(assets.root);
    const auto sound = resources.Load<SoundEvent>("Sounds/Limit");
    ASSERT_NE(sound, nullptr);
    const Engine::Json loaded = Written(const_cast<SoundEvent&>(*sound));
    // Compared with a tolerance because the field is a 32-bit float: 0.1 stored that way and
    // widened to double is no longer exactly 0.1.
    EXPECT_NEAR(loaded[c.field].get<double>(), c.loaded, 1e-6);
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning), c.written == c.loaded ? 0 : 1);
  }
}

TEST(GameAudioSettings, ShippedAssetFillsEverySlotWithPlayableSounds) {
  Engine::LogCapture log;
  Engine::Resources resources(HARROWMARK_SOURCE_ASSETS);
  const auto audio = resources.Load<GameAudioSettings>("Settings/GameAudioSettings");
  ASSERT_NE(audio, nullptr);
  // Whatever the load logged, at any level, fails the test with its own text, and the checks below
  // still run.
  for (const Engine::LogEntry& entry : log.Entries()) ADD_FAILURE() << entry.message;
  // Lists the 24 single slots by hand; surfaceImpacts, the twenty-fifth field, is checked
  // separately below. A new slot has to be added here to be covered.
  const Engine::AssetRef<SoundEvent>* slots[] = {
      &audio->shotFired,         &audio->magazineEmpty,    &audio->reloadStarted, &audio->reloadCompleted,
      &audio->defaultSurfaceImpact, &audio->enemyHit,      &audio->enemyDefeated, &audio->vehicleExplosion,
      &audio->aircraftCrashLoop, &audio->aircraftCrashImpact, &audio->areaBlast,  &audio->baseHit,
      &audio->armorBroken,       &audio->waveStarted,      &audio->waveCleared,   &audio->gameOver,
      &audio->roadWarning,       &audio->seaWarning,       &audio->airWarning,    &audio->lowlandWarning,
      &audio->buttonPressed,     &audio->menuOpened,       &audio->menuClosed,    &audio->valleyAmbience};
  for (const auto* slot : slots) {
    ASSERT_NE(*slot, nullptr);
    EXPECT_TRUE((*slot)->HasClip()) << (*slot)->ResourcePath();
  }
  // Each surface the world's colliders are tagged with has its own impact.
  std::vector<std::string> tags;
  for (const auto& entry : audio->surfaceImpacts) {
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(entry->sound, nullptr);
    tags.push_back(entry->surfaceTag);
  }
  // Exact comparison: a missing, extra, repeated or reordered tag fails.
  EXPECT_EQ(tags, (std::vector<std::string>{"Ground", "Water", "Metal"}));
  EXPECT_TRUE(audio->aircraftCrashLoop->loop);
  EXPECT_TRUE(audio->valleyAmbience->loop);
  EXPECT_FALSE(audio->buttonPressed->positional);

  // Rapid fire cracks once per bullet: the shot is cut before the next one, even at its
  // highest pitch spread.
  const auto weapon = resources.Load<WeaponSettings>("Settings/StandardMachineGunSettings");
  ASSERT_NE(weapon, nullptr);
  const SoundEvent& shot = *audio->shotFired;
  ASSERT_EQ(shot.clips.size(), 1u);
  // The lowest pitch is the worst case, since slower playback makes the sound last longest.
  const float lowestPitch = shot.pitch - shot.pitchVariation;
  // A length of zero would meet the upper limit below without any sound being heard, so it is
  // ruled out first.
  EXPECT_GT(shot.GetPlaySeconds(shot.clips[0].get(), lowestPitch), 0.0f);
  EXPECT_LE(shot.GetPlaySeconds(shot.clips[0].get(), lowestPitch), weapon->SecondsBetweenShots());
}

TEST(GameAudioSettings, SlotsAndSurfaceImpactsResolveSoundEventsByPath) {
  ScratchAssets assets;
  // Uses "Sounds/Shot" twice to test sharing, and has one null list entry and one entry without a
  // tag to test how gaps are kept.
  assets.Write("Settings/GameAudioSettings", R"({
    "shotFired": "Sounds/Shot",
    "seaWarning": "Sounds/Horn",
    "surfaceImpacts": [{"surfaceTag": "Rock", "sound": "Sounds/Shot"}, null, {"sound": null}]
  })");
  // Only maxConcurrent is out of range. Two places refer to this file, yet a single warning is
  // expected below.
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
  // A slot the file does not mention stays empty and is no error, unlike a slot naming a file that
  // does not exist.
  EXPECT_EQ(audio->roadWarning, nullptr);

  ASSERT_EQ(audio->surfaceImpacts.size(), 3u);
  ASSERT_NE(audio->surfaceImpacts[0], nullptr);
  EXPECT_EQ(audio->surfaceImpacts[0]->surfaceTag, "Rock");
  EXPECT_EQ(audio->surfaceImpacts[0]->sound, audio->shotFired) << "one shared event per path";
  // The null keeps its place in the list, so the entry after it is still at index 2.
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
  // One unresolved slot fails the whole asset; it does not come back with that slot left empty.
  EXPECT_EQ(resources.Load<GameAudioSettings>("Settings/GameAudioSettings"), nullptr);
  ASSERT_EQ(log.Count(Engine::LogLevel::Error), 1);
  EXPECT_TRUE(log.Contains("GameAudioSettings.json"));
  EXPECT_TRUE(log.Contains("enemyHit"));
}

}  // namespace
}  // namespace Harrowmark
