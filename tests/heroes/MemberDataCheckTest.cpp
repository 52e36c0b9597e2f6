/*
 * Checks the complete data registry of World against the shipped tables and tuning, then against
 * one crafted damage at a time, and lastly checks that start-up refuses a broken or absent tuning
 * file. The crafted cases alter copies of the tables and of runes033.json, build a new DataTables
 * from them and expect a fault that names the right file and value. The start-up test works on
 * real files instead, in a temporary copy of the data folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "heroes/HeroesFixture.hpp"
#include "model/DataCheck.hpp"
#include "model/DataCheckFixture.hpp"

namespace tovel {
namespace {

using test::names;

// Row and column both count from 1, as in the fault texts: row 5, column 11 reads rows[4][10].
// Neither may be 0, since the subtraction would wrap to a huge size_t index.
Value& cell(Value& tables, const char* table, int64_t row, int64_t column) {
  return tables[table]["rows"][static_cast<size_t>(row - 1)][static_cast<size_t>(column - 1)];
}

TEST(MemberDataCheck, ShippedDataAndTuningPass) {
  const auto faults = DataCheck::check(test::shipped_tables(), World::data_registry());
  EXPECT_TRUE(faults.empty()) << DataCheck::summary(faults);
}

TEST(MemberDataCheck, EachRuleRefusesACraftedTableNamingFileAndValue) {
  struct Case {
    const char* name;
    std::function<void(Value& t, Value& tuning)> damage;
    const char* file;
    const char* words;
  };
  const char* T = DataCheck::TABLES_FILE;
  // Here erase() takes a zero-based index, so erase(89) drops the 90th rune and leaves the 89 rows
  // the message reports. The blank that ends "target column 1 " stops it from matching 10 to 19.
  // The recharge case damages constant 58 in the tables, yet its fault is expected under
  // runes033.json.
  const Case cases[] = {
      {"rune target 47", [](Value& t, Value&) { cell(t, "1_符文配置表_Table", 5, 11) = 47; }, T,
       "1_符文配置表_Table row 5: target column 47"},
      {"rune target 1", [](Value& t, Value&) { cell(t, "1_符文配置表_Table", 60, 11) = 1; }, T, "target column 1 "},
      {"job skill 158", [](Value& t, Value&) { cell(t, "2_职业配置表_Table", 3, 12) = 158; }, T,
       "2_职业配置表_Table row 3: skill 158"},
      {"attack skill 0", [](Value& t, Value&) { cell(t, "2_职业配置表_Table", 2, 18) = 0; }, T, "attack skill 0"},
      {"job sex 3", [](Value& t, Value&) { cell(t, "2_职业配置表_Table", 4, 21) = 3; }, T, "row 4: sex 3"},
      {"teacher sex 0", [](Value& t, Value&) { cell(t, "2_教官配置表_Table", 2, 3) = 0; }, T,
       "2_教官配置表_Table row 2: sex 0"},
      {"slowness 1", [](Value& t, Value&) { cell(t, "2_角色特性配置表_Table", 58, 10) = 1; }, T,
       "row 58: column 10 value 1"},
      {"nine traits", [](Value& t, Value&) { cell(t, "2_特定角色表_Table", 12, 15) = 9; }, T,
       "2_特定角色表_Table row 12: trait count 9"},
      {"nine teacher traits", [](Value& t, Value&) { cell(t, "2_特定角色表_Table", 1, 11) = 9; }, T,
       "row 1: trait count 9"},
      {"trait cap 1", [](Value& t, Value&) { cell(t, "1_常量配置表_Table", 17, 1) = 1; }, T, "constant 17 is 1"},
      {"growth scale 0", [](Value& t, Value&) { cell(t, "1_常量配置表_Table", 22, 1) = 0; }, T, "constant 22 is 0"},
      {"price divisor 0", [](Value& t, Value&) { cell(t, "1_常量配置表_Table", 64, 1) = 0; }, T, "constant 64 is 0"},
      {"IQ cap 100", [](Value& t, Value&) { cell(t, "1_常量配置表_Table", 55, 1) = 100; }, T, "constant 55 is 100"},
      {"courage bound 20", [](Value& t, Value&) { cell(t, "2_战队配置表_Table", 7, 14) = 20; }, T,
       "2_战队配置表_Table row 7: column 14"},
      {"trait divisor 0", [](Value& t, Value&) { cell(t, "2_战队配置表_Table", 3, 7) = 0; }, T, "row 3: column 7"},
      {"29 rune slots", [](Value& t, Value&) { cell(t, "2_战队配置表_Table", 21, 16) = 29; }, T, "row 21: column 16"},
      {"teacher level 0", [](Value& t, Value&) { cell(t, "2_战队配置表_Table", 1, 5) = 0; }, T, "row 1: column 5"},
      {"blank name", [](Value& t, Value&) { cell(t, "1_姓名职业表_Table", 9, 3) = ""; }, T,
       "1_姓名职业表_Table row 9: column 3"},
      {"89 runes", [](Value& t, Value&) { t["1_符文配置表_Table"]["rows"].erase(89); }, T, "has 89 rows"},
      {"299 levels", [](Value& t, Value&) { t["2_升级配置表_Table"]["rows"].erase(299); }, T, "has 299 rows"},
      {"16 special guests", [](Value& t, Value&) { t["2_特定角色表_Table"]["rows"].erase(16); }, T, "has 16 rows"},
      {"recharge below the floor", [](Value& t, Value&) { cell(t, "1_常量配置表_Table", 58, 1) = 15; }, "runes033.json",
       "recharge interval"},
      {"short column list", [](Value&, Value& u) { u["columns"].erase(44); }, "runes033.json", "\"columns\""},
      {"budget above 1", [](Value&, Value& u) { u["death_max_hp_budget"] = 1.5; }, "runes033.json",
       "death_max_hp_budget"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both values are copies, so the damage of one case can't reach the shipped data that the next
    // case starts from.
    Value tables = test::shipped_tables().tables();
    Value tuning = test::shipped_tables().file("runes033.json");
    c.damage(tables, tuning);
    DataTables data = DataTables::from_values(std::move(tables), test::shipped_tables().rules());
    // from_values() receives only tables and rules; the tuning file has to be added separately,
    // before the check runs, or the damage done to it would not be seen.
    data.set_file("runes033.json", tuning);
    const auto faults = DataCheck::check(data, World::data_registry());
    EXPECT_TRUE(names(faults, c.file, c.words)) << DataCheck::summary(faults);
  }
}

TEST(MemberDataCheck, ABrokenRuneTuningFileStopsStartUpNamingIt) {
  test::TempDir data;
  test::TempDir user;
  // The files are copied because the test cuts one short and later deletes it, which must not
  // touch the real data folder.
  for (const auto& entry : std::filesystem::directory_iterator(test::data_dir()))
    std::filesystem::copy_file(entry.path(), data.path() / entry.path().filename());
  {
    // The inner scope closes the stream, and so flushes the text, before load_data() reads the
    // file. The text ends inside an open array and can't be parsed as JSON.
    std::ofstream cut(data.path() / "runes033.json", std::ios::trunc);
    cut << "{\"columns\": [";
  }
  LocalFiles files(data.str(), user.str());
  DataTables tables;
  std::string error;
  EXPECT_FALSE(World::load_data(files, tables, &error));
  EXPECT_NE(error.find("runes033.json"), std::string::npos) << error;
  // Second way to fail: the file is gone altogether, and the error must still name it.
  std::filesystem::remove(data.path() / "runes033.json");
  EXPECT_FALSE(World::load_data(files, tables, &error));
  EXPECT_NE(error.find("runes033.json"), std::string::npos) << error;
}

}  // namespace
}  // namespace tovel
