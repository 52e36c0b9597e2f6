/*
 * Drives a running tower run step by step to check the floor hazards and the timed floor effects.
 * A test picks the affixes, writes hero and hazard fields straight into the run's state, steps the
 * hazards, the generators or the periodic clocks, and reads phases, hit points and timers back
 * from that state. Random results are pinned by forcing a chance, recording the draws or copying
 * the generator.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "dungeon/BattleClock.hpp"
#include "dungeon/FloorEffects.hpp"
#include "dungeon/HazardFixture.hpp"
#include "heroes/BalanceCurves.hpp"

namespace tovel::test {
namespace {

namespace DH = DungeonHazards;

// Puts a hero's body where a trap at (x, 710) reaches it.
void stand_at(Value& unit, double x) {
  unit["x"] = x;
  unit["y"] = Dungeon::GROUND_Y;
}

// The touch itself turns the rise into a fall, so sixty steps, 1.2 s in all, give one hit although
// the hero never moves. The second hero stands 700 px off and must not appear among the contacts.
TEST(FloorHazards, ARaisedSpikeHitsOnceAndRetracts) {
  HazardRun t;
  RuntimeState& s = t.run({{24, 1}});
  stand_at(t.unit(0), 500);
  stand_at(t.unit(1), 1200);
  const int64_t spike = t.place(24, DH::SPIKE, 500, 710);
  t.hazard(spike)["phase"] = "rise";  // still rising when it touches
  t.hazard(spike)["from_y"] = 700.0;
  t.hazard(spike)["to_y"] = 710.0;
  t.hazard(spike)["duration"] = 0.5;
  int hits = 0;
  for (int i = 0; i < 60; ++i) {
    DH::StepResult r = DH::step(s, 0.02);
    for (const DH::Contact& c : r.hits) {
      ++hits;
      EXPECT_EQ(c.id, 24);
      EXPECT_EQ(c.uid, get_int(t.unit(0), "uid"));
    }
    if (i == 0) {
      EXPECT_EQ(get_text(t.hazard(spike), "phase"), "fall");
    }
  }
  EXPECT_EQ(hits, 1);
  EXPECT_EQ(get_text(t.hazard(spike), "phase"), "down");
  EXPECT_EQ(get_real(t.hazard(spike), "y"), 650.0);
  EXPECT_TRUE(get_bool(t.hazard(spike), "hit"));
}

// A spike as placed (and as a saved run holds it), raised with nothing of
// its move yet: the touch that drops it must still be remembered.
TEST(FloorHazards, ASpikeRaisedAsPlacedRemembersItsFirstTouch) {
  HazardRun t;
  RuntimeState& s = t.run({{24, 1}});
  stand_at(t.unit(0), 500);
  stand_at(t.unit(1), 1200);
  const int64_t spike = t.place(24, DH::SPIKE, 500, 710);
  t.hazard(spike)["phase"] = "up";
  t.hazard(spike)["timer"] = 5.0;  // up and waiting: only the touch drops it
  int hits = 0;
  for (int i = 0; i < 30; ++i) {
    hits += static_cast<int>(DH::step(s, 0.02).hits.size());
    if (i == 0) {
      EXPECT_EQ(get_text(t.hazard(spike), "phase"), "fall");
      const std::string first = get_object(s.dungeon, "units").begin().key();
      EXPECT_TRUE(get_bool(get(t.hazard(spike), "contacts"), first));
    }
  }
  EXPECT_EQ(hits, 1);
}

// A miss uses up the stone's one contact with a hero, as a hit would. Were it forgotten, the
// overlapping steps would each roll again and leave several MISS numbers instead of one.
TEST(FloorHazards, ADodgeStillCountsAsTheContact) {
  HazardRun t;
  // Affix 32 lowers the dodge; a large negative value makes every contact a dodge.
  set_cell(t.tables, Dungeon::AFFIXES, 32, 5, -20000);
  t.build();
  RuntimeState& s = t.run({{25, 1}, {32, 1}});
  stand_at(t.unit(0), 600);
  const double hp = get_real(t.unit(0), "hp");
  const int64_t stone = t.place(25, DH::STONE, 600, 880);
  t.hazard(stone)["start_x"] = 600.0;
  t.hazard(stone)["facing"] = 1;
  s.dungeon["numbers"] = Value::array();
  for (int i = 0; i < 10; ++i) Dungeon::hazards_step(s);  // 60 px on: still inside the stone
  int misses = 0;
  for (const Value& n : get_array(s.dungeon, "numbers")) misses += get_text(n, "text") == "MISS";
  EXPECT_EQ(misses, 1);
  EXPECT_EQ(get_real(t.unit(0), "hp"), hp);
}

// Rocks fall once per truce-free stretch of a window: timers 1, 0, 1, 0 release them at the second
// and fourth steps, while 0, 0, 0 releases them at the first only. A truce postpones a batch but
// does not extend the window.
TEST(FloorHazards, RockWindowsWaitForTheTruce) {
  struct Case {
    const char* what;
    std::vector<double> truce;  // the truce timer at each step of the window
    int batches;
  } cases[] = {
      {"no truce: the rocks fall at once", {0, 0, 0}, 1},
      {"a truce at the opening: they fall when it ends", {1, 1, 0, 0}, 1},
      {"two truces inside the window: two batches", {1, 0, 1, 0}, 2},
      {"the window closes under the truce: none", {1, 1, 1, 1, 1}, 0},
  };
  for (const Case& c : cases) {
    HazardRun t;
    RuntimeState& s = t.run({{27, 1}});
    ModelHost host(s);
    Value schedule = {{"started", true}, {"clock", 0.0},     {"pending", 0},          {"burst_clock", 0.0},
                      {"pool", Value::array()}, {"for_remaining", 0.05}, {"window_roll", 1}, {"window_eligible", false}};
    // A case whose text contains "none" keeps the 0.05 s window, over within three 0.02 s steps
    // while its truce lasts five. Rewording a case can therefore change its setup.
    if (std::string(c.what).find("none") == std::string::npos) schedule["for_remaining"] = 4.0;
    int batches = 0;
    for (double truce : c.truce) {
      t.truce(truce);
      // A batch may hold several rocks, so growth of the list counts once per step, whatever its
      // size.
      const size_t before = get_array(s.dungeon, "hazards").size();
      DH::generators(host, 27, schedule, 0.02);
      if (get_array(s.dungeon, "hazards").size() > before) ++batches;
    }
    EXPECT_EQ(batches, c.batches) << c.what;
    for (const Value& h : get_array(s.dungeon, "hazards")) {
      EXPECT_EQ(get_text(h, "phase"), "wait");
      EXPECT_EQ(get_real(h, "y"), 1305.0);
    }
  }
}

// An unarmed battle holds the clock of an affix that is present, but the clock of an absent affix
// goes to zero even then. The last step shows the same reset in an armed battle once the affix
// list is emptied.
TEST(FloorEffects, PeriodicClocksHoldUnarmedAndResetWithoutTheAffix) {
  HazardRun t;
  RuntimeState& s = t.run({{10, 1}});
  s.dungeon["armed"] = false;
  s.dungeon["periodic"] = {{"erosion", 4.0}, {"hypnosis", 3.0}};
  for (int i = 0; i < 10; ++i) Dungeon::periodic_step(s);
  EXPECT_EQ(get_real(get_object(s.dungeon, "periodic"), "erosion"), 4.0);
  EXPECT_EQ(get_real(get_object(s.dungeon, "periodic"), "hypnosis"), 0.0);  // no affix 12
  BattleClock::arm(s);
  // Just short of firing, so one step sets it off; the clock then restarts at exactly zero and
  // carries no remainder.
  s.dungeon["periodic"]["erosion"] = 9.99;
  const double hp = get_real(t.unit(0), "hp");
  EXPECT_TRUE(Dungeon::periodic_step(s));
  EXPECT_EQ(get_real(get_object(s.dungeon, "periodic"), "erosion"), 0.0);
  EXPECT_LT(get_real(t.unit(0), "hp"), hp);
  s.dungeon["effects"] = Value::array();
  s.dungeon["periodic"]["erosion"] = 5.0;
  Dungeon::periodic_step(s);
  EXPECT_EQ(get_real(get_object(s.dungeon, "periodic"), "erosion"), 0.0);
}

// The fleeing hero is skipped before a chance is drawn, so three heroes must give two chance rolls
// per trial. An extra draw would shift the later random results of the run.
TEST(FloorEffects, HypnosisSleepsWholeSecondsAndDrawsOnlyForEligibleHeroes) {
  HazardRun t;
  set_cell(t.tables, Dungeon::AFFIXES, 12, 5, 20000);  // always succeeds
  t.build();
  RuntimeState& s = t.run({{12, 1}}, 3);
  BattleClock::arm(s);
  const size_t units = get_object(s.dungeon, "units").size();
  ASSERT_GE(units, 3u);
  const size_t away = units - 1;
  for (int trial = 0; trial < 12; ++trial) {
    for (auto& [key, u] : s.dungeon["units"].items()) u["phase"] = "think";
    t.unit(away)["phase"] = "flee";
    s.dungeon["periodic"]["hypnosis"] = 19.99;
    std::vector<RngDraw> draws;
    s.rng.record_draws(&draws);
    Dungeon::periodic_step(s);
    // Recording stops before the vector goes out of scope, since the generator was given its
    // address.
    s.rng.record_draws(nullptr);
    int chances = 0;
    for (const RngDraw& d : draws) chances += d.lo == 1 && d.hi == 10000;
    std::string seen;
    for (const RngDraw& d : draws) seen += std::to_string(d.lo) + ".." + std::to_string(d.hi) + " ";
    EXPECT_EQ(chances, static_cast<int>(units) - 1) << seen;  // the fleeing hero is not drawn for
    for (size_t i = 0; i < away; ++i) {
      const Value& timer = get(t.unit(i), "timer");
      EXPECT_EQ(get_text(t.unit(i), "phase"), "sleep");
      EXPECT_TRUE(is_whole(timer));
      EXPECT_GE(as_int(timer), 5);
      EXPECT_LE(as_int(timer), 15);
    }
    EXPECT_EQ(get_text(t.unit(away), "phase"), "flee");
  }
}

// A contact that takes hold clears the other state's end time. Burning lasts 15 s from elapsed, so
// at 10 it ends at 25.
TEST(FloorEffects, BurnAndFreezeCancelEachOther) {
  HazardRun t;
  RuntimeState& s = t.run({{19, 1}, {20, 1}});
  Value& u = t.unit(0);
  s.dungeon["elapsed"] = 10.0;
  Dungeon::hazard_contact(s, u, 20);
  EXPECT_EQ(get_real(u, "burn_until"), 25.0);
  EXPECT_EQ(get_real(u, "freeze_until"), 0.0);
  // Freezing takes hold by chance, so contacts repeat until it does, at most 64 times; the
  // assertion below stops the test if none did.
  for (int i = 0; i < 64 && !(get_real(u, "freeze_until") > 0); ++i) Dungeon::hazard_contact(s, u, 19);
  ASSERT_GT(get_real(u, "freeze_until"), 10.0);
  EXPECT_EQ(get_real(u, "burn_until"), 0.0);
  Dungeon::hazard_contact(s, u, 20);
  EXPECT_EQ(get_real(u, "freeze_until"), 0.0);
  EXPECT_EQ(get_real(u, "burn_until"), 25.0);
  // A burning hero takes a tick every 3 s.
  BattleClock::arm(s);
  const double hp = get_real(u, "hp");
  for (int i = 0; i < 150; ++i) Dungeon::periodic_step(s);
  EXPECT_LT(get_real(t.unit(0), "hp"), hp);
}

// Expected damage is rebuilt from its parts: a random factor from 0.90 to 1.10, times the level
// curve and a table value for affix 24, or times the affix's own effect for 25. At level 100 the
// curve gives 50 + 10 − 0.00008 = 59.99992.
TEST(FloorEffects, HazardBaseFollowsTheCurveOrTheTrapValue) {
  HazardRun t;
  RuntimeState& s = t.run({{24, 3}, {25, 3}});
  for (double level : {1.0, 100.0, 5000.0}) {
    s.dungeon["monster"]["level"] = level;
    s.dungeon["monsters"] = Value::array();
    for (int64_t affix : {24, 25}) {
      // The factor is drawn from a copy, so the run's own generator stays put and hazard_base
      // draws the same number.
      Rng copy = s.rng;
      const double k = static_cast<double>(copy.randi_range(90, 110)) / 100.0;
      const double curve = -8e-9 * level * level + 0.5 * level + 10;
      const double raw = affix == 25 ? k * Dungeon::effect(s, 25) : k * curve * s.number(Dungeon::AFFIXES, 24, 5);
      EXPECT_DOUBLE_EQ(Dungeon::hazard_base(s, affix), BalanceACandidate::hazard_damage(s, raw)) << level << " " << affix;
    }
  }
  // With an enemy list, the mean level of the living enemies.
  s.dungeon["monsters"] = Value::array({Value{{"level", 10}, {"hp", 5}}, Value{{"level", 30}, {"hp", 5}},
                                        Value{{"level", 1000}, {"hp", 0}}});
  Rng copy = s.rng;
  const double k = static_cast<double>(copy.randi_range(90, 110)) / 100.0;
  const double expected = k * (-8e-9 * 400 + 0.5 * 20 + 10) * s.number(Dungeon::AFFIXES, 24, 5);
  EXPECT_DOUBLE_EQ(Dungeon::hazard_base(s, 24), BalanceACandidate::hazard_damage(s, expected));
}

}  // namespace
}  // namespace tovel::test
