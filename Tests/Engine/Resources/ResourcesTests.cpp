/*
 * Checks how settings assets and templates are read from JSON files, how loaded templates are
 * copied into a scene and how a hierarchy is written back. A typical test writes files into a
 * temporary assets folder, loads them through the world's Resources, then looks at the returned
 * object and at the log, since a refused file shows itself as a null result plus an error entry.
 * The sample types describe their fields through DescribeFields, and that one description serves
 * reading, clamping, copying and writing. Files must be written before the load that needs them,
 * and cases that reuse a path clear the resource cache first.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Engine/Resources/Resources.h"
#include "Engine/Scene/ComponentRegistry.h"
#include "Support/TestWorld.h"

using namespace Engine;

namespace {

enum class Kind { Light, Heavy };

}  // namespace

template <>
struct Engine::EnumNames<Kind> {
  // The order must follow the enumerators of Kind: "Heavy" is at index 1 and is read as
  // Kind::Heavy, whose value is 1. Adding an enumerator means adding its name at the same position
  // and raising the array size.
  static constexpr std::array<std::string_view, 2> names{"Light", "Heavy"};
};

namespace {

// Element type of a list field. The defaults matter to the tests: an element that leaves out
// "count" keeps 3, not 0.
struct Wave {
  int count = 3;
  float weight = 1.0f;
  float step = 0.5f;
  void DescribeFields(FieldVisitor& v) {
    Field(v, "count", count, Min(1));
    Field(v, "weight", weight, Range(0, 1));
    // Neither limit has an exact float: 0.01f lies slightly below the double 0.01, and 0.99f
    // slightly above the double 0.99. That makes this field the probe for clamping at the very
    // edge of a range.
    Field(v, "step", step, Range(0.01, 0.99));
  }
};

// Holds one field of each kind the settings reader is tested on: numbers, bool, text, vector,
// colour, enum, list of records and a reference to another asset. The names given to Field are the
// JSON keys and also appear in the error messages the tests match, so renaming one breaks both.
class SampleSettings : public SettingsAsset {
 public:
  ENGINE_SETTINGS(SampleSettings)
  int rounds = 30;
  float speed = 2.5f;
  bool loop = true;
  std::string title = "Sample";
  Vec3 offset{1, 2, 3};
  Rgba tint = Rgba::White();
  Kind kind = Kind::Light;
  std::vector<Wave> waves;
  AssetRef<SampleSettings> next;
  void DescribeFields(FieldVisitor& v) override {
    Field(v, "rounds", rounds);
    Field(v, "speed", speed);
    Field(v, "loop", loop);
    Field(v, "title", title);
    Field(v, "offset", offset);
    Field(v, "tint", tint);
    Field(v, "kind", kind);
    Field(v, "waves", waves);
    Field(v, "next", next);
  }
};

// A component with references inside its template and to another template.
struct Linker : Component {
  ENGINE_COMPONENT(Linker)
  Ref<SceneObject> muzzle;
  // Written in a file as the path of an object, and resolved to the Linker on that object rather
  // than to the object itself.
  Ref<Linker> self;
  // Takes a path starting with "@" to name the root of another template instead of an object
  // inside this one.
  Ref<SceneObject> other;
  AssetRef<SampleSettings> settings;
  float power = 1.0f;
  void DescribeFields(FieldVisitor& v) override {
    Field(v, "muzzle", muzzle);
    Field(v, "self", self);
    Field(v, "other", other);
    Field(v, "settings", settings);
    Field(v, "power", power);
  }
};

struct ResourcesFixture : ::testing::Test {
  // Linker has to be known by name before a template lists it as a component type; an unregistered
  // name makes the load fail.
  void SetUp() override { ComponentRegistry::Register<Linker>(); }
  Resources& Res() { return w.world.GetResources(); }
  TestSupport::TempFolder assets;
  // Must stay declared after the folder: members are built in order, and this initializer reads
  // assets.path. Destruction runs the other way, so the world is gone before the folder object is.
  TestSupport::TestWorld w{assets.path};
};

}  // namespace

TEST_F(ResourcesFixture, SettingsKeepDefaultsForMissingFieldsAndReadTheRest) {
  assets.Write("Settings/A.json", R"({"rounds": 12, "kind": "Heavy", "tint": [1, 0, 0],
      "waves": [{"count": 5}, {"weight": 0.25}], "next": "Settings/B"})");
  // Has to exist before A is loaded, because A's "next" is resolved during that load and a missing
  // target would refuse A as well.
  assets.Write("Settings/B.json", R"({"title": "Bee"})");
  auto a = Res().Load<SampleSettings>("Settings/A");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->rounds, 12);
  EXPECT_FLOAT_EQ(a->speed, 2.5f);
  EXPECT_EQ(a->title, "Sample");
  EXPECT_EQ(a->kind, Kind::Heavy);
  // Three numbers are enough for a colour; the alpha left out becomes 1.
  EXPECT_EQ(a->tint, (Rgba{1, 0, 0, 1}));
  ASSERT_EQ(a->waves.size(), 2u);
  EXPECT_EQ(a->waves[0].count, 5);
  EXPECT_FLOAT_EQ(a->waves[1].weight, 0.25f);
  // The second element gives only "weight", so its count comes from the default in Wave.
  EXPECT_EQ(a->waves[1].count, 3);
  ASSERT_NE(a->next, nullptr);
  EXPECT_EQ(a->next->title, "Bee");
  EXPECT_EQ(a->ResourcePath(), "Settings/A");
  // Compares the returned references, so a second load must give the same object and not an equal
  // one.
  EXPECT_EQ(Res().Load<SampleSettings>("Settings/A"), a) << "cached";
  EXPECT_EQ(w.log.Entries().size(), 0u);
}

// An absent file is a quiet null, which lets callers probe for optional resources. A file that
// exists but is bad also gives null, yet logs an error.
TEST_F(ResourcesFixture, MissingFileIsNotFoundWithoutNoise) {
  EXPECT_EQ(Res().Load<SampleSettings>("Settings/Nothing"), nullptr);
  EXPECT_EQ(Res().LoadTemplate("Prefabs/Nothing"), nullptr);
  EXPECT_TRUE(w.log.Entries().empty());
}

struct BadFile {
  const char* text;
  const char* expected;  // part of the one error
};

// The numbers sit just past what each type holds. 1e39 fits a double but not a float, whose
// largest value is about 3.4e38, while 1e400 does not even fit a double and fails in the parser.
// 4294967298 is 2^32 + 2 and would wrap to a harmless-looking 2 if cut to 32 bits; likewise
// 4294967297 would become 1, a valid Kind. In the first case "2:12" is the line and column of the
// closing brace where a value was expected.
TEST_F(ResourcesFixture, BadFilesGiveOneErrorNamingFileAndReasonAndReadAsNotFound) {
  const BadFile cases[] = {
      {"{\"rounds\": 3,\n  \"speed\": }", "Settings/Bad.json:2:12: malformed JSON"},
      {R"({"rounds": "many"})", "Settings/Bad.json: field 'rounds': expected a whole number, got a string"},
      {R"({"rounds": 2.5})", "field 'rounds': expected a whole number"},
      {R"({"loop": 1})", "field 'loop': expected true or false"},
      {R"({"kind": "Medium"})", "field 'kind': unknown value \"Medium\""},
      {R"({"offset": [1, 2]})", "field 'offset': expected a list of 3 numbers"},
      {R"({"waves": [{"count": "x"}]})", "field 'waves[0].count'"},
      {R"({"next": "Settings/Missing"})", "field 'next': SampleSettings \"Settings/Missing\" not found"},
      {R"([1, 2])", "expected an object"},
      {R"({"speed": 1e400})", "Settings/Bad.json: malformed JSON"},
      {R"({"speed": 1e39})", "field 'speed': 1e+39 is out of range for a 32-bit float"},
      // Vector components and integers meet the same reader as scalar floats.
      {R"({"offset": [0, 1e39, 0]})", "field 'offset': element 1: 1e+39 is out of range for a 32-bit float"},
      {R"({"tint": [1, 1, -1e39]})", "field 'tint': element 2: -1e+39 is out of range"},
      {R"({"rounds": 4294967298})", "field 'rounds': 4294967298 is out of range for a whole number"},
      {R"({"rounds": -2147483649})", "field 'rounds': -2147483649 is out of range"},
      {R"({"kind": 4294967297})", "field 'kind': 4294967297 is out of range"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    w.log.Clear();
    // Every case rewrites the same path, so the cache is emptied to have the new text read.
    Res().Clear();
    assets.Write("Settings/Bad.json", c.text);
    EXPECT_EQ(Res().Load<SampleSettings>("Settings/Bad"), nullptr);
    // Asserted rather than expected, because the next line calls back() on the entries, which is
    // undefined when there are none.
    ASSERT_EQ(w.log.Count(LogLevel::Error), 1);
    EXPECT_NE(w.log.Entries().back().message.find(c.expected), std::string::npos) << w.log.Entries().back().message;
  }
}

TEST_F(ResourcesFixture, UnknownFieldsWarnAndOutOfRangeValuesAreClamped) {
  assets.Write("Settings/W.json", R"({"rounds": 4, "colour": 3, "waves": [{"count": 0, "weight": 7, "extra": 1}]})");
  auto s = Res().Load<SampleSettings>("Settings/W");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->waves[0].count, 1);
  EXPECT_FLOAT_EQ(s->waves[0].weight, 1.0f);
  // Two unknown fields, "colour" and "extra", plus two clamps: count 0 up to 1 and weight 7 down
  // to 1. None of them refuses the asset.
  EXPECT_EQ(w.log.Count(LogLevel::Warning), 4);
  EXPECT_TRUE(w.log.Contains("Settings/W.json: field 'colour': unknown field, ignored"));
  EXPECT_TRUE(w.log.Contains("field 'waves[0].extra': unknown field"));
  EXPECT_EQ(w.log.Count(LogLevel::Error), 0);
}

TEST_F(ResourcesFixture, ValuesOnTheLimitsAreKeptWithoutWarnings) {
  assets.Write("Settings/Edge.json", R"({"waves": [{"step": 0.01}, {"step": 0.99}]})");
  auto s = Res().Load<SampleSettings>("Settings/Edge");
  ASSERT_NE(s, nullptr);
  EXPECT_FLOAT_EQ(s->waves[0].step, 0.01f);
  EXPECT_FLOAT_EQ(s->waves[1].step, 0.99f);
  // The streamed front() is evaluated only when the expectation fails, which means the log has at
  // least one entry by then.
  EXPECT_TRUE(w.log.Entries().empty()) << w.log.Entries().front().message;
}

TEST_F(ResourcesFixture, PathsOutsideTheResourceRootAreRefused) {
  EXPECT_EQ(Res().Load<SampleSettings>("../etc/passwd"), nullptr);
  EXPECT_EQ(Res().LoadTemplate("/etc/hosts"), nullptr);
  // Counted before the FileFor calls below, so it covers the two refused loads alone.
  EXPECT_EQ(w.log.Count(LogLevel::Error), 2);
  // One step down and two up ends one level above the root. An empty path is how FileFor signals
  // refusal.
  EXPECT_TRUE(Res().FileFor("Terrain/../../outside", ".json").empty());
  EXPECT_FALSE(Res().FileFor("Terrain/Hills", ".json").empty());
}

TEST_F(ResourcesFixture, TemplateCopiesPointAtTheirOwnObjects) {
  assets.Write("Settings/S.json", R"({"rounds": 7})");
  assets.Write("Prefabs/Other.json", R"({"name": "Other"})");
  // Reference paths in the file start with the root's own name, as in "Gun/Barrel/Muzzle", whereas
  // FindChild below is given the path relative to the root, "Barrel/Muzzle".
  assets.Write("Prefabs/Gun.json", R"({"name": "Gun", "tag": "Weapon", "layer": 3,
      "components": [{"type": "Linker", "fields": {"muzzle": "Gun/Barrel/Muzzle", "self": "Gun",
                      "other": "@Prefabs/Other", "settings": "Settings/S", "power": 4}}],
      "children": [{"name": "Barrel", "position": [0, 1, 0],
                    "children": [{"name": "Muzzle", "position": [0, 0, 2], "active": false}]}]})");
  Linker* original = Res().LoadTemplate<Linker>("Prefabs/Gun");
  ASSERT_NE(original, nullptr);
  // A loaded template is a prototype outside any scene; only its copies belong to one.
  EXPECT_EQ(original->Object().OwnerScene(), nullptr);

  // Passing a component copies its whole object hierarchy and returns the matching component of
  // the copy.
  Linker* a = w.GetScene().Instantiate(*original, Vec3{10, 0, 0}, Quat::Identity());
  Linker* b = w.GetScene().Instantiate(*original, Vec3{-10, 0, 0}, Quat::Euler(0, 90, 0));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->muzzle.Get(), a->Object().FindChild("Barrel/Muzzle"));
  EXPECT_EQ(b->muzzle.Get(), b->Object().FindChild("Barrel/Muzzle"));
  EXPECT_EQ(a->self.Get(), a);
  EXPECT_EQ(a->other.Get(), Res().LoadTemplate("Prefabs/Other")) << "outside references are shared";
  EXPECT_EQ(a->settings, b->settings);
  EXPECT_EQ(a->settings->rounds, 7);
  EXPECT_FLOAT_EQ(b->power, 4.0f);
  EXPECT_EQ(b->Object().Tag(), "Weapon");
  EXPECT_EQ(b->Object().Layer(), 3);
  EXPECT_FALSE(b->muzzle->ActiveSelf());
  // Sketch: b faces +X, so its muzzle (1 up, 2 forward) is 2 along +X from (-10, 0, 0).
  Vec3 p = b->muzzle->Position();
  EXPECT_NEAR(p.x, -8, 1e-4f);
  EXPECT_NEAR(p.y, 1, 1e-4f);
  // Copies are independent of each other and of the original.
  a->power = 9;
  EXPECT_FLOAT_EQ(original->power, 4.0f);
  w.GetScene().Destroy(a->Object());
  w.Frames(1);
  // With the first copy destroyed and a frame run, a reference that had been wired to the wrong
  // copy would no longer match here.
  EXPECT_EQ(b->muzzle.Get(), b->Object().FindChild("Barrel/Muzzle"));
}

TEST_F(ResourcesFixture, TemplatesLoadedThroughAComponentTypeNeedItOnTheRoot) {
  assets.Write("Prefabs/Plain.json", R"({"name": "Plain"})");
  EXPECT_NE(Res().LoadTemplate("Prefabs/Plain"), nullptr);
  // The same file loads as a plain object but gives null here, since its root carries no Linker.
  EXPECT_EQ(Res().LoadTemplate<Linker>("Prefabs/Plain"), nullptr);
}

// A single bad reference or component type refuses the whole template, instead of loading it with
// that part missing.
TEST_F(ResourcesFixture, DanglingReferencesAndUnknownTypesFailTheTemplate) {
  assets.Write("Prefabs/Dangling.json",
               R"({"name": "D", "components": [{"type": "Linker", "fields": {"muzzle": "D/Nowhere"}}]})");
  assets.Write("Prefabs/Unknown.json", R"({"name": "U", "components": [{"type": "NoSuchThing"}]})");
  EXPECT_EQ(Res().LoadTemplate("Prefabs/Dangling"), nullptr);
  EXPECT_EQ(Res().LoadTemplate("Prefabs/Unknown"), nullptr);
  ASSERT_EQ(w.log.Count(LogLevel::Error), 2);
  EXPECT_TRUE(w.log.Contains("Prefabs/Dangling.json"));
  EXPECT_TRUE(w.log.Contains("dangling reference: nothing at \"D/Nowhere\""));
  EXPECT_TRUE(w.log.Contains("unknown component type \"NoSuchThing\""));
}

// An empty reference is named as empty, not as a file or object called "".
TEST_F(ResourcesFixture, EmptyReferencesAreNamedAsEmpty) {
  struct Case {
    const char* fields;
    const char* expected;
  };
  // An empty string is an error for each kind of reference; as the messages say, null is the way
  // to name nothing. The lone "@" has the template marker but no path after it.
  const Case cases[] = {
      {R"({"settings": ""})", "field 'settings': the resource path is empty (null names no SampleSettings)"},
      {R"({"muzzle": ""})", "field 'muzzle': the reference is empty (null names no object)"},
      {R"({"other": "@"})", "field 'other': the template reference \"@\" names no template"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    w.log.Clear();
    Res().Clear();
    assets.Write("Prefabs/Empty.json", std::string(R"({"name": "E", "components": [{"type": "Linker", "fields": )") +
                                           c.fields + "}]}");
    EXPECT_EQ(Res().LoadTemplate("Prefabs/Empty"), nullptr);
    ASSERT_EQ(w.log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(w.log.Contains(c.expected)) << w.log.Entries().back().message;
  }
}

TEST_F(ResourcesFixture, WrittenHierarchyReadsBackTheSame) {
  assets.Write("Prefabs/Gun.json", R"({"name": "Gun", "components": [{"type": "Linker",
      "fields": {"muzzle": "Gun/Muzzle", "power": 0.1}}], "children": [{"name": "Muzzle", "rotation": [10, 20, 0]}]})");
  SceneObject* gun = Res().LoadTemplate("Prefabs/Gun");
  ASSERT_NE(gun, nullptr);
  Json written = WriteHierarchy(*gun, &Res());
  EXPECT_EQ(written["components"][0]["fields"]["muzzle"], "Gun/Muzzle");
  // Widening the float 0.1f to a double and printing that would give 0.10000000149011612. The
  // writer must produce the short form, so that saved files stay readable.
  EXPECT_EQ(written["components"][0]["fields"]["power"].dump(), "0.1");
  assets.Write("Prefabs/Again.json", written.dump(2));
  SceneObject* again = Res().LoadTemplate("Prefabs/Again");
  ASSERT_NE(again, nullptr);
  // Compares the second writing with the first, not with the hand-written file, which leaves out
  // values and so need not match the written form.
  EXPECT_EQ(WriteHierarchy(*again, &Res()), written);
}

namespace {
// Values no file can hold: copies must keep them all the same.
struct Exact : Component {
  ENGINE_COMPONENT(Exact)
  float lastSeen = 0.0f;
  float unknown = 0.0f;
  float tiny = 0.0f;
  Quat facing;
  Vec3 far;
  std::vector<float> samples;
  Ref<SceneObject> part;
  // Described with RunTimeState instead of Field, so a copy does not take it over and begins with
  // the default 0.
  int hits = 0;  // run-time state
  void DescribeFields(FieldVisitor& v) override {
    Field(v, "lastSeen", lastSeen);
    Field(v, "unknown", unknown);
    Field(v, "tiny", tiny);
    Field(v, "facing", facing);
    Field(v, "far", far);
    Field(v, "samples", samples);
    Field(v, "part", part);
    RunTimeState(v, "hits", hits);
  }
};

// Returns the raw bytes of a value so that copies can be compared exactly. Plain == would not do:
// NaN differs from itself, and -0.0f equals 0.0f. T must be trivially copyable and without
// padding, whose bytes are unspecified.
template <class T>
auto Bits(const T& value) {
  std::array<unsigned char, sizeof(T)> bytes;
  std::memcpy(bytes.data(), &value, sizeof(T));
  return bytes;
}
}  // namespace

TEST_F(ResourcesFixture, CopiesKeepEveryDescribedValueExactly) {
  ComponentRegistry::Register<Exact>();
  auto original = std::make_unique<SceneObject>("Original");
  // The reference stays valid because the child is owned by the original, which lives to the end
  // of the test.
  SceneObject& part = original->AddChild(std::make_unique<SceneObject>("Part"));
  auto* from = original->AddComponent<Exact>();
  from->lastSeen = -std::numeric_limits<float>::infinity();
  from->unknown = std::numeric_limits<float>::quiet_NaN();
  from->tiny = std::numeric_limits<float>::denorm_min();
  // A rotation no Euler round trip gives back bit for bit.
  from->facing = Normalized(Quat{0.123456f, -0.654321f, 0.321f, 0.7f});
  from->far = {std::numeric_limits<float>::max(), -0.0f, std::numeric_limits<float>::infinity()};
  from->samples = {1.0f / 3.0f, std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::infinity()};
  from->part = Ref<SceneObject>(&part);
  from->hits = 12;

  Exact* copy = w.GetScene().Instantiate(*from);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(Bits(copy->lastSeen), Bits(from->lastSeen));
  EXPECT_EQ(Bits(copy->unknown), Bits(from->unknown));
  EXPECT_EQ(Bits(copy->tiny), Bits(from->tiny));
  EXPECT_EQ(Bits(copy->facing), Bits(from->facing));
  EXPECT_EQ(Bits(copy->far), Bits(from->far));
  // Stops the test if the length is wrong, since the loop below indexes three elements.
  ASSERT_EQ(copy->samples.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(Bits(copy->samples[i]), Bits(from->samples[i])) << i;
  EXPECT_EQ(copy->part.Get(), copy->Object().FindChild("Part")) << "references inside are remapped";
  EXPECT_EQ(copy->hits, 0) << "run-time state starts afresh";
  EXPECT_EQ(w.log.Count(LogLevel::Error), 0);
}

// A rotation a designer typed as four numbers is made a unit quaternion, whatever its length;
// one of no length at all is no rotation.
TEST_F(ResourcesFixture, AQuaternionReadFromAFileIsNormalised) {
  // The fixture registers only Linker, so this test registers Exact itself and does not depend on
  // another test having run first.
  ComponentRegistry::Register<Exact>();
  struct Case {
    const char* written;
    Quat read;
  };
  // [0, 0, 2, 2] has length about 2.828, and 2 / 2.828 is 0.7071. [0, 0.3, 0, 0.4] has length 0.5,
  // giving 0.6 and 0.8. Four zeros cannot be divided by their length and read as the identity,
  // without an error in the log.
  const Case cases[] = {
      {"[0, 0, 2, 2]", {0.0f, 0.0f, 0.70710678f, 0.70710678f}},
      {"[0, 0.3, 0, 0.4]", {0.0f, 0.6f, 0.0f, 0.8f}},
      {"[0, 0, 0, 0]", {0.0f, 0.0f, 0.0f, 1.0f}},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // A separate path per case avoids having to clear the cache between loads.
    const std::string path = "Prefabs/Facing" + std::to_string(i);
    assets.Write(path + ".json", std::string(R"({"name": "F", "components": [{"type": "Exact", "fields": {"facing": )") +
                                     cases[i].written + "}}]}");
    SceneObject* loaded = Res().LoadTemplate(path);
    ASSERT_NE(loaded, nullptr) << cases[i].written;
    const Quat q = loaded->GetComponent<Exact>()->facing;
    EXPECT_NEAR(q.x, cases[i].read.x, 1e-6f) << cases[i].written;
    EXPECT_NEAR(q.y, cases[i].read.y, 1e-6f) << cases[i].written;
    EXPECT_NEAR(q.z, cases[i].read.z, 1e-6f) << cases[i].written;
    EXPECT_NEAR(q.w, cases[i].read.w, 1e-6f) << cases[i].written;
  }
  EXPECT_EQ(w.log.Count(LogLevel::Error), 0);
}

namespace {
// Nested children `depth` levels deep below one root.
std::string NestedObject(int depth) {
  std::string text;
  // Each round opens an object and a list, so the text nests 2 * depth + 1 JSON levels. Depth 0
  // gives the leaf alone, and depth 1 a root with one child.
  for (int i = 0; i < depth; ++i) text += R"({"name": "n", "children": [)";
  text += R"({"name": "leaf"})";
  for (int i = 0; i < depth; ++i) text += "]}";
  return text;
}
}  // namespace

TEST_F(ResourcesFixture, HostileHierarchiesAreRefusedWithTheReason) {
  struct Case {
    std::string text;
    const char* expected;
  };
  // With the limit at 100, the first case has 120 objects around the leaf, or 241 JSON levels,
  // well under the parser's 512, so it is the hierarchy reader that refuses it. The layer
  // 4294967298 would wrap to a valid 2 if it were narrowed before the range check.
  const Case cases[] = {
      // Children past the reader's limit but within the JSON nesting limit; deeper files are
      // refused by the parser (HostileData).
      {NestedObject(HierarchyReader::MaximumDepth + 20), "children nest more than 100 levels deep"},
      {R"({"name": "L", "layer": 4294967298})", "\"layer\" must be a whole number from 0 to 31, not 4294967298"},
      {R"({"name": "P", "position": [0, 1e39, 0]})", "\"position\" must be a list of 3 numbers: element 1: 1e+39"},
      {R"({"name": "S", "scale": [1, 1, -1e39]})", "\"scale\" must be a list of 3 numbers: element 2"},
      {R"({"name": "R", "rotation": [1e39, 0, 0]})", "\"rotation\" must be a list of 3 angles"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 60));
    w.log.Clear();
    Res().Clear();
    assets.Write("Prefabs/Hostile.json", c.text);
    EXPECT_EQ(Res().LoadTemplate("Prefabs/Hostile"), nullptr);
    ASSERT_EQ(w.log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(w.log.Contains("Prefabs/Hostile.json"));
    EXPECT_TRUE(w.log.Contains(c.expected)) << w.log.Entries().back().message;
  }
  // The deepest hierarchy allowed still loads.
  w.log.Clear();
  // Exactly at the limit, the leaf sits 100 levels below the root; together with the first case
  // above this pins the boundary from both sides.
  assets.Write("Prefabs/Deep.json", NestedObject(HierarchyReader::MaximumDepth));
  EXPECT_NE(Res().LoadTemplate("Prefabs/Deep"), nullptr);
  EXPECT_EQ(w.log.Count(LogLevel::Error), 0);
}

TEST_F(ResourcesFixture, ALongChainOfTemplatesIsRefusedNotFollowedDown) {
  ComponentRegistry::Register<Linker>();
  constexpr int Chain = 200;
  // Link0 names Link1, and so on up to Link200, so loading the first pulls in the next one each
  // time. Without a limit the nested loads would go 200 deep.
  for (int i = 0; i < Chain; ++i)
    assets.Write("Prefabs/Link" + std::to_string(i) + ".json",
                 R"({"name": "L", "components": [{"type": "Linker", "fields": {"other": "@Prefabs/Link)" +
                     std::to_string(i + 1) + R"("}}]})");
  // The chain ends in a valid template, so the refusal comes from its length and not from a
  // dangling last link.
  assets.Write("Prefabs/Link" + std::to_string(Chain) + ".json", R"({"name": "End"})");
  EXPECT_EQ(Res().LoadTemplate("Prefabs/Link0"), nullptr);
  EXPECT_TRUE(w.log.Contains("templates name templates more than 32 deep (through Prefabs/Link0)"));
}

TEST_F(ResourcesFixture, FilesBeyondTheirKindsLimitAreRefusedUnread) {
  // A settings asset is limited to 4 MB; this one is all spaces around an empty object.
  std::string big = "{" + std::string(std::size_t{5} << 20, ' ') + "}";
  assets.Write("Settings/Huge.json", big);
  EXPECT_EQ(Res().Load<SampleSettings>("Settings/Huge"), nullptr);
  ASSERT_EQ(w.log.Count(LogLevel::Error), 1);
  EXPECT_TRUE(w.log.Contains("Settings/Huge.json: the file is 5.0 MB, more than the 4.0 MB allowed for a settings asset"))
      << w.log.Entries().back().message;
}
