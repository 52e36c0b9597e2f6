/*
 * Runs the battle screen's own data rules, added to the standard registry, over the shipped
 * tables, which must pass, and over damaged copies, which must be refused with a message naming
 * the place.
 */
#include <gtest/gtest.h>

#include <functional>

#include "dungeon/BattleScreenDataCheck.hpp"
#include "heroes/HeroesFixture.hpp"
#include "model/DataCheck.hpp"
#include "model/DataCheckFixture.hpp"

namespace tovel {
namespace {

DataCheck::Registry screen_registry() {
  DataCheck::Registry r = DataCheck::standard_registry();
  BattleScreenDataCheck::add_needs(r);
  return r;
}

using test::names;

TEST(BattleScreenDataCheck, ShippedDataPassesAndEachRuleRefusesACraftedTable) {
  // The edits count from zero and the messages from one: erasing index 24 is reported as row 25,
  // and cell [8][8] as row 9 column 9.
  const test::DamageCase cases[] = {
      // Without the dot rows every dot would sit at x -15.
      {"dot rows missing", [](Value& t) { t["1_坐标配置表_Table"]["rows"].erase(24); }, "row 25"},
      {"dot off the right edge",
       [](Value& t) { t["1_坐标配置表_Table"]["rows"][8][8] = 740; }, "row 9 column 9: dot x 740"},
      {"retreat text empty", [](Value& t) { t["1_提示文本表_Table"]["rows"][4][0] = ""; }, "1_提示文本表_Table row 5"},
  };
  test::expect_shipped_passes_and_cases_named(test::shipped_tables(), screen_registry(), cases);
}

}  // namespace
}  // namespace tovel
