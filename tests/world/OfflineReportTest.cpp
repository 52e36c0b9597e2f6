/*
 * Checks how a stored offline report is turned into what the player reads: title, text, colour,
 * reward cells and page count. The reports are hand-written records and no time is simulated, so a
 * case holds just the keys it depends on. Some answers also draw on the model: its expedition
 * floor stands in for a missing one, and waiting loot comes from world_time, not from the report.
 */
#include <gtest/gtest.h>

#include "world/RecoveryWindows.hpp"
#include "world/TickFixture.hpp"

namespace tovel {
namespace {

using test::Tavern;
namespace RW = RecoveryWindows;

// The iid is written after the raw cells are converted, so a test can pick its own and find the
// same item again in a reward cell.
Value item(RuntimeState& m, int64_t row, int64_t amount, int64_t iid) {
  Value it = m.item_from_raw(Value::array({row, amount, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  it["iid"] = iid;
  return it;
}

// Lengths are in characters, not UTF-8 bytes: the first piece is 6 + 5 + 1 + 3 = 15 characters
// though most take three bytes. Text of exactly the limit gives one piece with no empty one after
// it.
TEST(OfflineReport, ChunksCountCharacters) {
  EXPECT_TRUE(RW::chunks("", 15).empty());
  EXPECT_EQ(RW::chunks("离线售酒收入1234G，已计入金币。", 15),
            (std::vector<std::string>{"离线售酒收入1234G，已计入", "金币。"}));
  EXPECT_EQ(RW::chunks("abc", 3), (std::vector<std::string>{"abc"}));
}

TEST(OfflineReport, TextsByOutcome) {
  Tavern t;
  RuntimeState& m = t.m();
  m.set_data_value(data_row::EXPEDITION_FLOOR, 4);
  const Value empty = Value::object();
  EXPECT_EQ(RW::title(m, empty), "离线记录");
  EXPECT_EQ(RW::description(m, empty), "暂无新的离线记录。");
  EXPECT_EQ(RW::color(m, empty), RW::NORMAL_COLOR);
  EXPECT_TRUE(RW::rewards(m, empty).empty());

  // With days at 0 there was no expedition, so the lost flag must not change title, text or
  // colour. The amount 1234.9 is cut to 1234, not rounded up.
  const Value sales_only = {{"days", 0}, {"sales", 1234.9}, {"lost", true}};
  EXPECT_EQ(RW::title(m, sales_only), "离线记录");
  EXPECT_EQ(RW::description(m, sales_only), "离线售酒收入1234G，已计入金币。");
  EXPECT_EQ(RW::color(m, sales_only), RW::NORMAL_COLOR);

  struct Case {
    Value report;
    int64_t result;
    int64_t floor;
    const char* text;
    Color color;
  };
  // Licence 1's deepest floor is 3 in the fixture.
  const Case cases[] = {
      {{{"days", 1}, {"lost", true}, {"floor", 2}}, RW::LOST, 2, "勇者们迷路了。", RW::LOST_COLOR},
      {{{"days", 1}, {"floor", 2}, {"at_bottom", false}}, RW::NORMAL, 2, "勇者们平安归来。", RW::NORMAL_COLOR},
      {{{"days", 2}, {"floor", 1}, {"at_bottom", true}}, RW::AT_BOTTOM, 1, "已经到达最深层。", RW::NORMAL_COLOR},
      {{{"days", 1}}, RW::AT_BOTTOM, 4, "已经到达最深层。", RW::NORMAL_COLOR},  // no at_bottom: floor 4 >= 3
      {{{"days", 1}, {"advance", true}, {"id", 3}, {"date", "2026-01-02"}}, RW::FOUND, 3, "勇者发现了更深的楼层。",
       RW::FOUND_COLOR},
  };
  // The last two cases store no floor. An ordinary report then takes the model's value 4, while
  // one that advanced gives 3, the floor below the new one.
  for (const Case& c : cases) {
    EXPECT_EQ(RW::result(m, c.report), c.result) << c.report.dump();
    EXPECT_EQ(RW::floor_id(m, c.report), c.floor) << c.report.dump();
    EXPECT_EQ(RW::title(m, c.report), "探险记录 第" + std::to_string(c.floor) + "层");
    EXPECT_EQ(RW::description(m, c.report), c.text) << c.report.dump();
    EXPECT_EQ(RW::color(m, c.report), c.color) << c.report.dump();
  }
  // Extra treasure adds a second line to the text, and its count comes from the report.
  const Value found = {{"days", 1}, {"lost", false}, {"advance", true}, {"treasure_found", 2}};
  EXPECT_EQ(RW::description(m, found), "勇者发现了更深的楼层。\n教官寻宝额外发现2件宝物。");
}

// The text is built anew at each call, so the chosen member has to follow from the report and
// roster, or the name would change between redraws.
TEST(OfflineReport, TheSameReportNamesTheSameMember) {
  Tavern t;
  for (int i = 0; i < 5; ++i) t.add_member(1);
  const Value report = {{"days", 1}, {"advance", true}, {"id", 7}, {"date", "2026-01-03"}};
  const std::string first = RW::description(t.m(), report);
  EXPECT_EQ(RW::description(t.m(), report), first);
  bool named = false;
  // Which member is chosen is not fixed here; the text just has to carry the name of someone on
  // the roster.
  for (const Value& member : t.m().members) {
    named = named || first == get_text(member, "name") + "发现了更深的楼层。";
  }
  EXPECT_TRUE(named) << first;
}

TEST(OfflineReport, RewardCellsAndPages) {
  Tavern t;
  RuntimeState& m = t.m();
  struct Gold {
    double amount;
    const char* icon;
  };
  // The amounts sit on both sides of the icon steps: 4999 and 5000 differ, as do 999 and 1000.
  for (const Gold& g : {Gold{10000, "item_1"}, {5000, "item_1_3"}, {4999, "item_1_2"}, {1000, "item_1_2"},
                        {999, "item_1_1"}}) {
    const Value cells = RW::rewards(m, {{"gold", g.amount}});
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(get(cells[0], "icon"), g.icon) << g.amount;
    EXPECT_EQ(get(cells[0], "id"), 1);
  }
  // Row 6 is a stack (kind 18); row 4 is gear.
  m.world_time["pending_loot"] = Value::array({item(m, 6, 1, 11), item(m, 6, 3, 12), item(m, 4, 50, 13)});
  // One xp cell and three loot cells make four: zero gold gets no cell, and the report's items
  // count of 9 adds none.
  const Value cells = RW::rewards(m, {{"xp", 250}, {"gold", 0}, {"items", 9}});
  ASSERT_EQ(cells.size(), 4u);
  EXPECT_EQ(cells[0], (Value{{"id", 2}, {"amount", 250.0}, {"icon", "item_2"}, {"count", true}, {"iid", 0}}));
  // The count is shown for a stack of more than one. Gear always reads as a single piece, so the
  // 50 in its amount cell becomes 1.
  EXPECT_EQ(cells[1], (Value{{"id", 6}, {"amount", 1.0}, {"icon", "item_3"}, {"count", false}, {"iid", 11}}));
  EXPECT_EQ(cells[2], (Value{{"id", 6}, {"amount", 3.0}, {"icon", "item_3"}, {"count", true}, {"iid", 12}}));
  EXPECT_EQ(cells[3], (Value{{"id", 4}, {"amount", 1.0}, {"icon", "jian_1"}, {"count", false}, {"iid", 13}}));

  // Cells are 66 apart, 60 wide with a gap of 6: the seventh starts at 147 + 6 * 66 = 543.
  EXPECT_EQ(RW::reward_rect(0), (Rect{147, 687, 60, 60}));
  EXPECT_EQ(RW::reward_rect(6), (Rect{543, 687, 60, 60}));
  // 20 waiting items and one line of text: pages of 7, 7 and 6 cells.
  EXPECT_EQ(RW::offline_pages(1, 20), 3);
  // Text alone can also need more pages, and an empty report still has one.
  EXPECT_EQ(RW::offline_pages(9, 0), 3);
  EXPECT_EQ(RW::offline_pages(0, 0), 1);
}

}  // namespace
}  // namespace tovel
