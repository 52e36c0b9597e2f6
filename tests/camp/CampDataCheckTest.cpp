/*
 * Runs the data check over the shipped tables and over copies damaged in one place, and expects
 * the faults to name the damaged row, constant or rule. The first two tests share a registry that
 * joins the standard needs with those of the camp code; table cases are damaged through
 * test::damaged and rule cases through with_shrine. The last test covers the time endpoint, first
 * as a bare address and then through a settings file held in memory.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "camp/Dispatch.hpp"
#include "camp/Sanctuary.hpp"
#include "camp/TavernDevices.hpp"
#include "heroes/HeroesFixture.hpp"
#include "model/DataCheck.hpp"
#include "model/DataCheckFixture.hpp"
#include "platform/Files.hpp"

namespace tovel {
namespace {

using test::names;

// The three modules append their needs to the standard ones, so one check can report faults of
// several kinds and a case has to look for its own words.
DataCheck::Registry registry() {
  DataCheck::Registry r = DataCheck::standard_registry();
  Dispatch::add_data_needs(r);
  TavernDevices::add_data_needs(r);
  Sanctuary::add_data_needs(r);
  return r;
}

// A copy of the shipped data with the wish-shrine rules edited.
DataTables with_shrine(const std::function<void(Value&)>& edit) {
  const DataTables& base = test::shipped_tables();
  Value rules = base.rules();
  edit(rules["sanctuary"]);
  DataTables data = DataTables::from_values(base.tables(), std::move(rules));
  // from_values is handed the tables and the rules alone, so this file is carried over separately;
  // otherwise the copy would differ from the shipped data by more than the edit.
  data.set_file("runes033.json", base.file("runes033.json"));
  return data;
}

TEST(CampDataCheck, ShippedDataPassesAndDamagedTablesAreNamed) {
  // This has to hold first: a fault already present in the shipped tables could satisfy a case
  // below without its damage.
  EXPECT_TRUE(DataCheck::check(test::shipped_tables(), registry()).empty())
      << DataCheck::summary(DataCheck::check(test::shipped_tables(), registry()));
  const char* ranks = "3_功勋配置表_Table";
  const char* ui = "1_翻译文本表_Table";
  struct Case {
    const char* name;
    std::function<void(Value& t)> damage;
    const char* words;
  };
  // set_cell takes the same row and column numbers that the faults print, while erase(6) counts
  // from 0 and drops the seventh row. Text in a number cell is reported as 0, as the gold cap
  // shows. A promotion text with no %d and one with two are both refused.
  const Case cases[] = {
      {"six ranks", [&](Value& t) { t[ranks]["rows"].erase(6); }, "has 6 rows, needs exactly 7"},
      {"merit rate 0", [&](Value& t) { test::set_cell(t, ranks, 2, 3, 0); }, "row 2 column 3 is 0"},
      {"gold cap text", [&](Value& t) { test::set_cell(t, ranks, 7, 5, "多"); }, "row 7 column 5 is 0"},
      {"promotion after 0 merits", [](Value& t) { test::set_cell(t, "1_常量配置表_Table", 110, 1, 0); },
       "constant 110 is 0, must be at least 1"},
      {"service divisor 0", [](Value& t) { test::set_cell(t, "1_常量配置表_Table", 113, 1, 0); },
       "constant 113 is 0, must be above 0"},
      {"negative score weight", [](Value& t) { test::set_cell(t, "1_常量配置表_Table", 118, 1, -1); },
       "constant 118 is -1"},
      {"no experience orb", [](Value& t) { test::set_cell(t, "3_道具配置表_Table", 1551, 7, 0); }, "item row 1551"},
      {"no comma", [&](Value& t) { test::set_cell(t, ui, 45, 1, ""); }, "row 45 has no letter text"},
      {"promotion without rank", [&](Value& t) { test::set_cell(t, ui, 223, 1, "晋升了，"); },
       "row 223 column 1 holds 0"},
      {"promotion with two ranks", [&](Value& t) { test::set_cell(t, ui, 223, 1, "%d晋升为%d，"); },
       "row 223 column 1 holds 2"},
      {"no full stop", [&](Value& t) { test::set_cell(t, ui, 225, 1, 0); }, "row 225 has no letter text"},
      {"channel 256", [](Value& t) { test::set_cell(t, "3_灯光配置表_Table", 3, 5, 256); }, "row 3 column 5 is 256"},
      {"channel -1", [](Value& t) { test::set_cell(t, "3_灯光配置表_Table", 8, 4, -1); }, "row 8 column 4 is -1"},
      {"lamp left of the wall", [](Value& t) { test::set_cell(t, "1_坐标配置表_Table", 1, 1, 17); },
       "default lamp x 17"},
      {"third lamp right of the wall", [](Value& t) { test::set_cell(t, "1_坐标配置表_Table", 3, 5, 733); },
       "row 3 column 5: default lamp x 733"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The damage goes into a new copy of the shipped tables, so cases do not add up and their
    // order does not matter.
    const auto faults = DataCheck::check(test::damaged(test::shipped_tables(), c.damage), registry());
    EXPECT_TRUE(names(faults, c.words)) << DataCheck::summary(faults);
  }
}

TEST(CampDataCheck, ShrineRules) {
  struct Case {
    const char* name;
    std::function<void(Value& s)> edit;
    const char* words;
  };
  // Material keys are compared as written: "01400" is refused although it would read as the number
  // 1400. Stages 0 and 12 test both ends of the range, and 2.5 tests that a value must be whole.
  const Case cases[] = {
      {"not a material", [](Value& s) { s["materials"]["1550"] = {{"stage", 1}, {"value", 10}}; },
       "material \"1550\" is not a mixing material"},
      {"old paper", [](Value& s) { s["materials"]["1444"] = {{"stage", 1}, {"value", 10}}; }, "\"1444\""},
      {"key not a row", [](Value& s) { s["materials"]["01400"] = {{"stage", 1}, {"value", 10}}; }, "\"01400\""},
      {"stage 12", [](Value& s) { s["materials"]["1400"]["stage"] = 12; }, "\"1400\": stage"},
      {"stage 0", [](Value& s) { s["materials"]["1400"]["stage"] = 0; }, "\"1400\": stage"},
      {"half a value", [](Value& s) { s["materials"]["1401"]["value"] = 2.5; }, "\"1401\": value"},
      // Two refined materials (25 each) cannot pay 25 × 3.
      {"unpayable wish", [](Value& s) { s["escrow_limit"] = 2; }, "\"1402\" costs 75, more than 2 materials"},
      {"escrow limit 0", [](Value& s) { s["escrow_limit"] = 0; }, "escrow_limit\" must be a whole number from 1"},
      {"no victories", [](Value& s) { s["wish_victories"] = 0; }, "wish_victories\" must be a whole number from 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto faults = DataCheck::check(with_shrine(c.edit), registry());
    EXPECT_TRUE(names(faults, DataCheck::RULES_FILE, c.words)) << DataCheck::summary(faults);
  }
}

TEST(CampDataCheck, DayClockEndpointIsEmptyOrHttps) {
  struct Case {
    const char* url;
    bool allowed;
  };
  // An empty address is allowed. The scheme must be lower-case https, a host must follow it, and a
  // space is refused even in the path.
  const Case urls[] = {{"", true},
                       {"https://time.example.test/now", true},
                       {"http://time.example.test/now", false},
                       {"HTTPS://time.example.test/", false},
                       {"https://", false},
                       {"https:///path", false},
                       {"https://time.example.test/a b", false},
                       {"ftp://time.example.test/", false}};
  for (const Case& c : urls) EXPECT_EQ(DataCheck::endpoint_allowed(c.url), c.allowed) << c.url;

  // A null pointer means that no settings file is written, which is a different case from a file
  // with bad content.
  auto faults_for = [](const std::string* text) {
    MemoryFiles files;
    if (text) files.write(files.data_path(DataCheck::SETTINGS_FILE), *text);
    // This registry starts empty and gets the settings needs alone, so a fault found here cannot
    // come from the tables.
    DataCheck::Registry r;
    DataCheck::add_settings_needs(r, files);
    return DataCheck::check(test::shipped_tables(), r);
  };
  const std::string shipped = R"({"application/config/version":"1.0","tolvan/quest_time_endpoint":""})";
  const std::string plain = R"({"tolvan/quest_time_endpoint":"http://time.example.test/"})";
  const std::string number = R"({"tolvan/quest_time_endpoint":5})";
  const std::string broken = R"({"tolvan/quest_time_endpoint":)";
  EXPECT_TRUE(faults_for(nullptr).empty());
  EXPECT_TRUE(faults_for(&shipped).empty());
  EXPECT_TRUE(names(faults_for(&plain), DataCheck::SETTINGS_FILE, "must be empty or an https address"));
  EXPECT_TRUE(names(faults_for(&number), DataCheck::SETTINGS_FILE, "is not text"));
  // The text stops after the colon and is not valid JSON; the test asks for some fault and leaves
  // its wording open.
  EXPECT_FALSE(faults_for(&broken).empty());
}

}  // namespace
}  // namespace tovel
