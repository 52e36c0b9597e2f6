/*
 * These tests pin the numbers of the tavern's economy: rescaled tables, tiers with their reward
 * limits, drink sales and the expansion licence. The first test passes hand-made tables through
 * configure, while the others read and change a model held by the Tavern fixture. Sales follow the
 * stocked drinks and the economy038 switch, so a test sets both before it asks for a rate. Offline
 * sales also write a remainder into world_time, which makes the order of calls in that test part
 * of what is checked.
 */
#include <gtest/gtest.h>

#include "camp/TavernEconomy.hpp"
#include "world/TickFixture.hpp"
#include "world/WorldTime.hpp"

namespace tovel {
namespace {

using test::Tavern;
namespace TE = TavernEconomy;

Value rows(const Value& r) { return {{"rows", r}}; }

TEST(TavernEconomy, ConfigureRescalesTheThreeTables) {
  Value contract_rows = Value::array();
  // Level 1: 100 and 300 share 10200; level 12 is read as 10; level 3 sums to 0 and stays.
  for (auto [price, level] : {std::pair{"100", "1"}, {"300", "1"}, {"50", "12"}, {"0", "3"}, {"0", "3"}}) {
    contract_rows.push_back(Value::array({"c", "", price, level}));
  }
  Value levels = Value::array();
  // Every level starts with the same 77, so a cell that configure leaves alone can be told from
  // one it fills.
  for (int i = 0; i < 10; ++i) levels.push_back(Value::array({1, 0, 77}));
  Value tables = {{TE::CONTRACT_TABLE, {{"rows", contract_rows}}},
                  {TE::TAVERN_TABLE, {{"rows", levels}}},
                  {TE::DRINK_TABLE, rows(Value::array({Value::array({"a", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 6}),
                                          Value::array({"b", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "20"}),
                                          Value::array({"short"})}))}};
  TE::configure(tables);
  // Configured tables are marked: a second run, as on a copy of them, changes nothing.
  const Value once = tables;
  TE::configure(tables);
  EXPECT_EQ(tables, once);

  const Value& c = tables[TE::CONTRACT_TABLE]["rows"];
  EXPECT_EQ(c[0][2], "2550");
  EXPECT_EQ(c[1][2], "7650");
  EXPECT_EQ(c[2][2], "1275000");  // the whole budget of permit 8
  EXPECT_EQ(c[3][2], "0");
  EXPECT_EQ(c[4][2], "0");

  const int64_t expected[] = {4000, 4000, 9000, 18000, 36000, 70000, 140000, 270000, 500000};
  const Value& t = tables[TE::TAVERN_TABLE]["rows"];
  for (size_t i = 0; i < 9; ++i) EXPECT_EQ(t[i][2], std::to_string(expected[i])) << i;
  EXPECT_EQ(t[9][2], 77);  // the last level has no next step

  const Value& d = tables[TE::DRINK_TABLE]["rows"];
  EXPECT_EQ(d[0][14], "1");  // 0.48 rounds to 0, raised to 1
  // 20 times 0.08 is 1.6, which rounds to 2; a price given as text is scaled like a number.
  EXPECT_EQ(d[1][14], "2");
  // The one-cell row grows to 15 cells, and its absent price ends at the minimum of 1.
  EXPECT_EQ(d[2].size(), 15u);
  EXPECT_EQ(d[2][14], "1");
}

TEST(TavernEconomy, TierAndCapsFollowThePermitLevel) {
  Tavern t;
  struct Case {
    Value permit;
    int64_t tier;
  };
  // Zero, negative and unreadable permits fall back to tier 1, text digits count as a number, and
  // 14 is held at 11.
  for (const Case& c : {Case{0, 1}, {-3, 1}, {"3", 3}, {14, 11}, {"x", 1}}) {
    t.m().set_data_value(data_row::DIFFICULTY, c.permit);
    EXPECT_EQ(TE::tier(t.m()), c.tier) << c.permit.dump();
  }
  t.m().set_data_value(data_row::DIFFICULTY, 1);
  EXPECT_EQ(TE::expedition_xp(t.m(), 0), 210);
  EXPECT_EQ(TE::expedition_xp(t.m(), 10000), 250);
  // Experience rounds to the nearest whole number within 210 to 250, whereas gold drops its
  // fraction: 300.7 pays 300.
  EXPECT_EQ(TE::expedition_xp(t.m(), 230.5), 231);
  EXPECT_EQ(TE::expedition_gold(t.m(), 999.9), 510);
  EXPECT_EQ(TE::expedition_gold(t.m(), 300.7), 300);
  // Permit 11 has the same limits as permit 10, although it has a tier of its own.
  for (int64_t permit : {10, 11}) {
    t.m().set_data_value(data_row::DIFFICULTY, permit);
    EXPECT_EQ(TE::expedition_xp(t.m(), 0), 149100);
    EXPECT_EQ(TE::expedition_xp(t.m(), 1e9), 177500);
  }
}

TEST(TavernEconomy, SaleRateIsCappedOnlyUnderTheRevision) {
  // The switch is turned on after construction so the table keeps 30, 25, 10.
  Tavern t(Value::object());
  EXPECT_EQ(TE::sale_rate(t.m()), 0);
  t.stock({0, 1, 2});
  EXPECT_EQ(TE::sale_rate(t.m()), 65);
  // Three periods at the full rate of 30 + 25 + 10 give 3 * 65 = 195.
  EXPECT_EQ(TE::online_sale(t.m(), 3), 195);
  t.m().balance03["economy038"] = true;
  EXPECT_EQ(TE::sale_rate(t.m()), 51);
  // A negative count of periods sells nothing instead of taking gold away.
  EXPECT_EQ(TE::online_sale(t.m(), -4), 0);
  // A huge count of periods saturates instead of wrapping to a loss.
  EXPECT_EQ(TE::online_sale(t.m(), INT64_MAX / 2), INT64_MAX);
}

TEST(TavernEconomy, OfflineSaleCarriesTheRemainder) {
  Tavern t(Value::object());
  t.stock({0, 1, 2});
  t.m().balance03["economy038"] = true;  // rate 51
  struct Step {
    int64_t seconds;
    int64_t gold;
    int64_t remainder;
  };
  // Each step builds on the remainder of the one before. 100 s earn 51 * 100 / 240 = 21 with 60
  // left over; the fourth step has 5100 + 180 = 5280, exactly 22 * 240. Negative time earns
  // nothing, and four days are paid as three, 259200 s.
  for (const Step& s : {Step{100, 21, 60}, {100, 21, 120}, {100, 21, 180}, {100, 22, 0}, {-50, 0, 0},
                        {4 * 86400, 51 * 259200 / 240, 0}}) {
    EXPECT_EQ(TE::offline_sale(t.m(), s.seconds), s.gold) << s.seconds;
    EXPECT_EQ(get_int(t.m().world_time, "tavern_offline_remainder"), s.remainder) << s.seconds;
  }
  // Nothing on sale: no income, the carried part stays.
  t.m().world_time["tavern_offline_remainder"] = 200;
  t.m().stocked.clear();
  EXPECT_EQ(TE::offline_sale(t.m(), 86400), 0);
  EXPECT_EQ(get_int(t.m().world_time, "tavern_offline_remainder"), 200);
}

TEST(TavernEconomy, ExpansionLicenceByLevel) {
  Tavern t;
  // Levels 2 to 9 give the level less one; the levels outside that range give 1.
  const int64_t expected[] = {1, 1, 2, 3, 4, 5, 6, 7, 8, 1, 1};
  for (int64_t level = 1; level <= 11; ++level) {
    t.m().tavern_level = level;
    EXPECT_EQ(TE::expansion_license(t.m()), expected[level - 1]) << level;
  }
  t.m().tavern_level = 5;
  t.m().balance03["economy038"] = false;
  EXPECT_EQ(TE::expansion_license(t.m()), 1);
}

}  // namespace
}  // namespace tovel
