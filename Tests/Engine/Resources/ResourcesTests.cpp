#include <gtest/gtest.h>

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
  static constexpr std::array<std::string_view, 2> names{"Light", "Heavy"};
};

namespace {

struct Wave {
  int count = 3;
  float weight = 1.0f;
  float step = 0.5f;
  void DescribeFields(FieldVisitor& v) {
    Field(v, "count", count, Min(1));
    Field(v, "weight", weight, Range(0, 1));
    Field(v, "step", step, Range(0.01, 0.99));
  }
};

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
  Ref<Linker> self;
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
  void SetUp() override { ComponentRegistry::Register<Linker>(); }
  Resources& Res() { return w.world.GetResources(); }
  TestSupport::TempFolder assets;
  TestSupport::TestWorld w{assets.path};
};

}  // namespace

TEST_F(ResourcesFixture, SettingsKeepDefaultsForMissingFieldsAndReadTheRest) {
  assets.Write("Settings/A.json", R"({"rounds": 12, "kind": "Heavy", "tint": [1, 0, 0],
      "waves": [{"count": 5}, {"weight": 0.25}], "next": "Settings/B"})");
  assets.Write("Settings/B.json", R"({"title": "Bee"})");
  auto a = Res().Load<SampleSettings>("Settings/A");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->rounds, 12);
  EXPECT_FLOAT_EQ(a->speed, 2.5f);
  EXPECT_EQ(a->title, "Sample");
  EXPECT_EQ(a->kind, Kind::Heavy);
  EXPECT_EQ(a->tint, (Rgba{1, 0, 0, 1}));
  ASSERT_EQ(a->waves.size(), 2u);
  EXPECT_EQ(a->waves[0].count, 5);
  EXPECT_FLOAT_EQ(a->waves[1].weight, 0.25f);
  EXPECT_EQ(a->waves[1].count, 3);
  ASSERT_NE(a->next, nullptr);
  EXPECT_EQ(a->next->title, "Bee");
  EXPECT_EQ(a->ResourcePath(), "Settings/A");
  EXPECT_EQ(Res().Load<SampleSettings>("Settings/A"), a) << "cached";
  EXPECT_EQ(w.log.Entries().size(), 0u);
}

TEST_F(ResourcesFixture, MissingFileIsNotFoundWithoutNoise) {
  EXPECT_EQ(Res().Load<SampleSettings>("Settings/Nothing"), nullptr);
  EXPECT_EQ(Res().LoadTemplate("Prefabs/Nothing"), nullptr);
  EXPECT_TRUE(w.log.Entries().empty());
}

struct BadFile {
  const char* text;
  const char* expected;  // part of the one error
};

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
      {R"({"speed": 1e39})", "field 'speed': number out of range"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    w.log.Clear();
    Res().Clear();
    assets.Write("Settings/Bad.json", c.text);
    EXPECT_EQ(Res().Load<SampleSettings>("Settings/Bad"), nullptr);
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
  EXPECT_TRUE(w.log.Entries().empty()) << w.log.Entries().front().message;
}

TEST_F(ResourcesFixture, PathsOutsideTheResourceRootAreRefused) {
  EXPECT_EQ(Res().Load<SampleSettings>("../etc/passwd"), nullptr);
  EXPECT_EQ(Res().LoadTemplate("/etc/hosts"), nullptr);
  EXPECT_EQ(w.log.Count(LogLevel::Error), 2);
  EXPECT_TRUE(Res().FileFor("Terrain/../../outside", ".json").empty());
  EXPECT_FALSE(Res().FileFor("Terrain/Hills", ".json").empty());
}

TEST_F(ResourcesFixture, TemplateCopiesPointAtTheirOwnObjects) {
  assets.Write("Settings/S.json", R"({"rounds": 7})");
  assets.Write("Prefabs/Other.json", R"({"name": "Other"})");
  assets.Write("Prefabs/Gun.json", R"({"name": "Gun", "tag": "Weapon", "layer": 3,
      "components": [{"type": "Linker", "fields": {"muzzle": "Gun/Barrel/Muzzle", "self": "Gun",
                      "other": "@Prefabs/Other", "settings": "Settings/S", "power": 4}}],
      "children": [{"name": "Barrel", "position": [0, 1, 0],
                    "children": [{"name": "Muzzle", "position": [0, 0, 2], "active": false}]}]})");
  Linker* original = Res().LoadTemplate<Linker>("Prefabs/Gun");
  ASSERT_NE(original, nullptr);
  EXPECT_EQ(original->Object().OwnerScene(), nullptr);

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
  EXPECT_EQ(b->muzzle.Get(), b->Object().FindChild("Barrel/Muzzle"));
}

TEST_F(ResourcesFixture, TemplatesLoadedThroughAComponentTypeNeedItOnTheRoot) {
  assets.Write("Prefabs/Plain.json", R"({"name": "Plain"})");
  EXPECT_NE(Res().LoadTemplate("Prefabs/Plain"), nullptr);
  EXPECT_EQ(Res().LoadTemplate<Linker>("Prefabs/Plain"), nullptr);
}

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

TEST_F(ResourcesFixture, WrittenHierarchyReadsBackTheSame) {
  assets.Write("Prefabs/Gun.json", R"({"name": "Gun", "components": [{"type": "Linker",
      "fields": {"muzzle": "Gun/Muzzle", "power": 0.1}}], "children": [{"name": "Muzzle", "rotation": [10, 20, 0]}]})");
  SceneObject* gun = Res().LoadTemplate("Prefabs/Gun");
  ASSERT_NE(gun, nullptr);
  Json written = WriteHierarchy(*gun, &Res());
  EXPECT_EQ(written["components"][0]["fields"]["muzzle"], "Gun/Muzzle");
  EXPECT_EQ(written["components"][0]["fields"]["power"].dump(), "0.1");
  assets.Write("Prefabs/Again.json", written.dump(2));
  SceneObject* again = Res().LoadTemplate("Prefabs/Again");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(WriteHierarchy(*again, &Res()), written);
}
