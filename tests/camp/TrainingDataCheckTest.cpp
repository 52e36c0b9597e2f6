/*
 * The training data rules must accept the shipped data and refuse damage to it. Table edits go
 * through the shared list of cases, while the burst's settings live in a separate contract file
 * and are damaged in a loop of their own.
 */
#include <functional>

#include <gtest/gtest.h>

#include "camp/TrainingDataCheck.hpp"
#include "heroes/HeroesFixture.hpp"
#include "model/DataCheck.hpp"
#include "model/DataCheckFixture.hpp"

namespace tovel {
namespace {

using test::names;

TEST(TrainingDataCheck, ShippedDataPassesAndEachRuleRefusesACraftedTable) {
  const DataCheck::Registry registry = test::registry_with(TrainingDataCheck::add_needs);
  const test::DamageCase cases[] = {
      {"no session length", [](Value& t) { t["1_常量配置表_Table"]["rows"][2][0] = 0; }, "constant 3"},
      {"a rune that shortens", [](Value& t) { t["1_符文配置表_Table"]["rows"][0][40] = -5; }, "column 41"},
      {"a trait that gives patience back", [](Value& t) { t["2_教官特性配置表_Table"]["rows"][0][6] = -1; },
       "column 7"},
      {"a teacher who walks backwards", [](Value& t) { t["2_教官配置表_Table"]["rows"][1][4] = -1; }, "column 5"},
      {"a role without animation", [](Value& t) { t["2_教官动画配置表_Table"]["rows"].erase(9); }, "row 10 is missing"},
      {"an attack of no frames", [](Value& t) { t["2_教官动画配置表_Table"]["rows"][2][1] = 0; }, "frame count 0"},
      // 4 teachers and 24 members rest the last warrior at 550 + 260 + 980.
      {"a party too big for the floor",
       [](Value& t) {
         // The total of 24 includes the 4 teachers, leaving 20 warriors. Teachers stand 65 apart,
         // so they take 260 from 550 on; the first five warriors stand left of them, and the last
         // is 14 places of 70 further right, which makes 980.
         t["2_战队配置表_Table"]["rows"][0][0] = 24;
         t["2_战队配置表_Table"]["rows"][0][9] = 4;
       },
       "x 1790"},
  };
  test::expect_shipped_passes_and_cases_named(test::shipped_tables(), registry, cases);
  // The rise of a burst must be whole, and it must live.
  for (const char* bad : {R"({"rise_min": 40.5, "rise_max": 60, "ttl": 1})", R"({"rise_min": 60, "rise_max": 40, "ttl": 1})",
                          R"({"rise_min": 40, "rise_max": 60, "ttl": 0})"}) {
    // Fresh tables for each bad entry keep the fault of one from being mistaken for that of
    // another.
    DataTables data = test::shipped_tables();
    Value contract = data.file(DataCheck::VISUAL_CONTRACT_FILE);
    contract["actors"]["82"]["auxiliary"] = Value::parse(bad);
    // The contract was edited as a copy, so it has to be put back before the check can see it.
    data.set_file(DataCheck::VISUAL_CONTRACT_FILE, contract);
    const auto faults = DataCheck::check(data, registry);
    EXPECT_TRUE(names(faults, DataCheck::VISUAL_CONTRACT_FILE, "actor 82 auxiliary")) << bad << DataCheck::summary(faults);
  }
}

}  // namespace
}  // namespace tovel
