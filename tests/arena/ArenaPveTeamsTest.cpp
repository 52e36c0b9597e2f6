// PvE fighters, team power and the generated opponent, on the shipped data.
#include <cmath>
#include <set>

#include <gtest/gtest.h>

#include "arena/ArenaPve.hpp"
#include "dungeon/BattleAttack.hpp"
#include "dungeon/BattleEquipmentParameters.hpp"
#include "dungeon/BattleReductionParameters.hpp"
#include "dungeon/RoleActorParameters.hpp"
#include "heroes/Gear.hpp"
#include "heroes/Growth.hpp"
#include "heroes/HeroesFixture.hpp"

namespace tovel::ArenaPve {
namespace {

using arena::DuelTables;
using arena::FighterConfig;

// Adds the duel tables and an empty cache of peak teams to the heroes fixture. Each test makes its
// own, so no cached team carries over from one test to the next.
struct Live : test::Heroes {
  DuelTables duel;
  PeakTeams peaks;
  Live() {
    build();
    std::string error;
    auto t = DuelTables::from_legacy(m().tables(), &error);
    // EXPECT and not ASSERT, as a fatal assertion can't be used in a constructor. If the tables
    // fail to load, duel stays as default-built and the error text is in the report.
    EXPECT_TRUE(t) << error;
    if (t) duel = *t;
  }
};

// Teams compared field by field: what the duel and the screen read.
void expect_same(const std::vector<FighterConfig>& a, const std::vector<FighterConfig>& b) {
  // Fatal, since the loop indexes b by the size of a; the same holds for the action counts below.
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].role, b[i].role);
    EXPECT_EQ(a[i].name, b[i].name);
    EXPECT_EQ(a[i].level, b[i].level);
    EXPECT_EQ(a[i].traits, b[i].traits);
    EXPECT_EQ(a[i].hp, b[i].hp);
    EXPECT_DOUBLE_EQ(a[i].attack, b[i].attack);
    EXPECT_DOUBLE_EQ(a[i].reduction, b[i].reduction);
    EXPECT_DOUBLE_EQ(a[i].dodge, b[i].dodge);
    EXPECT_DOUBLE_EQ(a[i].regen, b[i].regen);
    ASSERT_EQ(a[i].actions.size(), b[i].actions.size());
    for (size_t k = 0; k < a[i].actions.size(); ++k) {
      EXPECT_EQ(a[i].actions[k].enabled, b[i].actions[k].enabled);
      EXPECT_DOUBLE_EQ(a[i].actions[k].level_scale, b[i].actions[k].level_scale);
    }
  }
}

TEST(ArenaPveFighters, FormulasAndClamps) {
  Live live;
  RuntimeState& m = live.m();
  // The support's auras (68 attack, 72 reduction, 69 pierce) reach the whole team.
  const Value front = live.add(1, 1, Value{{"6", 85}, {"52", "300.5,650.0"}, {"14", 1}, {"15", 68}, {"23", 5}});
  const Value back = live.add(1, 2, Value{{"6", 2000}, {"14", 2}, {"15", 72}, {"16", 69}, {"23", 17}, {"24", 17}});
  const Value members = Value::array({front, back});
  const auto team = fighters(m, live.duel, members);
  ASSERT_EQ(team.size(), 2u);
  const double aura68 = Growth::trait_value(m, get(front, "raw"), 68);
  const double aura72 = Growth::trait_value(m, get(back, "raw"), 72);
  const double aura69 = Growth::trait_value(m, get(back, "raw"), 69);
  // With an aura of zero the sums below would hold even if auras were left out.
  ASSERT_GT(aura68, 0);
  ASSERT_GT(aura72, 0);
  for (size_t i = 0; i < 2; ++i) {
    const Value& member = members[i];
    const FighterConfig& f = team[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(f.hp, std::max<int64_t>(1, to_int(std::round(RoleActorParameters::max_hp(m, member)))));
    EXPECT_NEAR(f.attack,
                std::max(1.0, RoleActorParameters::attack_power(m, member) * (1 + Growth::rune(m, 6)) + aura68 * 0.5),
                1e-9);
    EXPECT_EQ(f.defense, 0);
    EXPECT_NEAR(f.reduction,
                std::clamp(BattleReductionParameters::base(m, member) + Growth::rune(m, 19) * 0.5 + aura72, 0.0, 0.65),
                1e-12);
    EXPECT_NEAR(f.pierce, std::clamp(aura69, 0.0, 0.65), 1e-12);
    EXPECT_GE(f.crit_multiplier, 1.0);
    EXPECT_LE(f.crit, 0.75);
    EXPECT_EQ(f.stamina_recovery, 1.0);
    EXPECT_EQ(f.experience, -1);
    ASSERT_EQ(f.actions.size(), 3u);
  }
  // The tactic point goes in on the 0.1 grid; the first warrior's IQ 85
  // shortens thinking, the second's 2000 hits the floor.
  EXPECT_NEAR(team[0].think_scale, 1 - (85 + Gear::equipment_sum(m, get_int(front, "uid"), 11) + Growth::rune(m, 4)) / 850,
              1e-12);
  // 1 - 2000 / 850 is below zero, so the scale is held at 0.65. The 85 above gives 0.9 before gear
  // and rune.
  EXPECT_EQ(team[1].think_scale, 0.65);
  EXPECT_EQ(team[0].name, get_text(front, "name"));
  // Portrait layers come from cells 80..77, in that order.
  EXPECT_EQ(team[0].portrait, Value::array({"clother_7", "face_1", "hair_1", "clother_7"}));
}

TEST(ArenaPveFighters, SkillsNotHeldPassiveOrExcludedAddNoPower) {
  Live live;
  RuntimeState& m = live.m();
  // Every role: a warrior holding both job skills at level 9 grade 3, and one
  // holding neither.
  for (int64_t role = 1; role <= 24; ++role) {
    const DuelTables::Role* r = live.duel.role(role);
    ASSERT_TRUE(r);
    SCOPED_TRACE(role);
    // Cell 15 + i holds a skill, 23 + i its level and 31 + i its grade, so both skills come out at
    // level 9, grade 3.
    Value holder = live.add(1, role, Value{{"14", 2}, {"15", r->skill1}, {"16", r->skill2}, {"23", 9}, {"24", 9},
                                             {"31", 3}, {"32", 3}});
    Value bare = live.add(1, role);
    const auto held = fighters(m, live.duel, Value::array({holder}));
    const auto none = fighters(m, live.duel, Value::array({bare}));
    for (size_t k = 1; k < 3; ++k) {
      const auto& a = held[0].actions[k];
      if (a.skill <= 0) continue;
      const bool passive = m.number(BattleAttack::TRAITS, a.skill, 17) != 0;
      const bool excluded = a.skill == 109 || a.skill == 116 || a.skill == 149;
      EXPECT_EQ(a.enabled, !passive && !excluded) << "skill " << a.skill;
      if (a.enabled) {
        // Level 9 is 8 steps above 1 and grade 3 is 2 steps above 1: 1 + 0.2 + 0.12 = 1.32.
        EXPECT_NEAR(a.level_scale, 1 + 0.025 * 8 + 0.06 * 2, 1e-12);
      }
      EXPECT_FALSE(none[0].actions[k].enabled);
    }
    EXPECT_EQ(held[0].actions[0].level_scale, 1.0);
    // A disabled action counts for nothing: dropping its skill leaves the power.
    auto stripped = none;
    for (size_t k = 1; k < 3; ++k) stripped[0].actions[k].skill = 0;
    EXPECT_DOUBLE_EQ(power(none), power(stripped));
  }
}

TEST(ArenaPveFighters, PowerOfAKnownFighter) {
  FighterConfig f;
  f.hp = 4500;
  f.attack = 360;
  f.reach = 150;  // reach factor 1.0
  f.hit = 0.17;   // hit factor 1.0
  f.tactic = std::array<double, 4>{2500, 2500, 0, 2500};
  f.think_scale = 1.0;
  arena::ActionProfile plain;
  // Chosen so that the cycle comes to 2 s once 0.7 s and 14 / 24 s are added to it; 360 attack
  // over 2 s is the 180 dps below.
  plain.duration = 2.0 - 0.7 - 14.0 / 24;  // a plain cycle of 2 s
  f.actions = {plain};
  // dps 180, survival 4500: power 1000.
  EXPECT_NEAR(power({f}), 1000.0, 1e-9);
  f.crit = 0.5;
  f.crit_multiplier = 3;  // crit factor 2
  f.reduction = 0.5;      // survival doubled
  // Crit gives 1 + 0.5 * (3 - 1) = 2, so dps is 360 and survival 9000. Power goes with the root of
  // their product: both have doubled, and the root of 2 * 2 is 2, hence 2000.
  EXPECT_NEAR(power({f}), 2000.0, 1e-9);
  // Weak teams are held at the floor of 1 dps and 1 survival.
  f.attack = 0;
  f.hp = 0;
  // The floors apply after the crit and reduction factors, which are still set. 180 * 4500 =
  // 810000 has the root 900, so the power is 1000 / 900, about 1.11.
  EXPECT_NEAR(power({f}), 1000 * std::sqrt(1.0 / 180 / 4500), 1e-12);
}

TEST(ArenaPveOpponent, BandsBlendAtTheirEdges) {
  struct Case {
    int64_t score;
    int64_t low, high;  // the two rows it may take
    bool draws;
  };
  // Blends 14, 18, 32, 40 ... around the entry scores.
  const Case cases[] = {{0, 0, 0, false},     {60, 0, 0, false},     {61, 0, 1, true},  {75, 0, 1, true},
                        {89, 1, 1, false},    {166, 1, 2, true},     {193, 2, 2, false}, {2180, 6, 7, true},
                        {2240, 7, 7, false},  {4999, 7, 7, false}};
  for (const Case& c : cases) {
    std::set<int64_t> seen;
    for (uint64_t seed = 0; seed < 200; ++seed) {
      Rng rng(seed);
      const uint64_t before = rng.draws();
      seen.insert(band_index(rng, c.score));
      // Outside a blend no random number is used, inside exactly one. A change here would shift
      // the draws of whatever uses the same generator next.
      EXPECT_EQ(rng.draws() - before, c.draws ? 1u : 0u) << c.score;
    }
    // Equal low and high collapse to a set of one, for scores outside a blend. Around 75 the blend
    // runs from 61 = 75 - 14 up to, but not including, 89 = 75 + 14.
    std::set<int64_t> expected{c.low, c.high};
    // A blend's lowest score never rounds up to the next row.
    if (c.score == 61) expected = {0};
    EXPECT_EQ(seen, expected) << c.score;
  }
  // Mid-blend is an even split.
  int64_t upper = 0;
  for (uint64_t seed = 0; seed < 2000; ++seed) {
    Rng rng(seed);
    upper += band_index(rng, 75) == 1;
  }
  // With 2000 even draws the standard deviation of the share is about 0.011, so 0.05 leaves more
  // than four of them. The seeds are fixed, so the outcome does not vary between runs.
  EXPECT_NEAR(static_cast<double>(upper) / 2000, 0.5, 0.05);
}

TEST(ArenaPveOpponent, SameInputsSameTeamCachedOrNot) {
  Live live;
  for (int64_t rating : {0, 600, 2400, 3500}) {
    SCOPED_TRACE(rating);
    PeakTeams fresh;
    // This one comes from an empty cache, b from one already filled. They would differ if building
    // a peak team took random numbers from the opponent's own sequence.
    const Opponent a = opponent(live.m(), live.duel, fresh, rating, 2, 77);
    // A cache that already holds peak teams (and one more call in between).
    opponent(live.m(), live.duel, live.peaks, 5000, 0, 5);
    const Opponent b = opponent(live.m(), live.duel, live.peaks, rating, 2, 77);
    EXPECT_EQ(a.name, "神秘的英雄");
    EXPECT_EQ(a.rating, b.rating);
    EXPECT_EQ(a.team.size(), 3u);
    expect_same(a.team, b.team);
  }
}

TEST(ArenaPveOpponent, ShownRatingAndScaling) {
  Live live;
  RuntimeState& m = live.m();
  // At 5000 and above: the cached peak team of plan 0, scaled to its own
  // power less the protection.
  for (int64_t losses : {0, 7}) {
    const Opponent top = opponent(m, live.duel, live.peaks, 7000, losses, 3);
    EXPECT_EQ(top.rating, 5000);
    ASSERT_TRUE(live.peaks.count(PEAK_PLAN));
    const auto& peak = live.peaks.at(PEAK_PLAN);
    ASSERT_EQ(top.team.size(), peak.size());
    for (size_t i = 0; i < peak.size(); ++i) EXPECT_EQ(top.team[i].role, peak[i].role);
    for (const auto& f : peak) EXPECT_LE(f.role, 24);
    // The opponent is scaled and the cached team is not: with seven losses the protection is 0.3
    // and the ratio 0.7. Were the cache scaled in place, the ratio would be 1.
    EXPECT_NEAR(power(top.team) / power(peak), 1 - protection(losses), 2e-3);
  }
  EXPECT_EQ(live.peaks.size(), 1u);
  // Just below the top the jitter never reaches 5000; at 0 it never goes below.
  bool above = false;
  for (int64_t seed = 0; seed < 8; ++seed) {
    const Opponent near = opponent(m, live.duel, live.peaks, 4999, 0, seed);
    EXPECT_LE(near.rating, 4999);
    above = above || near.rating == 4999;
    const Opponent low = opponent(m, live.duel, live.peaks, 0, 0, seed);
    EXPECT_GE(low.rating, 0);
    EXPECT_LE(low.rating, 15);
  }
  EXPECT_TRUE(above);
  // Seven losses: 0.7 of the target power of the shown rating.
  const double peak_power = power(live.peaks.at(PEAK_PLAN));
  for (int64_t rating : {40, 900, 2600, 3600}) {
    SCOPED_TRACE(rating);
    const Opponent o = opponent(m, live.duel, live.peaks, rating, 7, 11);
    // Uses the shown rating, which the jitter may have moved, and not the one asked for. The peak
    // team's power is passed from PROTECTION_START up, and 0 below it.
    const double target = target_power(o.rating, o.rating >= PROTECTION_START ? peak_power : 0);
    EXPECT_NEAR(power(o.team) / target, 0.7, 2e-3);
    // Same rating and seed as o, so the target worked out for o serves here too; the losses are
    // the sole difference.
    const Opponent even = opponent(m, live.duel, live.peaks, rating, 0, 11);
    EXPECT_NEAR(power(even.team) / target, 1.0, 2e-3);
  }
}

TEST(ArenaPveOpponent, LowScoresLimitEnchantsAndRoles) {
  Live live;
  for (int64_t seed = 0; seed < 12; ++seed) {
    for (int64_t plan = 0; plan < 5; ++plan) {
      SCOPED_TRACE(seed * 10 + plan);
      const Roster novice = roster_for_check(live.m(), live.duel, 170, plan, seed);
      int64_t enchanted = 0;
      // A slot without an item is not an object and is passed over. The count runs over the whole
      // team, which may have two enchanted pieces at a score of 170.
      for (const auto& [uid, slots] : novice.equipped.items())
        for (const Value& it : slots) enchanted += it.is_object() && get_bool(it, "enchanted");
      EXPECT_LE(enchanted, 2);
      const Roster mid = roster_for_check(live.m(), live.duel, 990, plan, seed);
      std::set<int64_t> roles;
      for (const auto& f : mid.team) {
        EXPECT_LE(f.role, 17);
        roles.insert(f.role);
      }
      EXPECT_EQ(roles.size(), mid.team.size());
      EXPECT_EQ(mid.team.size(), 3u);
    }
  }
}

TEST(ArenaPveOpponent, PeakRostersAreFullyGrown) {
  Live live;
  const Roster peak = roster_for_check(live.m(), live.duel, 5000, 0, 50000);
  ASSERT_EQ(peak.members.size(), 3u);
  for (const Value& member : peak.members) {
    const Value& raw = get(member, "raw");
    EXPECT_EQ(as_int(get(raw, 14)), 8);
    EXPECT_EQ(as_int(get(raw, 6)), 55);
    EXPECT_EQ(as_int(get(raw, 3)), Growth::effective_cap(live.m(), member));
    // The place of the innate trait depends on cell 43: above 200 it is index 5 and so cell 20,
    // otherwise index 2 and cell 17. That cell must hold trait 95.
    const int64_t innate = as_int(get(raw, 43)) > 200 ? 5 : 2;
    EXPECT_EQ(as_int(get(raw, 15 + innate)), 95);
    for (int64_t i = 0; i < 8; ++i) EXPECT_EQ(as_int(get(raw, 23 + i)), 17);
  }
  int64_t worn = 0;
  for (const auto& [uid, slots] : peak.equipped.items())
    for (const Value& it : slots)
      if (it.is_object()) {
        ++worn;
        EXPECT_TRUE(get_bool(it, "enchanted"));
        EXPECT_EQ(get_int(get(it, "gear_roll"), "rarity"), 3);
      }
  // With nothing worn the checks in the loop would not run at all, so this count is what gives
  // them weight.
  EXPECT_EQ(worn, 21);
}

TEST(ArenaPveOpponent, LiveModelUntouchedAndNothingWritten) {
  Live live;
  RuntimeState& m = live.m();
  live.add(1, 3);
  const Value before = m.snapshot();
  const Value tables = m.tables();
  // The opponent must draw from a generator of its own, seeded by the last argument; taking
  // numbers from the model's would shift the model's later draws.
  const uint64_t state = m.rng.state();
  const size_t writes = live.slot->writes().size();
  for (int64_t rating : {100, 3100}) opponent(m, live.duel, live.peaks, rating, 0, 9);
  EXPECT_EQ(m.rng.state(), state);
  EXPECT_EQ(m.snapshot(), before);
  EXPECT_EQ(m.tables(), tables);
  EXPECT_EQ(live.slot->writes().size(), writes);
  EXPECT_FALSE(live.files.exists("/user/arena_generation.json"));
}

TEST(ArenaPve, DemoChange) {
  struct Case {
    int64_t own, result, change;
  };
  // The loss is capped by what is held: 10 loses 10 and 0 loses 0, so the score does not go below
  // zero. Result 1 is a win, 0 a loss, and -1 changes nothing.
  const Case cases[] = {{1200, 1, 24}, {1200, 0, -24}, {10, 0, -10}, {0, 0, 0}, {500, -1, 0}, {0, 1, 24}};
  for (const Case& c : cases) EXPECT_EQ(demo_change(c.own, c.result), c.change) << c.own << " " << c.result;
}

}  // namespace
}  // namespace tovel::ArenaPve
