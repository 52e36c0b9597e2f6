/*
 * The tavern screen's data rules are run over the shipped tables, which must pass, and over
 * damaged tables, which must be refused with a message that names the place. A case holds a label,
 * an edit that does the damage, and the text expected in the fault.
 */
#include <gtest/gtest.h>

#include <functional>

#include "camp/TavernScreenDataCheck.hpp"
#include "heroes/HeroesFixture.hpp"
#include "model/DataCheck.hpp"
#include "model/DataCheckFixture.hpp"

namespace tovel {
namespace {

// The screen's needs are added on top of the standard registry, so the shipped tables must satisfy
// both sets.
DataCheck::Registry screen_registry() {
  DataCheck::Registry r = DataCheck::standard_registry();
  TavernScreenDataCheck::add_needs(r);
  return r;
}

using test::names;

TEST(TavernScreenDataCheck, ShippedDataPassesAndEachRuleRefusesACraftedTable) {
  // Edits count rows and cells from 0 and messages from 1: the edit at [3][6] is reported as row 4
  // column 7.
  const test::DamageCase cases[] = {
      // Missing chip rows would put every chip at the canvas's foot.
      {"chip rows missing", [](Value& t) { t["1_坐标配置表_Table"]["rows"].erase(32); }, "row 33"},
      {"speaker cell of level 10 missing",
       [](Value& t) { t["1_坐标配置表_Table"]["rows"][4].erase(19); }, "row 5"},
      {"sign off the room", [](Value& t) { t["1_坐标配置表_Table"]["rows"][3][6] = 730; }, "row 4 column 7: sign x 730"},
      {"speaker under the panel", [](Value& t) { t["1_坐标配置表_Table"]["rows"][4][1] = -100; }, "row 5 column 1"},
      {"more guests than dots", [](Value& t) { t["3_酒吧等级配置表_Table"]["rows"][2][4] = 21; }, "row 3 column 5"},
      {"help topic without text", [](Value& t) { t["1_帮助配表_Table"]["rows"][15][4] = ""; }, "1_帮助配表_Table row 16"},
      {"recruit label empty", [](Value& t) { t["1_翻译文本表_Table"]["rows"][236][0] = ""; }, "row 237"},
  };
  test::expect_shipped_passes_and_cases_named(test::shipped_tables(), screen_registry(), cases);
}

}  // namespace
}  // namespace tovel
