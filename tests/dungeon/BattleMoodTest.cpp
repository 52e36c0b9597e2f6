/*
 * Checks how the heroes' spirits act on a battle: taps raise an encouragement value that drains
 * with time, while due times on the units bring mood ticks and collapse tests. step() weighs those
 * due times against the run's elapsed time, which the tests set by hand. A collapse takes the unit
 * from flee_wait through flee to fled. Several tests pin the ranges drawn and their order, since
 * one draw more or less shifts what the same seed gives afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dungeon/BattleFixture.hpp"
#include "dungeon/BattleMood.hpp"
#include "model/DataRows.hpp"

namespace tovel::test {
namespace {

using BattleMood::step;

int64_t cues(const RuntimeState& s, int64_t notice) {
  int64_t n = 0;
  for (const Value& c : s.pending_presentations)
    if (get_text(c, "kind") == "source_notice" && get_int(c, "id") == notice) ++n;
  return n;
}

// A chance test is one draw from 1 to 10000, which is why the tests give a trait the value 10000
// when it has to succeed.
std::vector<RngDraw> chance_draws(size_t n) { return std::vector<RngDraw>(n, RngDraw{'i', 1, 10000}); }

TEST(BattleMoodTaps, FifteenTapsCapAt220AndEveryTapCounts) {
  BattleFixture t;
  t.warrior();
  RuntimeState& s = t.start();
  s.view_visible_width = 900;
  // -75 and 825 are the edges of a view 900 wide around x 375. The later points lie one unit
  // outside or aren't finite, yet they are accepted like the others.
  const double points[][2] = {{375, 600}, {-75, 0}, {825, 1334}, {-76, 600}, {375, -1}, {NAN, 600}, {INFINITY, 3}};
  for (int i = 0; i < 15; ++i) {
    const auto& p = points[i % 7];
    ASSERT_TRUE(BattleMood::encourage(s, p[0], p[1])) << i << ": " << s.last_error;
  }
  EXPECT_EQ(BattleMood::encouragement(s), 220);
  EXPECT_EQ(BattleMood::like_count(s), 15);
  EXPECT_TRUE(s.last_error.empty());
  EXPECT_TRUE(t.saveable());
}

TEST(BattleMoodTaps, RefusalsInOrder) {
  BattleFixture t;
  const int64_t uid = get_int(t.warrior(), "uid");
  RuntimeState& s = t.m();
  EXPECT_FALSE(BattleMood::encourage(s, 100, 100));
  EXPECT_EQ(s.last_error, "当前没有进行中的战斗");
  t.start();
  t.unit(uid)["phase"] = "fled";
  EXPECT_FALSE(BattleMood::encourage(s));
  EXPECT_EQ(s.last_error, "没有可以鼓励的勇者");
  // The only unit is still fled, so getting this message shows that the write check comes before
  // the search for a hero.
  s.read_only = true;
  EXPECT_FALSE(BattleMood::encourage(s));
  EXPECT_EQ(s.last_error, "当前存档不可写");
  EXPECT_EQ(BattleMood::like_count(s), 0);
}

TEST(BattleMoodDraws, InitializeDrawsTwicePerNewUnitAndEntryAlwaysTestsItsChances) {
  BattleFixture t;
  t.warrior();
  t.warrior();
  RuntimeState& s = t.start();
  // start() has already set the mood up. Without the mood record and their mood_due both units
  // count as new, and each draws the wait for its mood tick (8 to 12) and its collapse test (15 to
  // 30).
  s.dungeon.erase("mood");
  for (auto& [k, u] : s.dungeon["units"].items()) u.erase("mood_due");
  std::vector<RngDraw> log;
  s.rng.record_draws(&log);
  BattleMood::initialize(s);
  EXPECT_EQ(log, (std::vector<RngDraw>{{'i', 8, 12}, {'i', 15, 30}, {'i', 8, 12}, {'i', 15, 30}}));
  log.clear();
  BattleMood::initialize(s);
  EXPECT_TRUE(log.empty());  // nothing new: no draw
  BattleMood::entered(s);    // traits 21, 51, 75 at 0 still draw, per hero
  EXPECT_EQ(log, chance_draws(6));
  s.rng.record_draws(nullptr);
}

TEST(BattleMoodDraws, TraitSeventyFiveTakesCourageFromADrawnHero) {
  BattleFixture t;
  t.trait_worth(75, 10000);
  const int64_t a = get_int(t.warrior({75}), "uid");
  RuntimeState& s = t.start();  // the start already reacted; look at one more entry
  std::vector<RngDraw> log;
  s.rng.record_draws(&log);
  const double before = get_real(t.member(a), "courage");
  BattleMood::entered(s);
  const double amount = s.number("2_角色特性配置表_Table", 75, 12);
  // The three entry traits draw their chances first. Then comes the hero, from 0 to 0 in a party
  // of one, and last the loss, from 1 to the table's amount, with 1 as the least upper end.
  EXPECT_EQ(log, (std::vector<RngDraw>{{'i', 1, 10000}, {'i', 1, 10000}, {'i', 1, 10000}, {'i', 0, 0},
                                       {'i', 1, static_cast<double>(std::max<int64_t>(1, to_int(amount)))}}));
  EXPECT_LT(get_real(t.member(a), "courage"), before);
  EXPECT_EQ(as_real(get(get(t.member(a), "raw"), 7)), get_real(t.member(a), "courage"));
  s.rng.record_draws(nullptr);
}

TEST(BattleMoodCollapse, ThresholdFromCourageAndPressure) {
  BattleFixture t;
  const int64_t uid = get_int(t.warrior(), "uid");
  RuntimeState& s = t.start();
  Value& u = t.unit(uid);
  u["collapse_courage"] = 100;
  u["pressure"] = 0;
  EXPECT_EQ(BattleMood::threshold(s, u), 0);
  u["collapse_courage"] = 0;
  u["pressure"] = 100;
  EXPECT_EQ(BattleMood::threshold(s, u), 1500);
  u["pressure"] = 200;
  EXPECT_EQ(BattleMood::threshold(s, u), 2250);
  u["collapse_range"] = 700;
  // The range is an upper limit on the threshold, so 2250 becomes 700. A negative range counts as
  // 1.
  EXPECT_EQ(BattleMood::threshold(s, u), 700);
  u["collapse_range"] = -300;
  EXPECT_EQ(BattleMood::threshold(s, u), 1);
}

TEST(BattleMoodCollapse, AShrunkRangePanicsTheHeroWhoThenFleesOffTheField) {
  BattleFixture t;
  const int64_t a = get_int(t.warrior(), "uid");
  const int64_t b = get_int(t.warrior(), "uid");
  RuntimeState& s = t.start();
  s.dungeon["armed"] = true;
  s.dungeon["elapsed"] = 60.0;
  Value& ua = t.unit(a);
  // A range of 0 counts as 1, so the collapse draw runs from 1 to 1 and can't miss. The test falls
  // due exactly at the elapsed 60 s, while the due times of 100 keep other draws out of the log.
  ua["collapse_range"] = 0;
  ua["collapse_courage"] = 40;
  ua["collapse_due"] = 60.0;
  ua["mood_due"] = 100.0;
  t.unit(b)["collapse_due"] = 100.0;
  t.unit(b)["mood_due"] = 100.0;
  std::vector<RngDraw> log;
  s.rng.record_draws(&log);
  EXPECT_TRUE(step(s, 0.02));
  s.rng.record_draws(nullptr);
  EXPECT_EQ(log, (std::vector<RngDraw>{{'i', 15, 30}, {'i', 1, 1}}));
  EXPECT_EQ(get_text(ua, "phase"), "flee_wait");
  ASSERT_NE(BattleMood::focus_unit(s), nullptr);
  EXPECT_EQ(get_int(*BattleMood::focus_unit(s), "uid"), a);
  // The panic takes 1500 off the comrade's range. Collapse is drawn from 1 to the range, so a
  // smaller one makes the same threshold likelier to be met.
  EXPECT_EQ(get_real(t.unit(b), "collapse_range"), 10000 - 1500);
  EXPECT_EQ(s.data_int(data_row::COLLAPSES), 1);
  EXPECT_EQ(get_text(get_array(s.dungeon, "log").back(), "kind"), "panic");
  // Only one hero holds the focus: a second collapse does nothing.
  BattleMood::collapse(s, t.unit(b));
  EXPECT_EQ(get_text(t.unit(b), "phase"), "think");

  // The hop: two 31-pixel jumps from 0.3 s into the wait.
  EXPECT_EQ(BattleMood::jump_height(ua), 0);
  EXPECT_NEAR(BattleMood::jump_height(ua, 0.5), 31, 1e-9);
  EXPECT_NEAR(BattleMood::jump_height(ua, 0.6), 15.5, 1e-9);
  EXPECT_EQ(BattleMood::jump_height(ua, 1.2), 0);
  EXPECT_EQ(BattleMood::jump_height(t.unit(b), 0.5), 0);

  // One counter bounds all three loops, so a phase that doesn't end fails the test instead of
  // hanging it.
  int steps = 0;
  while (BattleMood::focus_unit(s) && steps < 200) step(s, 0.02), ++steps;
  EXPECT_EQ(steps, 75);  // the focus ends with 0.5 s of the wait left
  EXPECT_EQ(cues(s, 47), 1);
  while (get_text(ua, "phase") == "flee_wait" && steps < 200) step(s, 0.02), ++steps;
  EXPECT_EQ(get_text(ua, "phase"), "flee");
  EXPECT_EQ(get_text(ua, "clip"), "move");
  while (get_text(ua, "phase") == "flee" && steps < 100000) step(s, 0.02), ++steps;
  EXPECT_EQ(get_text(ua, "phase"), "fled");
  EXPECT_EQ(get_real(ua, "x"), -50);
  EXPECT_EQ(get_text(get_array(s.dungeon, "log").back(), "text"), get_text(t.member(a), "name") + "已逃离战场");
  EXPECT_FALSE(has(s.dungeon, "finish_due"));  // a comrade still stands
  EXPECT_TRUE(t.saveable());
}

TEST(BattleMoodCollapse, TheLastHeroFleeingEndsTheRunWithANoticeUnlessTheTowerHasKills) {
  for (const int64_t kills : {0, 3}) {
    SCOPED_TRACE(kills);
    BattleFixture t;
    const int64_t a = get_int(t.warrior(), "uid");
    RuntimeState& s = t.start();
    s.dungeon["kills"] = kills;
    s.dungeon["elapsed"] = 12.0;
    Value& u = t.unit(a);
    u["phase"] = "flee";
    // Just short of the edge at -50, so a single step is enough to flee. Both due times lie past
    // the elapsed 12 s and stay out of the way.
    u["x"] = -49.99;
    u["mood_due"] = 99.0;
    u["collapse_due"] = 99.0;
    step(s, 0.02);
    EXPECT_EQ(get_text(t.unit(a), "phase"), "fled");
    EXPECT_EQ(get_real(s.dungeon, "finish_due"), 12.0);
    EXPECT_EQ(cues(s, 48), kills == 0 ? 1 : 0);
  }
}

TEST(BattleMoodStep, EncouragementDecaysBy30PerSecondAtFullCourage) {
  BattleFixture t;
  const int64_t uid = get_int(t.warrior(), "uid");
  RuntimeState& s = t.start();
  // The drain follows raw cell 7, so courage is written there. At 100 one second takes 30 (220 to
  // 190); at 50 it takes 60 (190 to 130).
  t.member(uid)["raw"][7] = 100;
  s.dungeon["mood"]["encouragement"] = 220.0;
  for (int i = 0; i < 50; ++i) step(s, 0.02);
  EXPECT_NEAR(BattleMood::encouragement(s), 190, 1e-6);
  t.member(uid)["raw"][7] = 50;  // the less brave, the faster
  for (int i = 0; i < 50; ++i) step(s, 0.02);
  EXPECT_NEAR(BattleMood::encouragement(s), 130, 1e-6);
}

TEST(BattleMoodStep, MoodTickDrawsItsChancesAndTheNextTick) {
  BattleFixture t;
  const int64_t uid = get_int(t.warrior(), "uid");
  RuntimeState& s = t.start();
  // snap() writes to the unit's own trait values, so it works once the run has started, whereas
  // trait_worth() has to come before the model is built.
  t.snap(uid, 20, 10000);  // always gains stamina
  Value& u = t.unit(uid);
  u["stamina"] = 1990;
  s.dungeon["elapsed"] = 20.0;
  u["mood_due"] = 20.0;
  u["collapse_due"] = 99.0;
  std::vector<RngDraw> log;
  s.rng.record_draws(&log);
  step(s, 0.02);
  s.rng.record_draws(nullptr);
  EXPECT_EQ(log, (std::vector<RngDraw>{{'i', 8, 12}, {'i', 1, 10000}, {'i', 1, 100}, {'i', 1, 10000}}));
  EXPECT_EQ(get_real(u, "stamina"), 2000);  // capped
  EXPECT_GE(get_real(u, "mood_due"), 28);
}

TEST(BattleMoodStep, AMoveOrderAlwaysTestsTraitTwentyThree) {
  BattleFixture t;
  const int64_t uid = get_int(t.warrior(), "uid");
  RuntimeState& s = t.start();
  t.unit(uid)["stamina"] = 100;
  std::vector<RngDraw> log;
  s.rng.record_draws(&log);
  // Without the trait the chance is still drawn but fails, so the number of draws doesn't depend
  // on who holds it.
  BattleMood::moved(s, t.unit(uid), t.member(uid));
  EXPECT_EQ(log, chance_draws(1));
  EXPECT_EQ(get_real(t.unit(uid), "stamina"), 100);
  t.snap(uid, 23, 10000);
  BattleMood::moved(s, t.unit(uid), t.member(uid));
  s.rng.record_draws(nullptr);
  EXPECT_EQ(get_real(t.unit(uid), "stamina"), 100 + s.number("2_角色特性配置表_Table", 23, 12));
}

TEST(BattleMoodResult, VictorySkipsTheFallenDefeatTestsEveryone) {
  for (const bool won : {true, false}) {
    SCOPED_TRACE(won);
    BattleFixture t;
    const int64_t a = get_int(t.warrior(), "uid");
    t.warrior();
    RuntimeState& s = t.start();
    t.unit(a)["hp"] = 0;
    t.unit(a)["phase"] = "dead";
    std::vector<RngDraw> log;
    s.rng.record_draws(&log);
    BattleMood::result(s, won);
    s.rng.record_draws(nullptr);
    // After a win only the standing hero draws; after a defeat the fallen one draws as well, which
    // makes two.
    EXPECT_EQ(log.size(), won ? 1u : 2u);
  }
}

TEST(BattleMoodResult, CourageMovesWithinZeroAndTheCap) {
  BattleFixture t;
  t.trait_worth(21, 10000);
  const int64_t a = get_int(t.warrior({21}), "uid");
  RuntimeState& s = t.m();
  // Set before start(), because entering the run is what sets off trait 21. The gain of 5 would
  // lead to 104.
  t.member(a)["raw"][7] = 99;
  t.start();
  EXPECT_EQ(get_real(t.member(a), "courage"), s.constant(23));  // +5 held at the cap
  BattleMood::courage(s, t.member(a), -500);
  EXPECT_EQ(get_real(t.member(a), "courage"), 0);
}

}  // namespace
}  // namespace tovel::test
