/*
 * Takes a hero's carried supply from pose to effect. begin puts the hero in the supply phase and
 * stores the item's id in pending_supply, use_supply spends a use and applies the effect, and
 * supply_step then advances timed effects by 1/50 s a call. The tests set table cells, trait
 * values and rune values before run() starts the dungeon, and hand out the supply afterwards. What
 * they guard is when a use is spent, how bonuses combine and which random draws are made.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "dungeon/BattleFixture.hpp"
#include "dungeon/BattleSupplies.hpp"
#include "model/AudioContract.hpp"
#include "model/DataRows.hpp"

namespace tovel::test {
namespace {

constexpr const char* ITEMS = "3_道具配置表_Table";

// Hero a has the traits 78 and 86, which drive the waste chance and the supply bonus in these
// tests; hero b is created without traits and shows what reaches the party. Both uids are 0 until
// run() is called. run() also empties the dungeon's effects, so a test sees only those it adds
// itself.
struct Supplies : BattleFixture {
  int64_t a = 0, b = 0;
  RuntimeState& run() {
    a = get_int(warrior({78, 86}), "uid");
    b = get_int(warrior(), "uid");
    RuntimeState& s = start();
    s.dungeon["effects"] = Value::array();
    return s;
  }
  // Reads the uses left from column 1 of the item in slot 7. That slot becomes null when the last
  // use goes, so this gives a count only while an item remains.
  double uses() { return as_real(get(get(get(Gear::slots(m(), a), 7), "raw"), 1)); }
  // Runs begin and use_supply back to back, with no pose time in between. The id passed on is the
  // one begin has just stored, so it matches the carried item; false can come from either half.
  bool use() {
    Value& u = unit(a);
    if (!BattleSupplies::begin(m(), u)) return false;
    return BattleSupplies::use_supply(m(), u, member(a), get_int(u, "pending_supply"));
  }
};

TEST(BattleSupplies, BeginNeedsAUsableSupplyAndASwapDuringThePoseConsumesNothing) {
  Supplies t;
  RuntimeState& s = t.run();
  Value& u = t.unit(t.a);
  EXPECT_FALSE(BattleSupplies::begin(s, u));
  EXPECT_EQ(get_text(u, "phase"), "think");
  // A flask with 0 uses is refused at begin, before any pose starts.
  t.carry(t.a, 6, 0);
  EXPECT_FALSE(BattleSupplies::begin(s, u));
  const int64_t first = get_int(t.carry(t.a, 6, 3), "iid");
  ASSERT_TRUE(BattleSupplies::begin(s, u));
  EXPECT_EQ(get_text(u, "phase"), "supply");
  EXPECT_EQ(get_text(u, "clip"), "win");
  EXPECT_EQ(get_real(u, "timer"), BattleSupplies::POSE);
  EXPECT_EQ(get_int(u, "pending_supply"), first);
  EXPECT_TRUE(t.saveable());
  t.carry(t.a, 6, 3);  // swapped for another flask mid-pose
  // The id stored at begin no longer matches the item in the slot, so the use fails: the new flask
  // keeps its 3 uses and the counter stays at 0.
  EXPECT_FALSE(BattleSupplies::use_supply(s, u, t.member(t.a), first));
  EXPECT_EQ(t.uses(), 3);
  EXPECT_EQ(s.data_int(data_row::SUPPLIES_USED), 0);
}

TEST(BattleSupplies, WasteTakesASecondUseButNeverBelowZeroAndCountsOnce) {
  Supplies t;
  // The waste roll is drawn from 1 to 10000, so a worth of 10000 makes it certain.
  t.trait_worth(78, 10000);
  RuntimeState& s = t.run();
  t.unit(t.a)["hp"] = 100.0;
  // With 1 use left, the use and the waste together would reach -1; the flask is emptied instead,
  // and the counter rises by 1, not 2.
  t.carry(t.a, 6, 1);
  ASSERT_TRUE(t.use());
  EXPECT_TRUE(get(Gear::slots(s, t.a), 7).is_null());  // emptied
  EXPECT_EQ(s.data_int(data_row::SUPPLIES_USED), 1);
  const std::string line = get_text(get_array(s.dungeon, "log").back(), "text");
  EXPECT_NE(line.find("，挥霍多消耗1次"), std::string::npos) << line;
  EXPECT_GT(get_real(t.unit(t.a), "hp"), 100);
  EXPECT_TRUE(t.saveable());
}

TEST(BattleSupplies, PartyHealEndsEveryTimedEffectItReaches) {
  Supplies t;
  RuntimeState& s = t.run();
  const Value buff = {{"kind", 9}, {"amount", 0.2}, {"remaining", 9.0}, {"clock", 0.0}};
  // Both heroes start with a running buff, so its absence afterwards shows that the heal reached
  // them, the user included.
  t.unit(t.a)["supply"] = buff;
  t.unit(t.b)["supply"] = buff;
  t.unit(t.b)["hp"] = 10.0;
  t.carry(t.a, 8, 2);  // kind 3: flat heal of the party
  ASSERT_TRUE(t.use());
  EXPECT_FALSE(has(t.unit(t.a), "supply"));
  EXPECT_FALSE(has(t.unit(t.b), "supply"));
  EXPECT_EQ(get_real(t.unit(t.b), "hp"), 10 + s.number(ITEMS, 8, 27));
  EXPECT_EQ(t.uses(), 1);
}

TEST(BattleSupplies, AHealOverTimeOfZeroSecondsStillHealsOnceASecondLater) {
  Supplies t;
  set_cell(t.tables, ITEMS, 164, 28, 0);  // kind 5, flat per second
  RuntimeState& s = t.run();
  Value& u = t.unit(t.a);
  u["hp"] = 100.0;
  t.carry(t.a, 164, 2);
  ASSERT_TRUE(t.use());
  ASSERT_TRUE(has(u, "supply"));
  int ticks = 0;
  // At 50 steps a second, 49 steps fall just short of the first heal; the 50th heals once and also
  // removes the effect.
  for (int i = 0; i < 49; ++i) ticks += BattleSupplies::supply_step(s) ? 1 : 0;
  EXPECT_EQ(ticks, 0);
  EXPECT_EQ(get_real(u, "hp"), 100);
  EXPECT_TRUE(BattleSupplies::supply_step(s));
  const double boost = 1 + s.number("2_角色特性配置表_Table", 86, 7);  // the hero's supply trait
  EXPECT_NEAR(get_real(u, "hp"), 100 + s.number(ITEMS, 164, 27) * boost, 1e-9);
  EXPECT_FALSE(has(u, "supply"));
}

TEST(BattleSupplies, TimedBuffCountsWhileItRunsScaledOnceAtTheStart) {
  Supplies t;
  t.trait_worth(86, 0.5);
  t.rune_worth(22, 23, 0.25);
  RuntimeState& s = t.run();
  t.carry(t.a, 166, 2);  // kind 7: own damage
  ASSERT_TRUE(t.use());
  const Value& u = t.unit(t.a);
  // Trait and rune shares are added before multiplying: 1 + 0.5 + 0.25 = 1.75 times the table
  // value, not 1.5 * 1.25 = 1.875.
  const double amount = s.number(ITEMS, 166, 27) * (1 + 0.5 + 0.25);
  EXPECT_NEAR(BattleSupplies::supply_bonus(u, 7), amount, 1e-12);
  EXPECT_EQ(BattleSupplies::supply_bonus(u, 8), 0);
  const double duration = s.number(ITEMS, 166, 28);
  // Stops one step before the end, where the buff must still count in full; the next step drops it
  // to 0.
  for (int i = 0; i < 50 * static_cast<int>(duration) - 1; ++i) BattleSupplies::supply_step(s);
  EXPECT_NEAR(BattleSupplies::supply_bonus(u, 7), amount, 1e-12);
  BattleSupplies::supply_step(s);
  EXPECT_EQ(BattleSupplies::supply_bonus(u, 7), 0);
}

TEST(BattleSupplies, FloorsThatBlockHealingLeaveTheTraitAndRuneParts) {
  Supplies t;
  set_cell(t.tables, "4_副本特效配置表_Table", 17, 5, 1.5);
  t.trait_worth(86, 0.5);
  RuntimeState& s = t.run();
  s.dungeon["effects"] = Value::array({{{"id", 17}, {"level", 1}}});
  t.unit(t.a)["hp"] = 100.0;
  t.carry(t.a, 6, 2);  // kind 1, flat
  ASSERT_TRUE(t.use());
  // The balance layer may cap the affix; at 1 or more only the trait part is left.
  const double blocked = std::min(1.0, Dungeon::effect(s, 17));
  EXPECT_GT(blocked, 0);
  // The block is subtracted from the base share alone. If it were 0.4, the factor would be 1 - 0.4
  // + 0.5 = 1.1.
  EXPECT_NEAR(get_real(t.unit(t.a), "hp"), 100 + s.number(ITEMS, 6, 27) * (1 - blocked + 0.5), 1e-9);
}

TEST(BattleSupplies, OnlyTheWasteChanceDrawsAndItAlwaysDoes) {
  Supplies t;
  RuntimeState& s = t.run();
  t.carry(t.a, 167, 3);  // kind 8: a party buff, no heal roll anywhere
  std::vector<RngDraw> log;
  s.rng.record_draws(&log);
  ASSERT_TRUE(BattleSupplies::begin(s, t.unit(t.a)));
  EXPECT_TRUE(log.empty());
  ASSERT_TRUE(BattleSupplies::use_supply(s, t.unit(t.a), t.member(t.a), 0));
  // One integer draw and no other: an extra or missing draw would shift the results of everything
  // drawn later from the same generator.
  EXPECT_EQ(log, (std::vector<RngDraw>{{'i', 1, 10000}}));
  log.clear();
  for (int i = 0; i < 100; ++i) BattleSupplies::supply_step(s);
  EXPECT_TRUE(log.empty());
  // The generator was given a pointer to the local log, so it is detached before that vector goes
  // away.
  s.rng.record_draws(nullptr);
  EXPECT_TRUE(has(t.unit(t.b), "supply"));  // the party got it too
  EXPECT_TRUE(t.saveable());
  // The pose's sound and the use's are in the audio set.
  const std::set<int64_t> played(AudioContractCheck::PLAYED_EVENTS.begin(), AudioContractCheck::PLAYED_EVENTS.end());
  std::vector<int64_t> sounds;
  for (const Value& c : s.pending_presentations)
    if (get_text(c, "kind") == "sound_id") sounds.push_back(get_int(c, "id"));
  EXPECT_EQ(sounds, (std::vector<int64_t>{2, 3}));
  for (int64_t id : sounds) EXPECT_TRUE(played.count(id)) << id;
}

TEST(BattleSupplies, NothingOnceTheRunIsOverAndTheEndReturnsAPoseToThinking) {
  Supplies t;
  RuntimeState& s = t.run();
  t.carry(t.a, 6, 2);
  Value& u = t.unit(t.a);
  ASSERT_TRUE(BattleSupplies::begin(s, u));
  // Ending a pose this way spends nothing: the flask still has its 2 uses at the end of the test.
  BattleSupplies::clear(s);
  EXPECT_EQ(get_text(u, "phase"), "think");
  EXPECT_FALSE(has(u, "pending_supply"));
  ASSERT_TRUE(Dungeon::retreat(s));
  EXPECT_FALSE(BattleSupplies::use_supply(s, t.unit(t.a), t.member(t.a), 0));
  EXPECT_EQ(t.uses(), 2);
}

}  // namespace
}  // namespace tovel::test
