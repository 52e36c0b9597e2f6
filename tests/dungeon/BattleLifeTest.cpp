#include <gtest/gtest.h>

#include <vector>

#include "dungeon/BattleEssence.hpp"
#include "dungeon/BattleFixture.hpp"
#include "dungeon/BattleLife.hpp"

namespace tovel::test {
namespace {

struct Life : BattleFixture {
  int64_t a = 0, b = 0;
  Life() {
    rune_worth(13, 14, 0.1);  // damage buff
    rune_worth(14, 15, 0.05);
    rune_worth(25, 26, 0.2);  // reduction
    rune_worth(23, 24, 30);   // flat heal of survivors
    rune_worth(15, 16, 0.1);  // rune blow to enemies
  }
  RuntimeState& run() {
    a = get_int(warrior(), "uid");
    b = get_int(warrior(), "uid");
    RuntimeState& s = start();
    s.dungeon["effects"] = Value::array();
    return s;
  }
  void fall(int64_t uid) {
    unit(uid)["hp"] = 0;
    unit(uid)["phase"] = "dead";
    BattleLife::died(m(), unit(uid));
  }
  // Moves the generator to a state whose next 1..10000 draw passes `chance`.
  void next_passes(double chance) {
    for (;;) {
      Rng probe;
      probe.set_state(m().rng.state());
      if (static_cast<double>(probe.randi_range(1, 10000)) <= chance) return;
      m().rng.next_u32();
    }
  }
};

TEST(BattleLife, AFallBuffsTheRunHealsAndStressesSurvivorsAndStrikesTheEnemy) {
  Life t;
  RuntimeState& s = t.run();
  Value& ub = t.unit(t.b);
  ub["hp"] = 10.0;
  s.dungeon["monster"]["hp"] = 1000.0;
  s.dungeon["monster"]["max_hp"] = 1000.0;
  std::vector<RngDraw> log;
  s.rng.record_draws(&log);
  t.fall(t.a);
  s.rng.record_draws(nullptr);
  // No immortal trait: no revive draw; per survivor the full-heal and courage chances.
  EXPECT_EQ(log, (std::vector<RngDraw>{{'i', 1, 10000}, {'i', 1, 10000}}));
  EXPECT_NEAR(BattleLife::bonus(s, "damage"), 0.1, 1e-12);
  EXPECT_NEAR(BattleLife::bonus(s, "critical"), 0.05, 1e-12);
  EXPECT_NEAR(BattleLife::bonus(s, "reduction"), 0.2, 1e-12);
  EXPECT_EQ(get_real(ub, "hp"), 40);
  EXPECT_EQ(get_real(ub, "pressure"), 20);
  EXPECT_EQ(get_real(t.unit(t.a), "pressure"), 0);  // the fallen is not a survivor
  EXPECT_EQ(get_real(t.unit(t.a), "death_age"), 0);
  // Under the rune revision the blow is a tenth of the hit points, within
  // a budget of the maximum for the whole run.
  EXPECT_NEAR(get_real(s.dungeon["monster"], "hp"), 900, 1e-9);
  EXPECT_TRUE(t.saveable());
  // The buffs stop at the tuning's caps.
  for (int i = 0; i < 10; ++i) BattleLife::died(s, t.unit(t.a));
  EXPECT_NEAR(BattleLife::bonus(s, "reduction"), get_real(t.tuning, "death_reduction_buff_cap"), 1e-12);
  EXPECT_GE(get_real(s.dungeon["monster"], "hp"), 1000 * (1 - get_real(t.tuning, "death_max_hp_budget")) - 1e-9);
}

TEST(BattleLife, ImmortalReviveAndAComradeFallingMeanwhile) {
  Life t;
  RuntimeState& s = t.run();
  t.snap(t.a, 73, 0.5);
  t.next_passes(BattleLife::REVIVE_CHANCE);
  std::vector<RngDraw> log;
  s.rng.record_draws(&log);
  t.fall(t.a);
  Value& ua = t.unit(t.a);
  EXPECT_EQ(log.size(), 5u);  // the revive draw, then two per survivor (itself included)
  EXPECT_EQ(get_text(ua, "phase"), "revive");
  EXPECT_EQ(get_real(ua, "hp"), 1 + 30);  // it counts as a survivor of its own fall
  EXPECT_EQ(get_real(ua, "timer"), BattleLife::REVIVE_TIME);
  EXPECT_EQ(BattleLife::bonus(s, "damage"), 0);  // no death, no buff
  EXPECT_EQ(get_text(get_array(s.dungeon, "log").back(), "kind"), "reviving");
  // A comrade falling while it revives heals and stresses it too.
  t.fall(t.b);
  s.rng.record_draws(nullptr);
  EXPECT_EQ(get_real(ua, "hp"), 61);
  EXPECT_EQ(get_real(ua, "pressure"), 40);
  EXPECT_TRUE(t.saveable());

  // Smoke at 0.18 s, the light at 1 s, ten sparkles by 2.8 s.
  int spawns = 0;
  for (int i = 0; i < 140; ++i) spawns += BattleLife::step(s, 0.02) ? 1 : 0;
  EXPECT_TRUE(get_bool(ua, "death_smoke"));
  EXPECT_TRUE(get_bool(ua, "revive_light"));
  EXPECT_EQ(get_int(ua, "revive_dot_count"), 10);
  EXPECT_EQ(spawns, 1 + 10);  // the light comes with the first sparkle

  s.dungeon["finish_due"] = 3.0;
  BattleLife::revive(s, t.unit(t.a));
  const Value& revived = t.unit(t.a);
  EXPECT_EQ(get_text(revived, "phase"), "think");
  EXPECT_EQ(get_real(revived, "hp"), 0.5 * get_real(revived, "max_hp"));
  EXPECT_FALSE(has(revived, "revive_ratio"));
  EXPECT_FALSE(has(s.dungeon, "finish_due"));
  EXPECT_EQ(get_text(get_array(s.dungeon, "log").back(), "kind"), "revived");
  EXPECT_TRUE(t.saveable());
}

TEST(BattleLife, TheRunsEndPutsAReviveDownAndClearsTheDeathState) {
  Life t;
  RuntimeState& s = t.run();
  t.snap(t.a, 73, 0.5);
  t.next_passes(BattleLife::REVIVE_CHANCE);
  t.fall(t.a);
  ASSERT_EQ(get_text(t.unit(t.a), "phase"), "revive");
  BattleEssence::died(s, t.unit(t.a));
  ASSERT_TRUE(Dungeon::retreat(s));
  const Value& ua = t.unit(t.a);
  EXPECT_EQ(get_text(ua, "phase"), "dead");
  EXPECT_EQ(get_real(ua, "hp"), 0);
  for (const char* k : {"revive_ratio", "death_age", "death_smoke", "essence_due", "supply"}) EXPECT_FALSE(has(ua, k)) << k;
  EXPECT_FALSE(has(s.dungeon, "life"));
  EXPECT_TRUE(t.saveable());
}

}  // namespace
}  // namespace tovel::test
