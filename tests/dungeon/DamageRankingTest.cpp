/*
 * Starts tower runs with a chosen number of warriors, writes damage straight into their units and
 * checks what BattleRanking makes of it. In the fixture, battle() starts the run, deal() sets the
 * damage and scene() wraps the state for the visibility, target and drawing functions. Painting is
 * judged through a RecordingCanvas, so the tests compare recorded calls, colours and coordinates.
 * The last test needs no run, because the row painters take ready-made rows.
 */
#include <gtest/gtest.h>

#include "dungeon/DamageRanking.hpp"
#include "dungeon/Dungeon.hpp"
#include "dungeon/RunFixture.hpp"
#include "platform/fake/RecordingCanvas.hpp"

namespace tovel::test {
namespace {

struct RankingFixture : RunFixture {
  // A running tower run with `warriors` warriors in all (the new game's own
  // hero included) and a teacher.
  RuntimeState& battle(int warriors) {
    RuntimeState& s = m();
    add(2, 101);
    // The count is taken afresh after each add, because the starting hero and the teacher sit in
    // the same list. The second argument runs through 1 to 3 as the list grows.
    while (std::count_if(s.members.begin(), s.members.end(),
                         [](const Value& mb) { return get_int(mb, "kind") == 1; }) < warriors)
      add(1, 1 + static_cast<int64_t>(s.members.size()) % 3);
    s.checkpoint();
    EXPECT_TRUE(Dungeon::start(s)) << s.last_error;
    return s;
  }
  // Damage dealt by the warriors in member order.
  void deal(RuntimeState& s, const std::vector<double>& damage) {
    // This index moves on for warriors only, so a teacher standing between them uses up no value.
    // Warriors beyond the end of the list keep the damage they had.
    size_t i = 0;
    for (const Value& mb : s.members) {
      if (get_int(mb, "kind") != 1 || i >= damage.size()) continue;
      s.dungeon["units"][std::to_string(get_int(mb, "uid"))]["damage"] = damage[i++];
    }
  }
  BattleRanking::Scene scene(const RuntimeState& s) {
    BattleRanking::Scene out;
    // The scene holds a pointer to the caller's state, so the state must outlive it, and later
    // edits to the run are seen through a scene made earlier.
    out.model = &s;
    out.desktop = true;
    out.live_game = true;
    out.screen = "battle";
    return out;
  }
};

TEST(DamageRanking, HighestFirstTiesKeepMemberOrderAndAmountsRoundUp) {
  RankingFixture t;
  RuntimeState& s = t.battle(4);
  t.deal(s, {10.2, 30.0, 10.2, 0.0});
  // The rate divides by the seconds plus one and rounds up: 10.2 / 5 is 2.04 and shows as 3, while
  // 30 / 5 is exactly 6.
  s.dungeon["clock"]["seconds"] = 4.0;
  const auto rows = BattleRanking::entries(s);
  ASSERT_EQ(rows.size(), 4u);
  std::vector<int64_t> orders;
  for (const auto& r : rows) orders.push_back(r.order);
  EXPECT_TRUE(std::is_sorted(orders.begin() + 1, orders.begin() + 3));  // the tie, in member order
  EXPECT_DOUBLE_EQ(rows[0].damage, 30.0);
  EXPECT_EQ(rows[1].total, 11);
  EXPECT_EQ(rows[1].dps, 3);  // 10.2 over 4 + 1 seconds
  EXPECT_EQ(rows[0].dps, 6);
  EXPECT_DOUBLE_EQ(rows[3].damage, 0.0);
}

TEST(DamageRanking, ElevenWarriorsLeaveTheLastWithoutANameTarget) {
  RankingFixture t;
  RuntimeState& s = t.battle(11);
  std::vector<double> damage;
  // The values run from 100 to 110. Ten rows hold 101 to 110, so the first warrior is the one
  // pushed out.
  for (int i = 0; i < 11; ++i) damage.push_back(100.0 + i);  // the first warrior deals least
  t.deal(s, damage);
  const auto rows = BattleRanking::entries(s);
  ASSERT_EQ(rows.size(), 10u);
  const auto targets = BattleRanking::build(t.scene(s));
  ASSERT_EQ(targets.size(), 10u);
  int64_t weakest = 0;
  for (const Value& mb : s.members)
    if (get_int(mb, "kind") == 1) {
      weakest = get_int(mb, "uid");
      break;
    }
  for (size_t i = 0; i < targets.size(); ++i) {
    EXPECT_NE(targets[i].uid, weakest);
    EXPECT_EQ(targets[i].id, "battle_rank_name_" + std::to_string(rows[i].uid));
  }
  const Rect panel = BattleRanking::tablet_rect(t.scene(s));
  EXPECT_EQ(panel.x, 30);
  EXPECT_EQ(panel.y, 90);
  const Rect second = targets[1].rect;
  // The first name cell starts 58 right of and 58 below the panel's corner, and rows are 36 high,
  // which puts the second cell at (88, 184).
  EXPECT_EQ(second.x, 30 + 58);
  EXPECT_EQ(second.y, 90 + 58 + 36);
  EXPECT_EQ(second.w, 230);
  EXPECT_EQ(second.h, 36);
}

TEST(DamageRanking, NoPanelOrTargetsWhileATimeoutPendsOrOnPhones) {
  RankingFixture t;
  RuntimeState& s = t.battle(2);
  t.deal(s, {5, 6});
  auto sc = t.scene(s);
  EXPECT_TRUE(BattleRanking::tablet_visible(sc));
  // The hero screen counts as part of the battle only when its return screen is the battle.
  sc.screen = "party";
  sc.member_return_screen = "battle";
  EXPECT_TRUE(BattleRanking::tablet_visible(sc));
  sc.member_return_screen = "adventure";
  EXPECT_FALSE(BattleRanking::tablet_visible(sc));
  sc = t.scene(s);
  sc.desktop = false;  // a phone: the bottom list is switched off in the dungeon
  EXPECT_FALSE(BattleRanking::tablet_visible(sc));
  EXPECT_FALSE(BattleRanking::visible(sc));
  EXPECT_TRUE(BattleRanking::build(sc).empty());

  // Started, with nothing remaining and a due time set, is how the clock looks while a timeout
  // waits to be settled.
  s.dungeon["clock"]["started"] = true;
  s.dungeon["clock"]["remaining"] = 0;
  s.dungeon["clock"]["timeout_due"] = 10.0;
  sc = t.scene(s);
  EXPECT_FALSE(BattleRanking::tablet_visible(sc));
  EXPECT_TRUE(BattleRanking::build(sc).empty());
  RecordingCanvas canvas;
  BattleRanking::draw_tablet(canvas, sc);
  EXPECT_TRUE(canvas.calls().empty());
}

TEST(DamageRanking, PanelPaintsBarsOnlyForDamageAndDimsTheFallen) {
  RankingFixture t;
  RuntimeState& s = t.battle(3);
  t.deal(s, {0, 0, 0});
  RecordingCanvas canvas;
  BattleRanking::draw_tablet(canvas, t.scene(s));
  const auto fills = canvas.of(CanvasOp::FillRect);
  ASSERT_EQ(fills.size(), 1u);  // the panel, no bars: the maximum is 1
  EXPECT_NE(canvas.find_text("勇者总伤害"), nullptr);
  int zeros = 0;
  for (const auto& text : canvas.texts()) zeros += text == "0";
  EXPECT_EQ(zeros, 3);

  t.deal(s, {40, 10, 0});
  auto first = s.members.begin();
  while (get_int(*first, "kind") != 1) ++first;
  s.dungeon["units"][std::to_string(get_int(*first, "uid"))]["hp"] = 0.0;
  RecordingCanvas painted;
  BattleRanking::draw_tablet(painted, t.scene(s));
  const auto bars = painted.of(CanvasOp::FillRect);
  ASSERT_EQ(bars.size(), 3u);
  // Bars scale to the highest damage: 40 / 40 fills 390 and 10 / 40 gives 97.5. The zero row has
  // no bar, so the panel and two bars make three fills.
  EXPECT_DOUBLE_EQ(bars[1].rect.w, 390);
  EXPECT_DOUBLE_EQ(bars[2].rect.w, 97.5);
  EXPECT_FLOAT_EQ(bars[1].color.a, 0.22f);
  const CanvasCall* fallen = painted.find_text(get_text(*first, "name"));
  ASSERT_NE(fallen, nullptr);
  EXPECT_EQ(fallen->color, BattleRanking::DIM);
}

TEST(DamageRanking, RowPaintersShareTheTextLineAndTheDuelColours) {
  std::vector<BattleRanking::Row> rows(2);
  rows[0] = {7, "左", 300, 300, 25, 0, true, Color{1, 0, 0, 1}};
  rows[1] = {8, "右", 150, 150, 13, 1, true, std::nullopt};
  RecordingCanvas canvas;
  BattleRanking::draw_bottom_rows(canvas, FontSlot::Ui, rows, "dps");
  EXPECT_NE(canvas.find_text("DPS排行"), nullptr);
  const auto bars = canvas.of(CanvasOp::FillRect);
  ASSERT_EQ(bars.size(), 2u);
  EXPECT_EQ(bars[0].color, (Color{1, 0, 0, 0.25f}));
  EXPECT_EQ(bars[1].color, BattleRanking::DIM.with_alpha(0.25f));
  // The bar follows damage even in dps mode: 150 / 300 of 425 is 212.5, whereas the dps ratio 13 /
  // 25 would give 221.
  EXPECT_DOUBLE_EQ(bars[1].rect.w, 212.5);
  EXPECT_DOUBLE_EQ(bars[0].rect.y, 786 + 22 - 18);
  // The amount is the mode's field, right-aligned in its 425-wide cell and centred on the row.
  const CanvasCall* amount = canvas.find_text("25");
  ASSERT_NE(amount, nullptr);
  EXPECT_DOUBLE_EQ(amount->points[0].x, 245 + 425 - 28);
  // The baseline offset is 0.75 * 14 = 10.5, so 818.5 is rounded away from zero to 819.
  EXPECT_DOUBLE_EQ(amount->points[0].y, std::round(808 + (0.875 - 0.125) * 28 * 0.5));
  EXPECT_EQ(canvas.find_text("300"), nullptr);

  const Rect cell = BattleRanking::bottom_name_rect(0);
  EXPECT_EQ(cell.x, 100);
  EXPECT_EQ(cell.y, 786);
  EXPECT_EQ(cell.w, 135);
  EXPECT_EQ(cell.h, 44);

  RecordingCanvas empty;
  // With no mode given the heading is the one for totals, and an empty list gets a notice in place
  // of rows.
  BattleRanking::draw_bottom_rows(empty, FontSlot::Ui, {});
  EXPECT_NE(empty.find_text("总伤害排行"), nullptr);
  EXPECT_NE(empty.find_text("暂无参战勇者"), nullptr);

  std::string mode = "total";
  BattleRanking::toggle(mode);
  EXPECT_EQ(mode, "dps");
  BattleRanking::toggle(mode);
  EXPECT_EQ(mode, "total");
}

}  // namespace
}  // namespace tovel::test
