/*
 * Checks that a list of shared records survives the trip between JSON and memory in both
 * directions. WeightList describes its field once, and the reader and the writer each drive that
 * same description. An absent record is an empty pointer in memory and null in JSON.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "Engine/Reflect/JsonFields.h"
#include "Scripts/Data/EnemySpawnWeight.h"
#include "Scripts/Data/SharedRecordList.h"

namespace Harrowmark {
namespace {

struct WeightList {
  std::vector<std::shared_ptr<EnemySpawnWeight>> entries;
  void DescribeFields(Engine::FieldVisitor& v) { SharedRecordList(v, "entries", entries); }
};

// Without an errors list a failed read fails the test; a caller that expects errors passes a list
// and judges them itself.
WeightList Read(const char* text, std::vector<std::string>* errors = nullptr) {
  WeightList list;
  const Engine::Json json = Engine::Json::parse(text);
  Engine::JsonFieldReader reader(json, "Weights.json", nullptr);
  list.DescribeFields(reader);
  reader.Finish();
  if (errors) *errors = reader.Errors();
  else EXPECT_FALSE(reader.Failed());
  return list;
}

TEST(SharedRecordList, ReadsRecordsAndKeepsNullEntriesEmpty) {
  // An empty object is not null: it yields a record holding the defaults, Soldier and 1.0.
  const WeightList list = Read(R"({"entries": [{"unitType": "Tank", "weight": 2.5}, null, {}]})");
  ASSERT_EQ(list.entries.size(), 3u);
  ASSERT_NE(list.entries[0], nullptr);
  EXPECT_EQ(list.entries[0]->unitType, EnemyUnitType::Tank);
  EXPECT_FLOAT_EQ(list.entries[0]->weight, 2.5f);
  EXPECT_EQ(list.entries[1], nullptr);
  ASSERT_NE(list.entries[2], nullptr);
  EXPECT_EQ(list.entries[2]->unitType, EnemyUnitType::Soldier);
  EXPECT_FLOAT_EQ(list.entries[2]->weight, 1.0f);
}

TEST(SharedRecordList, WritesEmptyEntriesAsNullAndReadsThemBack) {
  WeightList list;
  list.entries = {std::make_shared<EnemySpawnWeight>(EnemySpawnWeight{EnemyUnitType::Jet, 0.5f}), nullptr};
  Engine::Json json;
  Engine::JsonFieldWriter writer(json, nullptr);
  list.DescribeFields(writer);

  ASSERT_TRUE(json["entries"].is_array());
  ASSERT_EQ(json["entries"].size(), 2u);
  EXPECT_EQ(json["entries"][0]["unitType"], "Jet");
  EXPECT_TRUE(json["entries"][1].is_null());
  EXPECT_EQ(list.entries[1], nullptr) << "writing must not fill an empty entry";

  const WeightList back = Read(json.dump().c_str());
  ASSERT_EQ(back.entries.size(), 2u);
  ASSERT_NE(back.entries[0], nullptr);
  EXPECT_EQ(back.entries[0]->unitType, EnemyUnitType::Jet);
  EXPECT_EQ(back.entries[1], nullptr);
}

TEST(SharedRecordList, AMalformedEntryFailsTheReadAndStaysEmpty) {
  std::vector<std::string> errors;
  // The first entry reads without error though it omits unitType, so the one error belongs to the
  // 7, which is neither an object nor null.
  const WeightList list = Read(R"({"entries": [{"weight": 1}, 7]})", &errors);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("Weights.json"), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("entries[1]"), std::string::npos) << errors[0];
  ASSERT_EQ(list.entries.size(), 2u);
  EXPECT_EQ(list.entries[1], nullptr);
}

}  // namespace
}  // namespace Harrowmark
