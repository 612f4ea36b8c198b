/*
 * Pins the text layout the author tool writes. A small settings asset defined here is formatted
 * and compared with the full expected text, then a JSON value built by hand is formatted, checked
 * for its line breaks and parsed back.
 */
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "Engine/Reflect/Asset.h"
#include "Tools/harrowmark-author/JsonText.h"

namespace Authoring = Harrowmark::Authoring;

namespace {

struct Stage {
  std::string title = "First";
  int waves = 3;
  void DescribeFields(Engine::FieldVisitor& v) {
    Engine::Field(v, "title", title);
    Engine::Field(v, "waves", waves);
  }
};

// Fields declared out of alphabetical order, with a list of records and a vector.
class Campaign : public Engine::SettingsAsset {
 public:
  ENGINE_SETTINGS(Campaign)
  int version = 2;
  // The second stage differs from the defaults in both fields, so a writer that repeated the first
  // element would fail.
  std::vector<Stage> stages{Stage{}, Stage{"Second", 4}};
  Engine::Vec3 origin{1.0f, 2.5f, -3.0f};
  // Left empty to pin that an empty list is written as [] on one line.
  std::vector<std::string> notes;
  bool active = true;
  void DescribeFields(Engine::FieldVisitor& v) override {
    Engine::Field(v, "version", version);
    Engine::Field(v, "stages", stages);
    Engine::Field(v, "origin", origin);
    Engine::Field(v, "notes", notes);
    Engine::Field(v, "active", active);
  }
};

}  // namespace

TEST(JsonText, WritesFieldsInDeclarationOrderWithShortListsInline) {
  Campaign campaign;
  EXPECT_EQ(Authoring::SettingsFileText(campaign),
            "{\n"
            "  \"version\": 2,\n"
            "  \"stages\": [\n"
            "    {\n"
            "      \"title\": \"First\",\n"
            "      \"waves\": 3\n"
            "    },\n"
            "    {\n"
            "      \"title\": \"Second\",\n"
            "      \"waves\": 4\n"
            "    }\n"
            "  ],\n"
            "  \"origin\": [1.0, 2.5, -3.0],\n"
            "  \"notes\": [],\n"
            "  \"active\": true\n"
            "}\n");
}

TEST(JsonText, WrapsLongListsAndReadsBackToTheSameValue) {
  // Two strings of 40 characters make this list longer than 80 characters on one line, which
  // brings on the wrap; the origin list above stays inline.
  Engine::Json value = {{"zeta", Engine::Json::object()},
                        {"names", {std::string(40, 'a'), std::string(40, 'b')}},
                        {"alpha", {{"x", 1}}}};
  std::string text = Authoring::FormatJson(value);
  EXPECT_NE(text.find("\"names\": [\n    \"aaaa"), std::string::npos) << text;
  EXPECT_NE(text.find("\"zeta\": {}"), std::string::npos) << text;
  EXPECT_EQ(Engine::Json::parse(text), value);
}
