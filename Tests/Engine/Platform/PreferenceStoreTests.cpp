/*
 * Exercises saving, loading and rejecting of integer and float preferences. A PreferenceStore owns
 * a storage object, reads it on construction and writes it back in Save, so persistence is judged
 * by opening a second store on the same data. Tests about the file itself run in a fresh folder
 * through FilePreferenceStorage, while the others use MemoryPreferenceStorage or no storage. Log
 * expectations depend on where a LogCapture is created: it stands just before the step whose
 * messages are being judged. The last fixture guards process-wide environment variables, which the
 * default path depends on.
 */
#include "Engine/Platform/PreferenceStore.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "Engine/Core/Log.h"
#include "TempFolder.h"

namespace fs = std::filesystem;
using Engine::FilePreferenceStorage;
using Engine::LogCapture;
using Engine::LogLevel;
using Engine::MemoryPreferenceStorage;
using Engine::PreferenceStore;

namespace {

// A fresh folder per test, holding the preferences file under test.
class PreferenceStoreFiles : public testing::Test {
 protected:
  // A fatal failure here makes the framework skip the test body. With an empty temp path, file
  // would be the relative "preferences.json" and the test would write into the working directory.
  void SetUp() override { ASSERT_FALSE(temp.Path().empty()); }

  PreferenceStore Open(const fs::path& path) { return PreferenceStore(std::make_unique<FilePreferenceStorage>(path)); }
  PreferenceStore Open() { return Open(file); }

  // The order of these three members matters: initializers run in declaration order, so folder
  // needs temp to be built already, and file needs folder.
  TempFolder temp;
  fs::path folder = temp.Path();
  fs::path file = folder / "preferences.json";
};

}  // namespace

TEST_F(PreferenceStoreFiles, ValuesSurviveSaveAndReload) {
  {
    // The inner scope destroys this store before the reload, so the values checked below can come
    // from nowhere but the file.
    PreferenceStore store = Open();
    store.SetInt("AutomaticReload", 1);
    store.SetInt("Lowest", INT_MIN);
    store.SetInt("Highest", INT_MAX);
    store.SetFloat("AimSensitivity", 0.45f);
    // 0.1 has no exact binary form and FLT_TRUE_MIN is the smallest subnormal, so both come back
    // changed if the file holds too few digits or flushes tiny values to zero.
    store.SetFloat("Tenth", 0.1f);
    store.SetFloat("Largest", FLT_MAX);
    store.SetFloat("Tiny", FLT_TRUE_MIN);
    store.SetInt("Both", 7);
    store.SetFloat("Both", 2.5f);
    // The quotes need JSON escaping and the last two bytes form one UTF-8 character; both must
    // come back as the same key.
    store.SetInt("Key \"quoted\" \xC3\xBC", 3);
    store.SetInt("Deleted", 9);
    store.DeleteKey("Deleted");
    ASSERT_TRUE(store.Save());
  }
  // Created after the save, so it judges the loading alone.
  LogCapture log;
  PreferenceStore reloaded = Open();
  EXPECT_TRUE(log.Entries().empty());
  EXPECT_EQ(reloaded.GetInt("AutomaticReload"), 1);
  EXPECT_EQ(reloaded.GetInt("Lowest"), INT_MIN);
  EXPECT_EQ(reloaded.GetInt("Highest"), INT_MAX);
  // Exact float equality: the file must carry every bit of the 32-bit value.
  EXPECT_EQ(reloaded.GetFloat("AimSensitivity"), 0.45f);
  EXPECT_EQ(reloaded.GetFloat("Tenth"), 0.1f);
  EXPECT_EQ(reloaded.GetFloat("Largest"), FLT_MAX);
  EXPECT_EQ(reloaded.GetFloat("Tiny"), FLT_TRUE_MIN);
  EXPECT_EQ(reloaded.GetInt("Both"), 7);
  EXPECT_EQ(reloaded.GetFloat("Both"), 2.5f);
  EXPECT_EQ(reloaded.GetInt("Key \"quoted\" \xC3\xBC"), 3);
  EXPECT_FALSE(reloaded.HasKey("Deleted"));
}

TEST(PreferenceStore, IntAndFloatUnderOneKeyAreSeparate) {
  PreferenceStore store(std::make_unique<MemoryPreferenceStorage>());
  store.SetFloat("AimSensitivity", 1.5f);
  EXPECT_TRUE(store.HasKey("AimSensitivity"));
  // The fallback 42 can't be confused with a converted 1.5, which would give 1 or 2. A key that
  // exists with the other type counts as absent for this getter, though HasKey finds it under
  // either type.
  EXPECT_EQ(store.GetInt("AimSensitivity", 42), 42);
  EXPECT_EQ(store.GetFloat("AimSensitivity", 9.0f), 1.5f);
  store.SetInt("Vibration", 2);
  EXPECT_EQ(store.GetFloat("Vibration", 0.8f), 0.8f);
  store.DeleteKey("AimSensitivity");
  EXPECT_FALSE(store.HasKey("AimSensitivity"));
  EXPECT_EQ(store.GetFloat("AimSensitivity", 1.0f), 1.0f);
  store.DeleteAll();
  EXPECT_FALSE(store.HasKey("Vibration"));
  EXPECT_EQ(store.GetInt("Vibration", 1), 1);
}

TEST_F(PreferenceStoreFiles, FileIsReadableJsonInTwoSections) {
  PreferenceStore store = Open();
  store.SetInt("AutomaticReload", 1);
  store.SetFloat("AimSensitivity", 0.45f);
  ASSERT_TRUE(store.Save());
  std::string text = ReadText(file);
  // Written as a person would type it, not as the double nearest to the float.
  EXPECT_NE(text.find("0.45"), std::string::npos) << text;
  // Widened to double, 0.45f is about 0.44999998808. A writer that printed that double would put
  // "0.4499" in the text.
  EXPECT_EQ(text.find("0.4499"), std::string::npos) << text;
  nlohmann::json document = nlohmann::json::parse(text);
  EXPECT_EQ(document["ints"]["AutomaticReload"], 1);
  EXPECT_TRUE(document["floats"]["AimSensitivity"].is_number_float());
  // operator[] on a mutable document inserts a missing key, so the value checks above are what
  // catch an absent section. The size check rules out additional top-level members.
  EXPECT_EQ(document.size(), 2u);
}

TEST_F(PreferenceStoreFiles, HandWrittenFileIsAccepted) {
  // The 2 has no decimal point, so JSON parses it as an integer. The floats section must accept it
  // all the same and return 2.0f.
  WriteText(file, R"({ "ints": {"AutomaticReload": 0}, "floats": {"AimSensitivity": 2, "SoundVolume": 0.5} })");
  LogCapture log;
  PreferenceStore store = Open();
  EXPECT_TRUE(log.Entries().empty());
  // The fallback differs from the stored 0, which shows that zero is a real value and isn't
  // mistaken for a missing key.
  EXPECT_EQ(store.GetInt("AutomaticReload", 1), 0);
  EXPECT_EQ(store.GetFloat("AimSensitivity"), 2.0f);
  EXPECT_EQ(store.GetFloat("SoundVolume"), 0.5f);
}

TEST_F(PreferenceStoreFiles, MissingFileGivesDefaultsQuietly) {
  LogCapture log;
  PreferenceStore store = Open();
  EXPECT_TRUE(log.Entries().empty());
  EXPECT_EQ(store.GetFloat("SoundVolume", 0.8f), 0.8f);
  // With nothing to preserve, no backup may appear. An absent file is an ordinary start, unlike an
  // existing but empty one, which the corrupt cases below expect to be reported.
  EXPECT_FALSE(fs::exists(file.string() + ".corrupt"));
}

struct CorruptCase {
  // Becomes the suffix of the generated test name, so it must be unique and made of ASCII letters
  // and digits.
  const char* name;
  std::string contents;
  std::string reason;  // part of the one warning
};
// The test list shows the case ("GetParam() = Truncated"), not the bytes of its pointers.
void PrintTo(const CorruptCase& c, std::ostream* out) { *out << c.name; }

// The base already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class PreferenceStoreCorrupt : public PreferenceStoreFiles, public testing::WithParamInterface<CorruptCase> {};

TEST_P(PreferenceStoreCorrupt, WarnsOnceKeepsBadBytesAndRecovers) {
  const CorruptCase& bad = GetParam();
  WriteText(file, bad.contents);
  {
    LogCapture log;
    PreferenceStore store = Open();
    // Fatal because the failure message further down indexes the first entry, which must exist.
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains(file.string()));
    EXPECT_TRUE(log.Contains(bad.reason)) << log.Entries()[0].message;
    // Nothing of a half-valid file is used.
    EXPECT_FALSE(store.HasKey("A"));
    // In the HalfValid case "A" holds a good 1, yet the null under "B" makes this return the
    // fallback 5: loading takes the whole file or nothing.
    EXPECT_EQ(store.GetInt("A", 5), 5);
    EXPECT_EQ(ReadText(file.string() + ".corrupt"), bad.contents);

    store.SetInt("A", 2);
    // Saving replaces the damaged file with a valid one, which is why the reload below must be
    // silent.
    ASSERT_TRUE(store.Save());
  }
  LogCapture log;
  PreferenceStore reloaded = Open();
  EXPECT_TRUE(log.Entries().empty());
  EXPECT_EQ(reloaded.GetInt("A"), 2);
  // The backup must outlive both the save and the successful reload, since it is the sole copy of
  // the player's original bytes.
  EXPECT_EQ(ReadText(file.string() + ".corrupt"), bad.contents);
}

// The cases probe limits as well as syntax. 4294967296 is 2^32 and would wrap to 0 if cut to 32
// bits, -2147483649 is one below INT_MIN, and 1e39 fits a double but exceeds FLT_MAX, about
// 3.4e38. The 100000 brackets must be refused by a depth limit instead of exhausting the stack.
// The last two cases fix how a key is quoted in the log: control bytes appear as \x escapes, and a
// long key is cut to 80 characters followed by three dots.
INSTANTIATE_TEST_SUITE_P(
    PreferenceStore, PreferenceStoreCorrupt,
    testing::Values(CorruptCase{"NotJson", "AutomaticReload=1", "line 1"},
                    CorruptCase{"Truncated", "{\"ints\": {\"A\": 1", "line 1"},
                    CorruptCase{"Empty", "", "unexpected end of input"},
                    CorruptCase{"TopLevelArray", "[1, 2]", "top level is not an object"},
                    CorruptCase{"FlatKeys", "{\"A\": 1}", "unexpected member \"A\""},
                    CorruptCase{"SectionNotObject", "{\"ints\": 5}", "\"ints\" is not an object"},
                    CorruptCase{"FloatInInts", "{\"ints\": {\"A\": 1.5}}", "\"ints\".\"A\" is not a 32-bit integer"},
                    CorruptCase{"StringInInts", "{\"ints\": {\"A\": \"1\"}}", "\"ints\".\"A\""},
                    CorruptCase{"IntTooLarge", "{\"ints\": {\"A\": 4294967296}}", "\"ints\".\"A\""},
                    CorruptCase{"IntTooSmall", "{\"ints\": {\"A\": -2147483649}}", "\"ints\".\"A\""},
                    CorruptCase{"HalfValid", "{\"ints\": {\"A\": 1, \"B\": null}}", "\"ints\".\"B\""},
                    CorruptCase{"BoolInFloats", "{\"floats\": {\"A\": true}}", "\"floats\".\"A\" is not a finite number"},
                    CorruptCase{"FloatOutOfRange", "{\"floats\": {\"A\": 1e39}}", "number overflow"},
                    CorruptCase{"DeepNesting", "{\"ints\": {\"A\": " + std::string(100000, '[') + std::string(100000, ']') + "}}",
                                "nest more than 64 levels deep"},
                    CorruptCase{"ControlBytesInKey", "{\"ints\": {\"A\\u0001\x7f\": 1.5}}",
                                R"("ints"."A\x01\x7f" is not a 32-bit integer)"},
                    CorruptCase{"LongKey", "{\"ints\": {\"" + std::string(100000, 'k') + "\": 1.5}}",
                                "\"ints\".\"" + std::string(80, 'k') + "...\" is not a 32-bit integer"}),
    [](const testing::TestParamInfo<CorruptCase>& caseInfo) { return std::string(caseInfo.param.name); });

TEST(PreferenceStore, CorruptCasesPrintAsTheirNames) {
  EXPECT_EQ(testing::PrintToString(CorruptCase{"Truncated", "{", "line 1"}), "Truncated");
}

TEST(PreferenceStore, NonFiniteFloatIsRefused) {
  auto storage = std::make_unique<MemoryPreferenceStorage>();
  // Taken before the move. Moving the unique_ptr leaves the object where it is, so the reference
  // holds for as long as the store lives.
  MemoryPreferenceStorage& memory = *storage;
  PreferenceStore store(std::move(storage));
  store.SetFloat("SoundVolume", 0.5f);
  LogCapture log;
  // JSON has no notation for NaN or infinity, so such values are turned away on entry. The refused
  // call leaves the earlier 0.5 in place.
  store.SetFloat("SoundVolume", std::nanf(""));
  store.SetFloat("Other", INFINITY);
  EXPECT_EQ(log.Count(LogLevel::Warning), 2);
  EXPECT_EQ(store.GetFloat("SoundVolume"), 0.5f);
  EXPECT_FALSE(store.HasKey("Other"));
  // What was saved loads again without complaint.
  ASSERT_TRUE(store.Save());
  LogCapture reloadLog;
  // Seeds a second storage with what the first one holds, which plays the part of a restart
  // without touching the disk.
  PreferenceStore reloaded(std::make_unique<MemoryPreferenceStorage>(memory.Contents()));
  EXPECT_TRUE(reloadLog.Entries().empty());
  EXPECT_EQ(reloaded.GetFloat("SoundVolume"), 0.5f);
}

TEST(PreferenceStore, FailedWriteLogsOneErrorAndKeepsValues) {
  auto storage = std::make_unique<MemoryPreferenceStorage>();
  MemoryPreferenceStorage& memory = *storage;
  PreferenceStore store(std::move(storage));
  memory.SetWritesFail(true);
  store.SetInt("Vibration", 0);
  LogCapture log;
  EXPECT_FALSE(store.Save());
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
  EXPECT_EQ(log.Entries().size(), 1u);
  EXPECT_TRUE(log.Contains("memory"));
  // The failed write must leave the storage as it was, which here means without contents.
  EXPECT_FALSE(memory.Contents().has_value());
  // The values stay in memory, so a later save can still make them durable.
  memory.SetWritesFail(false);
  EXPECT_TRUE(store.Save());
  // The stored 0 differs from the fallback 1, so the result proves that the second save reached
  // the storage.
  EXPECT_EQ(PreferenceStore(std::make_unique<MemoryPreferenceStorage>(memory.Contents())).GetInt("Vibration", 1), 0);
}

TEST(PreferenceStore, WithoutStorageSaveFailsWithError) {
  // A null storage is allowed: values can be set and read for the life of the store, and Save
  // alone reports the problem.
  PreferenceStore store(nullptr);
  store.SetInt("A", 1);
  EXPECT_EQ(store.GetInt("A"), 1);
  LogCapture log;
  EXPECT_FALSE(store.Save());
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

TEST_F(PreferenceStoreFiles, FailedSaveLogsOneErrorNamingTheFile) {
  // A regular file can't act as a parent folder, so creating anything below it fails, whatever
  // rights the test runs with.
  WriteText(folder / "blocker", "x");
  fs::path impossible = folder / "blocker" / "preferences.json";
  PreferenceStore store = Open(impossible);
  store.SetInt("A", 1);
  LogCapture log;
  EXPECT_FALSE(store.Save());
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
  EXPECT_TRUE(log.Contains(impossible.string()));
  EXPECT_EQ(ReadText(folder / "blocker"), "x");
}

// Swaps environment variables for one test and puts them back.
class PreferenceStoreEnvironment : public testing::Test {
 protected:
  void SetUp() override {
    // The environment belongs to the whole process, so both values are recorded before the body
    // changes them. TearDown runs even after a failed assertion.
    savedXdg = Get("XDG_CONFIG_HOME");
    savedHome = Get("HOME");
  }
  void TearDown() override {
    Put("XDG_CONFIG_HOME", savedXdg);
    Put("HOME", savedHome);
  }
  static std::optional<std::string> Get(const char* name) {
    const char* value = std::getenv(name);
    // Copies the text, because a later setenv may invalidate the pointer that getenv returned. An
    // unset variable becomes nullopt and stays distinct from an empty one.
    return value ? std::optional<std::string>(value) : std::nullopt;
  }
  static void Put(const char* name, const std::optional<std::string>& value) {
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }

  std::optional<std::string> savedXdg;
  std::optional<std::string> savedHome;
};

TEST_F(PreferenceStoreEnvironment, DefaultPathPrefersAbsoluteXdgConfigHome) {
  struct Case {
    std::optional<std::string> xdg;
    const char* expected;
  };
  // An absolute XDG_CONFIG_HOME is used as it is. Unset, empty and relative values fall back to
  // .config under HOME, as the XDG base directory rules require for relative paths.
  const Case cases[] = {
      {"/xdg/config", "/xdg/config/harrowmark/preferences.json"},
      {std::nullopt, "/home/player/.config/harrowmark/preferences.json"},
      {"", "/home/player/.config/harrowmark/preferences.json"},
      {"relative/config", "/home/player/.config/harrowmark/preferences.json"},
  };
  Put("HOME", "/home/player");
  for (const Case& c : cases) {
    // Names the failing row, since the rows share one expectation.
    SCOPED_TRACE(c.xdg.value_or("(unset)"));
    Put("XDG_CONFIG_HOME", c.xdg);
    EXPECT_EQ(PreferenceStore::DefaultPath("harrowmark"), fs::path(c.expected));
  }
}
