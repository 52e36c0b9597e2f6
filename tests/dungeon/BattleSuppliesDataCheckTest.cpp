/*
 * Checks the supplies' data needs against the shipped tables, first as they are and then with one
 * cell damaged per case. Each case runs the same registry over the damaged tables and looks for
 * its own words among the faults, so a rule that stops firing or names the wrong row fails under
 * the case's name.
 */
#include <gtest/gtest.h>

#include <functional>

#include "dungeon/BattleSupplies.hpp"
#include "heroes/HeroesFixture.hpp"
#include "model/DataCheck.hpp"
#include "model/DataCheckFixture.hpp"

namespace tovel {
namespace {

DataCheck::Registry registry() { return test::registry_with(BattleSupplies::add_data_needs); }

using test::names;

TEST(BattleSuppliesDataCheck, ShippedDataPassesAndDamagedRowsAreNamed) {
  EXPECT_TRUE(DataCheck::check(test::shipped_tables(), registry()).empty());
  struct Case {
    const char* name;
    std::function<void(Value& t)> damage;
    const char* words;
  };
  // Each edit puts a single cell just outside a rule, such as kind 0 or 11, so the fault found can
  // be traced to that edit.
  const Case cases[] = {
      {"kind 11", [](Value& t) { test::set_cell(t, "3_道具配置表_Table", 6, 26, 11); }, "row 6: carried item kind 11"},
      {"kind 0", [](Value& t) { test::set_cell(t, "3_道具配置表_Table", 169, 26, 0); }, "row 169: carried item kind 0"},
      {"half a second", [](Value& t) { test::set_cell(t, "3_道具配置表_Table", 164, 28, 2.5); }, "duration 2.5"},
      {"negative duration", [](Value& t) { test::set_cell(t, "3_道具配置表_Table", 164, 28, -1); }, "duration -1"},
      {"orb cap below 0", [](Value& t) { test::set_cell(t, "1_常量配置表_Table", 105, 1, -2); }, "constant 105"},
      {"heal share below 0", [](Value& t) { test::set_cell(t, "1_符文配置表_Table", 26, 9, -0.1); }, "row 26 column 9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto faults = DataCheck::check(test::damaged(test::shipped_tables(), c.damage), registry());
    EXPECT_TRUE(names(faults, c.words)) << DataCheck::summary(faults);
  }
}

}  // namespace
}  // namespace tovel
