#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Engine/Terrain/HeightField.h"
#include "Engine/Resources/Resources.h"
#include "Engine/Runtime/HeadlessScript.h"
#include "Support/TestWorld.h"

using namespace Engine;

namespace {

struct Step {
  int count = 3;
  void DescribeFields(FieldVisitor& v) { Field(v, "count", count, Min(1)); }
};

// A record with the kinds of limits settings carry: a count of at least one, a duration of at
// least 0.1 s, a speed that may be zero.
class HostileSettings : public SettingsAsset {
 public:
  ENGINE_SETTINGS(HostileSettings)
  int count = 1;
  float duration = 1.0f;
  float speed = 1.0f;
  Vec3 offset;
  std::vector<float> samples;
  std::vector<Step> steps;
  void DescribeFields(FieldVisitor& v) override {
    Field(v, "count", count, Min(1));
    Field(v, "duration", duration, Min(0.1));
    Field(v, "speed", speed, Min(0));
    Field(v, "offset", offset);
    Field(v, "samples", samples);
    Field(v, "steps", steps);
  }
};

enum class Loader { Settings, Template, Scene, HeightField, Script };

std::string Nested(const std::string& open, const std::string& leaf, const std::string& close, int depth) {
  std::string text;
  text.reserve((open.size() + close.size()) * static_cast<std::size_t>(depth) + leaf.size());
  for (int i = 0; i < depth; ++i) text += open;
  text += leaf;
  for (int i = 0; i < depth; ++i) text += close;
  return text;
}

std::string Padded(const std::string& json, std::size_t megabytes) {
  return json.substr(0, json.size() - 1) + std::string(megabytes << 20, ' ') + "}";
}

struct Outcome {
  bool loaded = false;
  std::string messages;  // errors and warnings, one a line
};

}  // namespace

// Well-formed but hostile data for every loader: each case gets a clear error or the
// documented clamp, and none crashes, hangs or divides by zero (the sanitizer build runs it).
TEST(HostileData, EveryLoaderGivesAClearErrorOrTheDocumentedClamp) {
  struct Case {
    Loader loader;
    std::string text;
    bool loads;
    std::string message;  // part of the error, or of a warning when it loads; "" for none
  };
  const Case cases[] = {
      // Settings: numbers no float holds, counts and durations below their minimum, empty lists.
      {Loader::Settings, R"({"duration": 1e400})", false, "malformed JSON"},
      {Loader::Settings, R"({"duration": -1e39})", false, "field 'duration': -1e+39 is out of range for a 32-bit float"},
      {Loader::Settings, R"({"count": 1e10})", false, "field 'count': 10000000000.0 is out of range for a whole number"},
      {Loader::Settings, R"({"count": -5})", true, "field 'count': -5 is below the minimum 1, clamped"},
      {Loader::Settings, R"({"duration": 0})", true, "field 'duration': 0 is below the minimum 0.1, clamped"},
      {Loader::Settings, R"({"speed": 0})", true, ""},
      {Loader::Settings, R"({"samples": [], "steps": []})", true, ""},
      {Loader::Settings, R"({"steps": [{"count": 0}]})", true, "field 'steps[0].count': 0 is below the minimum 1"},
      {Loader::Settings, R"({"offset": [1e39, 0, 0]})", false, "field 'offset': element 0: 1e+39 is out of range"},
      {Loader::Settings, R"({"samples": )" + Nested("[", "1", "]", 10000) + "}", false,
       "Settings/Hostile.json:1:524: lists and objects nest more than 512 levels deep"},
      {Loader::Settings, R"({"samples": )" + Nested("[", "1", "]", 500) + "}", false,
       "field 'samples[0]': expected a number, got a list"},
      // Text in other encodings, keys given twice.
      {Loader::Settings, std::string("\xFF\xFE{\0}\0", 6), false, "Settings/Hostile.json: the file is UTF-16 text"},
      {Loader::Settings, std::string("{\0\"\0}\0", 6), false, "the file is UTF-16 text"},
      {Loader::Settings, "\xEF\xBB\xBF{\"count\": 2}", true, ""},
      // The parser's own reason quotes raw bytes it stopped at: escaped too (found by fuzzing).
      {Loader::Settings, "{\"count\": \"x\x7f\n\"}", false, R"(last read: '"x\x7f<U+000A>')"},
      {Loader::Settings, R"({"count": 2, "speed": 1, "count": 3})", true,
       "Settings/Hostile.json:1:26: the key \"count\" is given twice in one object; the last one is used"},
      {Loader::Settings, R"({"steps": [{"count": 2}, {"count": 2, "count": 4}]})", true, "the key \"count\" is given twice"},
      {Loader::Settings, R"({"count": 2, "steps": [{"count": 2}, {"count": 4}]})", true, ""},
      {Loader::Settings, Padded(R"({"count": 2})", 5), false, "more than the 4.0 MB allowed for a settings asset"},
      // Templates and scenes: deep nesting, bad layers, empty parts, files far too large.
      {Loader::Template, Nested(R"({"name": "n", "children": [)", R"({"name": "leaf"})", "]}", 20000), false,
       "lists and objects nest more than 512 levels deep"},
      // A bad value is quoted briefly: a 140 kB one once overflowed the stack as it was printed.
      {Loader::Template, R"({"name": "P", "layer": )" + Nested("[", "", "]", 100000) + "}", false,
       "Prefabs/Hostile.json:1:535: lists and objects nest more than 512 levels deep"},
      {Loader::Template, R"({"name": "P", "layer": )" + Nested("[", "", "]", 300) + "}", false,
       "\"layer\" must be a whole number from 0 to 31, not a list of 1 values"},
      {Loader::Template, R"({"name": "P", "layer": ")" + std::string(100000, 'x') + R"("})", false,
       "must be a whole number from 0 to 31, not \"" + std::string(80, 'x') + "...\" (100000 bytes)"},
      {Loader::Template, R"({"name": "P", "components": [{"type": "Bad\u0001\n\u00e9"}]})", false,
       R"(unknown component type "Bad\x01\né")"},
      {Loader::Template, R"({"name": "L", "layer": -1})", false, "\"layer\" must be a whole number from 0 to 31"},
      {Loader::Template, R"({"name": "E", "components": [], "children": [], "scale": [0, 0, 0]})", true, ""},
      {Loader::Template, Padded(R"({"name": "Big"})", 9), false, "more than the 8.0 MB allowed for a template"},
      {Loader::Scene, R"({"objects": []})", true, ""},
      {Loader::Scene, Padded(R"({"objects": []})", 17), false, "more than the 16.0 MB allowed for a scene"},
      // Height fields: counts of zero or below, sizes of zero, huge cells and frequencies.
      {Loader::HeightField, R"({"cellsX": -3, "cellsZ": 1, "cellSize": 1, "heights": []})", false,
       "1 to 4096 cells per side"},
      {Loader::HeightField, R"({"cellsX": 4097, "cellsZ": 1, "cellSize": 1, "noise": {}})", false,
       "1 to 4096 cells per side"},
      {Loader::HeightField, R"({"cellsX": 1, "cellsZ": 1, "cellSize": 0, "heights": [0, 0, 0, 0]})", false,
       "the cell size must be a positive number"},
      {Loader::HeightField, R"({"cellsX": 1, "cellsZ": 1, "cellSize": 1, "heights": []})", false,
       "needs 4 heights, not 0"},
      {Loader::HeightField, R"({"cellsX": 4, "cellsZ": 4, "cellSize": 1, "noise": {"octaves": 0}})", false,
       "1 to 16 octaves"},
      {Loader::HeightField, R"({"cellsX": 64, "cellsZ": 64, "cellSize": 6666666660, "noise": {"amplitude": 3}})",
       false, "m across; at most 1000000 m"},
      {Loader::HeightField, R"({"cellsX": 8, "cellsZ": 8, "cellSize": 1, "noise": {"frequency": 1e30}})", true, ""},
      {Loader::HeightField, Padded(R"({"cellsX": 1})", 33), false, "more than the 32.0 MB allowed for a height field"},
      // Scripts: negative or unreadable numbers, coordinates no float holds.
      {Loader::Script, "seconds -1\n", false, "seconds needs one number >= 0"},
      {Loader::Script, "frames 99999999999999999999\n", false, "frames needs one whole number >= 0"},
      {Loader::Script, "touch begin 1 1e39 0\n", false, "within the range of a 32-bit float"},
      {Loader::Script, "touch begin 1 nan 0\n", false, "touch begin needs ID X Y"},
      {Loader::Script, "touch begin 99999999999 1 1\n", false, "a finger id"},
      {Loader::Script, "", true, ""},
      // Binary bytes and terminal escapes come back escaped, never raw.
      {Loader::Script, "frames 1\n\x01\x7f\xfe\xff\n", false, R"(hostile.txt:2: unknown command "\x01\x7f\xfe\xff")"},
      {Loader::Script, "\xEF\xBB\xBF" "frames 1\n", true, ""},
      {Loader::Script, std::string("\xFF\xFE" "f\0r\0", 6), false, "hostile.txt: the file is UTF-16 text; save it as UTF-8"},
      {Loader::Script, "touch \x1b[31m 1\n", false, R"(touch needs begin, move or end, not "\x1b[31m")"},
      {Loader::Script, "s\xc3\xa9" "conds 1\n", false, "unknown command \"s\xc3\xa9" "conds\""},  // UTF-8 kept
  };

  TestSupport::TempFolder assets;
  TestSupport::TestWorld w(assets.path);
  Resources& resources = w.world.GetResources();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 80));
    w.log.Clear();
    resources.Clear();
    Outcome outcome;
    std::string error;
    switch (c.loader) {
      case Loader::Settings:
        assets.Write("Settings/Hostile.json", c.text);
        outcome.loaded = resources.Load<HostileSettings>("Settings/Hostile") != nullptr;
        break;
      case Loader::Template:
        assets.Write("Prefabs/Hostile.json", c.text);
        outcome.loaded = resources.LoadTemplate("Prefabs/Hostile") != nullptr;
        break;
      case Loader::Scene: {
        assets.Write("Scenes/Hostile.json", c.text);
        std::string name;
        std::vector<std::unique_ptr<SceneObject>> roots;
        outcome.loaded = resources.ReadScene("Hostile", name, roots);
        break;
      }
      case Loader::HeightField:
        outcome.loaded = HeightField::LoadFile(assets.Write("Terrain/Hostile.json", c.text).string(), error).has_value();
        break;
      case Loader::Script: {
        std::vector<ScriptCommand> commands;
        outcome.loaded = ParseHeadlessScript(c.text, "hostile.txt", commands, error);
        break;
      }
    }
    for (const LogEntry& e : w.log.Entries()) {
      outcome.messages += e.message + "\n";
      EXPECT_LT(e.message.size(), 400u) << "a message quotes too much of the file";
    }
    outcome.messages += error;
    EXPECT_EQ(outcome.loaded, c.loads) << outcome.messages;
    if (!c.message.empty()) {
      EXPECT_NE(outcome.messages.find(c.message), std::string::npos) << outcome.messages;
    } else {
      EXPECT_EQ(w.log.Count(LogLevel::Warning) + w.log.Count(LogLevel::Error), 0) << outcome.messages;
    }
    // A refused resource is reported with one error, not a cascade.
    if (!c.loads && c.loader != Loader::HeightField && c.loader != Loader::Script) {
      EXPECT_EQ(w.log.Count(LogLevel::Error), 1) << outcome.messages;
    }
  }
}
