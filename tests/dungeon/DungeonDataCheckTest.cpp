/*
 * Runs the dungeon's data rules over the game tables, first as shipped and then with one
 * deliberate fault at a time. Both tests go through DataCheck::check with a registry filled by
 * DungeonDataCheck::add_needs. The clean pass matters to the second test, since it shows that a
 * reported fault comes from the crafted damage.
 */
#include <gtest/gtest.h>

#include <functional>

#include "heroes/HeroesFixture.hpp"
#include "dungeon/DungeonDataCheck.hpp"
#include "model/DataCheck.hpp"
#include "model/DataCheckFixture.hpp"

namespace tovel {
namespace {

DataCheck::Registry dungeon_registry() { return test::registry_with(DungeonDataCheck::add_needs); }

using test::names;

// Row and column count from 1, as in the fault messages, and neither may be 0, because the
// subtraction would wrap to a huge index. The result is a reference, so assigning to it changes
// the table.
Value& cell(Value& tables, const char* table, int64_t row, int64_t column) {
  return tables[table]["rows"][static_cast<size_t>(row - 1)][static_cast<size_t>(column - 1)];
}

TEST(DungeonDataCheck, ShippedDataPasses) {
  const auto faults = DataCheck::check(test::shipped_tables(), dungeon_registry());
  EXPECT_TRUE(faults.empty()) << DataCheck::summary(faults);
}

TEST(DungeonDataCheck, EachRuleRefusesACraftedTable) {
  struct Case {
    const char* name;
    std::function<void(Value& t)> damage;
    const char* words;
  };
  // Two ways of counting meet here: erase() takes an index from 0, so erase(103) removes row 104
  // and leaves 103, and erase(23) removes the row of job 24, while cell() counts from 1. Many
  // values sit just past a limit, such as enemy 105 of 104, skill 158 of 157 and chance 10001. The
  // guard period is tried with 0 and with 2.5, so a positive fraction is refused too.
  const Case cases[] = {
      {"103 enemies", [](Value& t) { t["4_BOSS配置表_Table"]["rows"].erase(103); }, "has 103 rows"},
      {"32 affixes", [](Value& t) { t["4_副本特效配置表_Table"]["rows"].erase(32); }, "has 32 rows"},
      {"pool enemy 105", [](Value& t) { cell(t, "4_BOSS池配置表_Table", 2, 3) = 105; }, "enemy 105 is not 1..104"},
      {"pool short of its count", [](Value& t) { cell(t, "4_BOSS池配置表_Table", 1, 1) = 40; }, "column 41"},
      {"interval names no pool", [](Value& t) { cell(t, "4_BOSS爬塔区间池配置表_Table", 1, 1) = 99; },
       "pool 99 is not a pool row"},
      {"chest item beyond the table", [](Value& t) { t["3_宝箱掉率表_Table"]["rows"] = Value::array({{99999, 1, 0, 0, 0, 0}}); },
       "item 99999 is not an item row"},
      {"guard period 0", [](Value& t) { cell(t, "1_常量配置表_Table", 101, 1) = 0; }, "constant 101"},
      {"guard period 2.5", [](Value& t) { cell(t, "1_常量配置表_Table", 101, 1) = 2.5; }, "constant 101"},
      {"idle chance 10001", [](Value& t) { cell(t, "1_常量配置表_Table", 56, 1) = 10001; }, "constant 56"},
      {"life exponent explodes", [](Value& t) { cell(t, "4_BOSS配置表_Table", 7, 8) = 400; }, "non-finite stats"},
      {"gold exponent explodes", [](Value& t) { cell(t, "1_常量配置表_Table", 96, 1) = 90; }, "non-finite tower gold"},
      {"job skill 158", [](Value& t) { cell(t, "2_职业配置表_Table", 3, 12) = 158; }, "skill 158 is not 0 or 1..157"},
      {"job skill preference over certain", [](Value& t) { cell(t, "2_职业配置表_Table", 2, 16) = 10001; },
       "skill preference 10001"},
      {"job without animation row", [](Value& t) { t["2_角色动画配置表_Table"]["rows"].erase(23); },
       "job 24 has no full animation row"},
      {"clip without frames", [](Value& t) { cell(t, "2_角色动画配置表_Table", 5, 3) = 0; }, "frame count 0"},
      {"hit after the clip ends", [](Value& t) { cell(t, "2_角色动画配置表_Table", 6, 9) = 7; },
       "hit frame 7 is outside its clip of 6"},
      {"short codex", [](Value& t) { t["保存_解锁表_Table"]["rows"].erase(103); }, "保存_解锁表_Table\" has 103 rows"},
  };
  for (const Case& c : cases) {
    // The cases share one loop, so a failure needs the trace to tell which table edit caused it.
    SCOPED_TRACE(c.name);
    const auto faults = DataCheck::check(test::damaged(test::shipped_tables(), c.damage), dungeon_registry());
    EXPECT_TRUE(names(faults, c.words)) << DataCheck::summary(faults);
  }
}

}  // namespace
}  // namespace tovel
