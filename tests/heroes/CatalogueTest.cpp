/*
 * Checks the texts and numbers that the codex, help, statistics and warrior summary hand to the
 * screens. Each test takes a model from the test::Heroes fixture, sets the state it needs and
 * reads the result back through Catalogue or AttributeSources. Source tables have to be edited
 * before the model is built from them, while saved cells and data rows are changed on the live
 * model.
 */
#include <gtest/gtest.h>

#include "heroes/AttributeSources.hpp"
#include "heroes/Catalogue.hpp"
#include "heroes/HeroesFixture.hpp"

namespace tovel {
namespace {

TEST(Catalogue, CodexEntriesClampAndStayLockedUntilMet) {
  test::Heroes h;
  RuntimeState& m = h.m();
  EXPECT_EQ(Catalogue::size(m, 0), 24);
  EXPECT_EQ(Catalogue::size(m, 9), Catalogue::size(m, 2));
  // Positions are zero-based and clamped, and row reports the one-based result: 99 lands on row 24
  // and -3 on row 1.
  Value e = Catalogue::entry(m, Catalogue::JOBS, 99);
  EXPECT_EQ(get_int(e, "row"), 24);
  EXPECT_EQ(get_int(Catalogue::entry(m, Catalogue::JOBS, -3), "row"), 1);
  EXPECT_FALSE(get_bool(e, "unlocked"));
  EXPECT_EQ(get_text(e, "name"), "？？？");
  EXPECT_EQ(get_text(e, "text"), "还没有招募过这个职业。");
  EXPECT_TRUE(get(e, "skills").empty());
  EXPECT_EQ(get_text(Catalogue::entry(m, Catalogue::TEACHERS, 0), "text"), "还没有招募过这种教官。");
  EXPECT_EQ(get_text(Catalogue::entry(m, Catalogue::BOSSES, 0), "text"), "还没有遇到过这个魔物。");
  // Meeting job 5 opens its page with both skills.
  Value& unlock = m.saved_table_mut(Catalogue::UNLOCK_TABLE);
  unlock[4][0] = 1;
  e = Catalogue::entry(m, Catalogue::JOBS, 4);
  EXPECT_TRUE(get_bool(e, "unlocked"));
  EXPECT_EQ(get_text(e, "name"), "弓手");
  ASSERT_EQ(get(e, "skills").size(), 2u);
  EXPECT_EQ(get_int(get(e, "skills")[0], "id"), 102);
  EXPECT_EQ(get_text(get(e, "skills")[0], "suffix"), "（远程）");
}

TEST(Catalogue, HelpPagesFallBackOnBlankTexts) {
  test::Heroes h;
  Value& rows = h.tables["1_帮助配表_Table"]["rows"];
  // rows[2] is the third page, the one help(m, 2) reads. An empty name and a text made of spaces
  // both count as blank.
  rows[2][0] = "";
  rows[2][4] = "  ";
  h.build();
  Value page = Catalogue::help(h.m(), 2);
  EXPECT_EQ(get_text(page, "name"), "帮助资料");
  EXPECT_EQ(get_text(page, "text"), "这篇帮助暂缺正文，可查看相关人物或物品的详细说明。");
  EXPECT_EQ(get_text(page, "image"), "help_3");
  EXPECT_EQ(get_text(Catalogue::help(h.m(), 40), "image"), "help_16");
  EXPECT_EQ(get_text(Catalogue::help(h.m(), -1), "name"), "营地");
}

TEST(Catalogue, StatisticsTexts) {
  test::Heroes h;
  RuntimeState& m = h.m();
  // 125 minutes split into 2 * 60 + 5.
  m.set_data_value(data_row::MINUTES_PLAYED, 125);
  m.set_data_value(data_row::DAMAGE_DEALT, 1234.2);
  m.set_data_value(data_row::HERO_DOWNS, 2.5);  // a half rounds up, not to even
  m.set_data_value(data_row::GOLD_INCOME, 2.5e16);
  const Value stats = Catalogue::statistics(m);
  ASSERT_EQ(stats.size(), 10u);
  EXPECT_EQ(get_text(stats[0], "name"), "游戏时间");
  EXPECT_EQ(get_text(stats[0], "display"), "2小时5分");
  EXPECT_EQ(get_text(stats[1], "display"), "1235点");  // damage is shown rounded up
  EXPECT_EQ(get_text(stats[3], "display"), "3次");
  EXPECT_EQ(get_text(stats[6], "display"), "2.50e16金币");
  // Only the display text is rounded; value keeps the exact figure.
  EXPECT_DOUBLE_EQ(get_real(stats[1], "value"), 1234.2);
}

TEST(Catalogue, WarriorSummaryCountsGearAndRunes) {
  test::Heroes h;
  RuntimeState& m = h.m();
  Value& w = m.members[0];
  w["raw"][11] = 48.2;
  w["raw"][6] = 60;
  w["raw"][10] = 10;
  // Courage 49.5 is shown as 50, while growth keeps one decimal.
  w["raw"][7] = 49.5;
  // Attack 48.2 plus the first permit's level bonus of the attack transfer.
  EXPECT_EQ(AttributeSources::warrior_summary(m, w), "攻击57，智力60，成长10.0，胆量50");
}

}  // namespace
}  // namespace tovel
