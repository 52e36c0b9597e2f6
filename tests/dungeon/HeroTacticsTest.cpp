/*
 * Checks how a hero in battle picks an enemy, a place to stand, an action and a skill. The first
 * tests pass plain values to helper functions. The later ones start a battle through the Tactics
 * fixture, edit stored unit fields and ask again, so an expectation can depend on the edits above
 * it in the same test. Random rolls run up to 10000 and are passed in, which makes the results
 * exact.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "dungeon/BattleFixture.hpp"
#include "dungeon/HeroBattleAI.hpp"
#include "dungeon/HeroTactics.hpp"
#include "heroes/Gear.hpp"

namespace tovel::test {
namespace {

Value enemy(int64_t uid, double x, double hp = 100, double max_hp = 100) {
  return {{"uid", uid}, {"x", x}, {"hp", hp}, {"max_hp", max_hp}};
}

// The result is one of the pointers passed in, or null for an empty list, so the checks compare
// addresses and not contents.
TEST(HeroBattleAI, TargetPrefersTheCheapestTheEarlierOnTiesAndKeepsTheCurrentOne) {
  const Value unit = {{"uid", 1}, {"x", 500.0}};
  EXPECT_EQ(hero_ai::target({}, unit, 100), nullptr);
  const Value a = enemy(1, 700), b = enemy(2, 300);
  EXPECT_EQ(hero_ai::target({&a, &b}, unit, 100), &a);  // equal distance: the earlier
  // The current enemy keeps its place against a rival up to 24 cost units better.
  const Value near = enemy(3, 620), far = enemy(4, 642);  // cost 20*1.06 vs 42*1.06+... : 22.6 apart
  Value current = unit;
  current["enemy_uid"] = 4;
  // Without a current enemy the hero takes the nearer one; with enemy_uid 4 it stays with the one
  // 22 px further off, so small differences in distance do not make it switch.
  EXPECT_EQ(hero_ai::target({&near, &far}, unit, 100), &near);
  EXPECT_EQ(hero_ai::target({&near, &far}, current, 100), &far);
  // Two comrades already on an enemy at full health add 12.
  const Value m1 = {{"uid", 2}, {"hp", 10}, {"phase", "attack"}, {"enemy_uid", 3}};
  const Value m2 = {{"uid", 5}, {"hp", 10}, {"phase", "move"}, {"enemy_uid", 3}};
  // The enemies stand 100 and 111 px away. One comrade on the nearer is not enough to change the
  // choice; with the second the extra 12 outweighs the gap. A comrade still moving towards the
  // enemy counts as well.
  const Value lone = enemy(3, 600), other = enemy(4, 611);
  EXPECT_EQ(hero_ai::target({&lone, &other}, unit, 100, {&m1}), &lone);
  EXPECT_EQ(hero_ai::target({&lone, &other}, unit, 100, {&m1, &m2}), &other);
}

TEST(HeroBattleAI, LanesApproachHeartRiskAndRecovery) {
  for (int64_t uid : {1, 2, 7, 40}) {
    EXPECT_EQ(hero_ai::formation_lane(uid, 1), 0.94);
    EXPECT_EQ(hero_ai::formation_lane(uid, 2), 0.94);
  }
  // This is about 0.892: with three heroes the lane no longer has to be the 0.94 that one or two
  // heroes get whatever their uid.
  EXPECT_DOUBLE_EQ(hero_ai::formation_lane(1, 3), 0.65 + 0.29 * 5.0 / 6.0);
  EXPECT_EQ(hero_ai::approach_x(640, 640, 80), 640);
  EXPECT_EQ(hero_ai::approach_x(50, 60, 80), 100);  // clamped to the left edge
  // A chance of 300 comes back unchanged for a span of 4, grows for 8 and is 0 for none. A chance
  // of 10000 stays whole even for a very short span, and a negative one counts as 0.
  EXPECT_EQ(hero_ai::heart_risk(10000, 0.02), 10000);
  EXPECT_NEAR(hero_ai::heart_risk(300, 4.0), 300, 1e-9);
  EXPECT_EQ(hero_ai::heart_risk(300, 0), 0);
  EXPECT_EQ(hero_ai::heart_risk(-5, 4), 0);
  EXPECT_GT(hero_ai::heart_risk(300, 8.0), 300);
  // A recovery of 10 is cut to 2.1 and one of 0.1 is raised to 0.55, so neither extreme passes
  // through.
  EXPECT_EQ(hero_ai::recovery_period(10, "attack"), 2.1);
  EXPECT_EQ(hero_ai::recovery_period(0.1, "skill"), 0.55);
  EXPECT_EQ(hero_ai::recovery_period(2, "skill"), 1.7);
}

// Danger begins at radius + 8, and the exit lies 20 beyond the radius on the enemy's side: 500 +
// 30 + 20 = 550. A spike without a radius counts as 25, giving 500 − 25 − 20 = 455. A radius of
// 400 is held to 55, giving 700 + 55 + 20 = 775. In the edge case 110 − 30 − 20 = 60 clamps to
// 100, only 10 from the trap.
TEST(HeroBattleAI, EvadeFromRisingAndFallingHazards) {
  struct Case {
    const char* name;
    Value hazard;
    double unit_x;
    double enemy_x;
    bool evades;
    double to;
  };
  const Case cases[] = {
      {"trap exactly radius + 8 away", {{"id", 26}, {"phase", "fall"}, {"x", 500.0}, {"radius", 30.0}}, 538, 900,
       true, 550},
      {"just beyond", {{"id", 26}, {"phase", "fall"}, {"x", 500.0}, {"radius", 30.0}}, 538.5, 900, false, 0},
      {"spike not rising", {{"id", 24}, {"phase", "fall"}, {"x", 500.0}, {"radius", 30.0}}, 500, 900, false, 0},
      {"spike rising, enemy left", {{"id", 24}, {"phase", "rise"}, {"x", 500.0}}, 500, 100, true, 455},
      {"radius held to 55", {{"id", 27}, {"phase", "fall"}, {"x", 700.0}, {"radius", 400.0}}, 700, 1300, true, 775},
      // Near the edge the left exit clamps to 100, inside the radius: none,
      // although the right exit would be clear.
      {"edge blocks the exit", {{"id", 26}, {"phase", "fall"}, {"x", 110.0}, {"radius", 30.0}}, 100, 100, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto x = hero_ai::evade_x(Value::array({c.hazard}), {{"x", c.unit_x}}, c.enemy_x);
    ASSERT_EQ(x.has_value(), c.evades);
    if (c.evades) {
      EXPECT_DOUBLE_EQ(*x, c.to);
    }
  }
  EXPECT_FALSE(hero_ai::evade_x(Value::array(), {{"x", 100.0}}, 0).has_value());
}

struct Tactics : BattleFixture {
  // Writes the weights for attack, supply, skill and rest, in that order, into fixed places of the
  // member's raw record; a changed layout of raw must be followed here.
  void weights(int64_t uid, int64_t a, int64_t s, int64_t k, int64_t r) {
    Value& raw = member(uid)["raw"];
    raw[39] = a;
    raw[40] = s;
    raw[41] = k;
    raw[42] = r;
  }
};

// The roll is compared with running sums of the weights: with 5000 each for attack and rest, a
// roll of 5000 still attacks and 5001 rests. A chosen supply or skill that cannot be used turns
// into an attack. When all weights are 0, stamina decides: 100 against 2000 rests, 1900 holds.
TEST(HeroBattleTactics, DeliberateActionFromWeights) {
  Tactics t;
  const int64_t uid = get_int(t.warrior(), "uid");
  RuntimeState& s = t.start();
  Value& u = t.unit(uid);
  struct Case {
    std::array<int64_t, 4> w;
    double stamina;
    bool skill;
    int64_t roll;
    int64_t action;
  };
  const Case cases[] = {
      {{0, 0, 0, 0}, 100, true, 1, HeroBattleTactics::REST},   // nothing reached: rest
      {{0, 0, 0, 0}, 1900, true, 1, HeroBattleTactics::HOLD},  // rested enough: hold
      {{5000, 0, 0, 5000}, 100, true, 5000, HeroBattleTactics::ATTACK},
      {{5000, 0, 0, 5000}, 100, true, 5001, HeroBattleTactics::REST},
      {{0, 10000, 0, 0}, 100, true, 7, HeroBattleTactics::ATTACK},  // no supply carried
      {{0, 0, 10000, 0}, 100, false, 7, HeroBattleTactics::ATTACK},
      {{0, 0, 10000, 0}, 100, true, 7, HeroBattleTactics::SKILL},
  };
  for (const Case& c : cases) {
    t.weights(uid, c.w[0], c.w[1], c.w[2], c.w[3]);
    u["stamina"] = c.stamina;
    EXPECT_EQ(HeroBattleTactics::deliberate_action(s, u, t.member(uid), 2000, c.skill, c.roll), c.action)
        << c.w[0] << "," << c.w[1] << "," << c.w[2] << "," << c.w[3] << " roll " << c.roll;
  }
}

TEST(HeroBattleTactics, SupplyUsefulness) {
  Tactics t;
  const int64_t a = get_int(t.warrior(), "uid");
  const int64_t b = get_int(t.warrior(), "uid");
  RuntimeState& s = t.start();
  Value& ua = t.unit(a);
  Value& ub = t.unit(b);
  EXPECT_FALSE(HeroBattleTactics::supply_useful(s, ua));  // nothing carried
  t.carry(a, 6);  // kind 1, self heal
  EXPECT_FALSE(HeroBattleTactics::supply_useful(s, ua));
  ua["hp"] = get_real(ua, "max_hp") * 0.5;
  EXPECT_TRUE(HeroBattleTactics::supply_useful(s, ua));
  t.carry(a, 6, 0);  // no uses left
  EXPECT_FALSE(HeroBattleTactics::supply_useful(s, ua));
  ua["hp"] = get_real(ua, "max_hp");
  t.carry(a, 8);  // kind 3, party heal: a wounded comrade counts
  EXPECT_FALSE(HeroBattleTactics::supply_useful(s, ua));
  ub["hp"] = get_real(ub, "max_hp") * 0.8;
  EXPECT_TRUE(HeroBattleTactics::supply_useful(s, ua));
  ub["phase"] = "flee";  // but not one running away
  EXPECT_FALSE(HeroBattleTactics::supply_useful(s, ua));
  ub["phase"] = "think";
  t.carry(a, 167);  // kind 8, party damage: useful while someone lacks a fresh one
  Value fresh = {{"kind", 8}, {"amount", 0.1}, {"remaining", 2.5}, {"clock", 0.0}};
  ua["supply"] = fresh;
  EXPECT_TRUE(HeroBattleTactics::supply_useful(s, ua));
  // Both heroes now have 2.5 s of the effect left, so using another is not worthwhile until one of
  // them runs down to 2 s.
  ub["supply"] = fresh;
  EXPECT_FALSE(HeroBattleTactics::supply_useful(s, ua));
  ub["supply"]["remaining"] = 2.0;  // 2 s left is no longer fresh
  EXPECT_TRUE(HeroBattleTactics::supply_useful(s, ua));
  t.carry(a, 166);  // kind 7, own damage
  ua["supply"] = {{"kind", 7}, {"amount", 0.2}, {"remaining", 9.0}, {"clock", 0.0}};
  EXPECT_FALSE(HeroBattleTactics::supply_useful(s, ua));
}

TEST(HeroBattleTactics, SkillUtilityAndChoice) {
  Tactics t;
  const int64_t a = get_int(t.warrior({6, 107, 109, 111, 116}), "uid");
  const int64_t b = get_int(t.warrior({6}), "uid");
  RuntimeState& s = t.start();
  Value& ua = t.unit(a);
  Value& ub = t.unit(b);
  const Value& ma = t.member(a);
  const Value boss = {{"defense", 10.0}};
  const Value soft = {{"defense", 0.0}};
  EXPECT_EQ(HeroBattleTactics::skill_utility(s, ua, ma, 0, boss, 2000), 0);
  EXPECT_EQ(HeroBattleTactics::skill_utility(s, ua, ma, 151, boss, 2000), 0);  // not held
  EXPECT_EQ(HeroBattleTactics::skill_utility(s, ua, ma, 2, boss, 2000), 0);    // passive
  // Heal: nobody hurt gives 0; one ally at 0.52 gives 1.2 + 3 × 0.3 + 0.3.
  EXPECT_EQ(HeroBattleTactics::skill_utility(s, ua, ma, 6, boss, 2000), 0);
  ub["hp"] = get_real(ub, "max_hp") * 0.52;
  EXPECT_NEAR(HeroBattleTactics::skill_utility(s, ua, ma, 6, boss, 2000), 1.2 + 0.9 + 0.3, 1e-9);
  // A comrade already casting it: 0 unless someone is at 0.32 or below.
  ub["phase"] = "attack";
  ub["skill"] = 6;
  // Together with the attack phase and the skill, a hit still to come marks the heal as under way,
  // so a second healer does not spend on the same wound.
  ub["hits"] = Value::array({0.3});
  EXPECT_EQ(HeroBattleTactics::skill_utility(s, ua, ma, 6, boss, 2000), 0);
  ub["hp"] = get_real(ub, "max_hp") * 0.32;
  // 0.32 is exactly the bound, so the wound counts as urgent and a second heal scores again, above
  // the 2.4 of the milder wound at 0.52.
  EXPECT_GT(HeroBattleTactics::skill_utility(s, ua, ma, 6, boss, 2000), 2.7);
  ua["stamina"] = 100;  // stamina skill: 0.38 − 0.05 need
  // 100 of 2000 stamina is 0.05, so the need is 0.33 and the score 1.2 + 0.99 + 0.33 = 2.52.
  EXPECT_NEAR(HeroBattleTactics::skill_utility(s, ua, ma, 107, boss, 2000), 1.2 + 3 * 0.33 + 0.33, 1e-9);
  // Skills 109, 111 and 116 show flat scores here that drop to 0 when there is nothing to gain: a
  // charge already held, an enemy with no defense, or a pet of the hero's still present.
  EXPECT_EQ(HeroBattleTactics::skill_utility(s, ua, ma, 109, boss, 2000), 1.2);
  ua["charge"] = 3.0;
  EXPECT_EQ(HeroBattleTactics::skill_utility(s, ua, ma, 109, boss, 2000), 0);
  EXPECT_EQ(HeroBattleTactics::skill_utility(s, ua, ma, 111, boss, 2000), 1.15);
  EXPECT_EQ(HeroBattleTactics::skill_utility(s, ua, ma, 111, soft, 2000), 0);
  EXPECT_EQ(HeroBattleTactics::skill_utility(s, ua, ma, 116, boss, 2000), 1.0);
  s.dungeon["visuals"] = {{"next_id", 2},
                          {"objects", Value::array({{{"kind", "pet"}, {"owner", a}, {"remaining", 2.5}}})}};
  EXPECT_EQ(HeroBattleTactics::skill_utility(s, ua, ma, 116, boss, 2000), 0);

}

// select_skill takes the scores of the first and second skill and returns 0 or 1 for the one
// chosen, or −1 when neither helps. A preference of 10000 covers the highest roll, so the first
// wins even with 0.5 against 3.0, but a first skill scoring 0 gives way to the second.
TEST(HeroBattleTactics, SkillChoiceFollowsTheJobPreference) {
  // Job preference 1 always picks a first skill that helps.
  Tactics u;
  set_cell(u.tables, "2_职业配置表_Table", 1, 16, 10000);
  const int64_t c = get_int(u.warrior(), "uid");
  RuntimeState& s2 = u.start();
  for (int64_t roll : {1, 5000, 10000}) EXPECT_EQ(HeroBattleTactics::select_skill(s2, u.member(c), 0.5, 3.0, roll), 0);
  EXPECT_EQ(HeroBattleTactics::select_skill(s2, u.member(c), 0, 3.0, 1), 1);
  EXPECT_EQ(HeroBattleTactics::select_skill(s2, u.member(c), 0, 0, 1), -1);
  EXPECT_EQ(HeroBattleTactics::select_skill(s2, u.member(c), 2, 0, 10000), 0);
  EXPECT_TRUE(HeroBattleTactics::support_from_position(149));
  EXPECT_FALSE(HeroBattleTactics::support_from_position(108));
}

}  // namespace
}  // namespace tovel::test
