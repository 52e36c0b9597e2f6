/*
 * Breaks one cell or one notice at a time in the shipped tables and expects the data check to
 * report it by place. The registry joins the standard rules with the party screen's own needs, so
 * both sets run against the same tables.
 */
#include <gtest/gtest.h>

#include <functional>

#include "heroes/HeroesFixture.hpp"
#include "heroes/PartyScreenDataCheck.hpp"
#include "model/DataCheck.hpp"
#include "model/DataCheckFixture.hpp"

namespace tovel {
namespace {

DataCheck::Registry screen_registry() {
  DataCheck::Registry r = DataCheck::standard_registry();
  PartyScreenDataCheck::add_needs(r);
  return r;
}

using test::names;

TEST(PartyScreenDataCheck, ShippedDataPassesAndEachRuleRefusesACraftedTable) {
  // Indexes in the lambdas count from zero while the fault text counts from one, so rows[4][0] is
  // reported as row 5 column 1.
  const test::DamageCase cases[] = {
      {"more warriors than dots", [](Value& t) { t["2_战队配置表_Table"]["rows"][4][0] = 21; }, "row 5 column 1"},
      {"a rank without a name", [](Value& t) { t["2_战队配置表_Table"]["rows"][2][1] = ""; }, "row 3 column 2"},
      {"rune count label empty", [](Value& t) { t["1_翻译文本表_Table"]["rows"][167][0] = ""; }, "row 168"},
      {"dismissal prompt empty", [](Value& t) { t["1_提示文本表_Table"]["rows"][60][0] = ""; }, "1_提示文本表_Table row 61"},
  };
  test::expect_shipped_passes_and_cases_named(test::shipped_tables(), screen_registry(), cases);
  // The rune card's removal notice missing from the contract.
  DataTables data = test::shipped_tables();
  data.set_notifications(Value{{"59", Value::object()}, {"71", Value::object()}, {"124", Value::object()}});
  const auto faults = DataCheck::check(data, screen_registry());
  EXPECT_TRUE(names(faults, "notice 70")) << DataCheck::summary(faults);
  // Notice 71 was supplied, so this catches a check that also reports notices which are present.
  EXPECT_FALSE(names(faults, "notice 71")) << DataCheck::summary(faults);
}

}  // namespace
}  // namespace tovel
