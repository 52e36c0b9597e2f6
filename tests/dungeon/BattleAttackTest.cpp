// A hero's attack: hit times, the damage chain with its draw order, the
// party skills, and damage taken by heroes.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/Rng.hpp"
#include "model/AudioContract.hpp"
#include "dungeon/BattleAttack.hpp"
#include "dungeon/BattleDamage.hpp"
#include "dungeon/BattleStep.hpp"
#include "dungeon/Dungeon.hpp"
#include "dungeon/HeroThink.hpp"
#include "dungeon/BattleFixture.hpp"
#include "heroes/HeroesFixture.hpp"
#include "model/DataRows.hpp"

namespace tovel::test {
namespace {

const char* const ANIMATIONS = "2_角色动画配置表_Table";

struct AttackFixture : Heroes {
  int64_t striker = 0;
  // A tower run with the new game's hero and two fixture warriors; the
  // floor's affixes are cleared so that only what a test sets counts.
  RuntimeState& running(const Value& striker_cells = Value::object()) {
    RuntimeState& s = m();
    striker = get_int(add(1, 1, striker_cells), "uid");
    add(1, 2);
    s.checkpoint();
    EXPECT_TRUE(Dungeon::start(s)) << s.last_error;
    s.dungeon["effects"] = Value::array();
    land_enemies(s);
    return s;
  }
  Value& unit(int64_t uid) { return model->dungeon["units"][std::to_string(uid)]; }
  const Value& member(int64_t uid) {
    for (const Value& mb : model->members)
      if (get_int(mb, "uid") == uid) return mb;
    return null_value();
  }
  Value& monster() { return model->dungeon["monster"]; }
  bool cue_of(const std::string& kind) {
    for (const Value& c : model->pending_presentations)
      if (get_text(c, "kind") == kind) return true;
    return false;
  }
  std::string last_log() { return get_text(get_array(model->dungeon, "log").back(), "text"); }
};

TEST(BattleRolls, LegacyIntegerOrdersCutsAndSkipsEqualBounds) {
  struct Case {
    double first, last;
    std::vector<RngDraw> draws;
    int64_t fixed;  // the result when no draw is made
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<Case> cases = {
      {3, 3, {}, 3},
      {3.9, 3.1, {}, 3},
      {150, 100, {{'i', 100, 150}}, 0},
      {5.9, -2.7, {{'i', -2, 5}}, 0},
      {1e12, 1e13, {}, 2147483647},
      {-1e12, -1e13, {}, -2147483648LL},
      {nan, 0, {}, 0},
  };
  for (const Case& c : cases) {
    Rng rng(7);
    std::vector<RngDraw> log;
    rng.record_draws(&log);
    const int64_t v = BattleAttack::roll_legacy_integer(rng, c.first, c.last);
    EXPECT_EQ(log, c.draws) << c.first << " " << c.last;
    if (c.draws.empty()) {
      EXPECT_EQ(v, c.fixed) << c.first << " " << c.last;
    }
  }
}

TEST(BattleDamage, FormulaModifiersAndFiniteGuard) {
  EXPECT_DOUBLE_EQ(damage_formula(100, 0, 1.0), 100);
  EXPECT_DOUBLE_EQ(damage_formula(100, 100, 1.0), 50);
  EXPECT_DOUBLE_EQ(damage_formula(100, -50, 1.1), 110);
  EXPECT_DOUBLE_EQ(damage_formula(-5, 10, 1.0), 0);
  // A reduction of 1 or more leaves nothing; a negative base counts as 0.
  EXPECT_DOUBLE_EQ(BattleAttack::damage_after_modifiers(100, 0.2, 0.1), 110);
  EXPECT_DOUBLE_EQ(BattleAttack::damage_after_modifiers(100, 0, 1.0), 0);
  EXPECT_DOUBLE_EQ(BattleAttack::damage_after_modifiers(100, 0.5, 3.0), 0);
  EXPECT_DOUBLE_EQ(BattleAttack::damage_after_modifiers(-100, 1, 0), 0);
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(BattleAttack::finite_damage(std::numeric_limits<double>::quiet_NaN()), 0.0);
  EXPECT_EQ(BattleAttack::finite_damage(inf), std::numeric_limits<double>::max());
  EXPECT_EQ(BattleAttack::finite_damage(-inf), std::numeric_limits<double>::lowest());
  EXPECT_EQ(BattleAttack::finite_damage(12.5), 12.5);
  // inf / inf in the curve itself is NaN; the guard keeps it out of a record.
  EXPECT_EQ(BattleAttack::finite_damage(damage_formula(inf, 0, 1.0)), 0.0);
}

TEST(BattleAttackHits, HitTimesPerSwingWithoutRepeats) {
  AttackFixture t;
  // Six frames a swing; first hit on frame 4.
  set_cell(t.tables, ANIMATIONS, 1, 2, 6);
  set_cell(t.tables, ANIMATIONS, 1, 8, 4);
  set_cell(t.tables, ANIMATIONS, 2, 2, 6);
  set_cell(t.tables, ANIMATIONS, 2, 8, 4);
  set_cell(t.tables, ANIMATIONS, 2, 9, 4);
  set_cell(t.tables, ANIMATIONS, 1, 9, 0);
  RuntimeState& s = t.m();
  auto times = [&](int64_t job, int64_t repeats) {
    std::vector<double> out;
    for (const Value& v : BattleAttack::hit_times(s, job, "attack", repeats)) out.push_back(std::round(as_real(v) * 1e6) / 1e6);
    return out;
  };
  // Second column 0 still strikes from the second swing on.
  EXPECT_EQ(times(1, 1), std::vector<double>({0.18}));
  EXPECT_EQ(times(1, 2), std::vector<double>({0.18, 0.54, 0.3}));
  // The authored one-hit form repeats the first hit frame: one hit a swing.
  EXPECT_EQ(times(2, 2), std::vector<double>({0.18, 0.54}));
}

TEST(BattleAttackHits, ShippedOneHitClipsStrikeOncePerSwing) {
  const DataTables& d = shipped_tables();
  const Value& rows = d.table(ANIMATIONS);
  ASSERT_FALSE(rows.empty());
  for (size_t job = 0; job < rows.size(); ++job) {
    for (auto [first, second] : {std::pair{8, 9}, std::pair{12, 13}, std::pair{14, 15}}) {
      const Value& row = rows[job];
      EXPECT_GE(as_int(get(row, second - 1)), 1) << "job " << job + 1 << " column " << second;
      EXPECT_GE(as_int(get(row, first - 1)), 1) << "job " << job + 1 << " column " << first;
    }
  }
}

TEST(BattleAttackStrike, RollEqualToTheThresholdHitsAndTheChainDrawsInOrder) {
  for (int offset : {0, 1}) {
    AttackFixture t;
    RuntimeState& s = t.running({{"11", 100}});
    Value& u = t.unit(t.striker);
    const Value& member = t.member(t.striker);
    u["skill"] = 0;
    t.monster()["defense"] = 0.0;
    t.monster()["hp"] = 1e6;
    Rng probe = s.rng;
    // The plain attack's visual comes first: the shipped route of the job's
    // attack skill places it at the aim with a random x offset.
    const RngDraw birth = {'i', -10, 10};
    probe.randi_range(-10, 10);
    const int64_t hit = probe.randi_range(1, 10000);
    t.monster()["evasion"] = static_cast<double>(hit + offset);
    ASSERT_DOUBLE_EQ(BattleAttack::miss_threshold(s, member, t.monster()), static_cast<double>(hit + offset));
    std::vector<RngDraw> log;
    s.rng.record_draws(&log);
    BattleAttack::strike(s, u, member);
    s.rng.record_draws(nullptr);
    if (offset == 1) {
      EXPECT_EQ(get_real(t.monster(), "hp"), 1e6) << "a roll under the threshold misses";
      EXPECT_EQ(log, std::vector<RngDraw>({birth, {'i', 1, 10000}}));
      continue;
    }
    const std::vector<RngDraw> chain = {birth, {'i', 1, 10000}, {'i', 9000, 11000}, {'i', 1, 10000}, {'i', 1, 10000}};
    EXPECT_EQ(log, chain);
    const double F = static_cast<double>(probe.randi_range(9000, 11000)) / 10000;
    const bool critical = static_cast<double>(probe.randi_range(1, 10000)) <= BattleAttack::critical_chance(s, member);
    const double attack = BattleAttack::attack_power(s, member);
    double expected = damage_formula(attack, 0, F);
    expected = std::ceil(critical ? expected * BattleAttack::critical_multiplier(s, member) : expected);
    expected *= BattleAttack::formation_damage_multiplier(s, member);
    EXPECT_DOUBLE_EQ(1e6 - get_real(t.monster(), "hp"), expected);
    EXPECT_DOUBLE_EQ(get_real(u, "damage"), expected);
    EXPECT_NE(t.last_log().find("普攻"), std::string::npos);
    EXPECT_TRUE(t.saveable());
  }
}

TEST(BattleAttackStrike, PartyHealSharesRoundedUpAndShrinksUnderTheBlock) {
  for (double block : {0.0, 1.0}) {
    AttackFixture t;
    set_cell(t.tables, "2_角色特性配置表_Table", 6, 7, 100);
    set_cell(t.tables, Dungeon::AFFIXES, 17, 5, block);
    set_cell(t.tables, Dungeon::AFFIXES, 17, 6, 0);
    RuntimeState& s = t.running({{"14", 1}, {"15", 6}, {"23", 1}, {"31", 1}});
    if (block > 0) s.dungeon["effects"] = Value::array({{{"id", 17}, {"level", 1}}});
    for (auto& [key, u] : s.dungeon["units"].items()) {
      u["hp"] = 10.0;
      u["max_hp"] = 1000.0;
    }
    ASSERT_EQ(s.dungeon["units"].size(), 3u);
    Value& u = t.unit(t.striker);
    u["skill"] = 6;
    BattleAttack::strike(s, u, t.member(t.striker));
    // The balance layer may cap the block below 1.
    const double share = std::ceil(100 * (1 - std::min(1.0, Dungeon::effect(s, 17))) / 3);
    if (block == 0) {
      EXPECT_EQ(share, 34.0) << "ceil(100 / 3) each";
    }
    for (const auto& [key, unit] : get_object(s.dungeon, "units").items())
      EXPECT_EQ(get_real(unit, "hp"), 10.0 + share);
    EXPECT_NE(t.last_log().find("使用"), std::string::npos);
  }
}

// Skill 107 gives every standing hero stamina, one draw each between the
// skill's floor and its worth; it strikes no one.
TEST(BattleAttackStrike, PartyStaminaDrawsOncePerStandingHero) {
  AttackFixture t;
  set_cell(t.tables, "2_角色特性配置表_Table", 107, 7, 50);
  set_cell(t.tables, "2_角色特性配置表_Table", 107, 12, 10);
  RuntimeState& s = t.running({{"14", 1}, {"15", 107}, {"23", 1}, {"31", 1}});
  s.dungeon["units"].begin().value()["hp"] = 0.0;  // the fallen get nothing
  for (auto& [key, u] : s.dungeon["units"].items()) u["stamina"] = 0.0;
  const double hp = get_real(t.monster(), "hp");
  Value& u = t.unit(t.striker);
  u["skill"] = 107;
  std::vector<RngDraw> log;
  s.rng.record_draws(&log);
  BattleAttack::strike(s, u, t.member(t.striker));
  s.rng.record_draws(nullptr);
  const size_t gifts = static_cast<size_t>(std::count(log.begin(), log.end(), RngDraw{'i', 10, 50}));
  EXPECT_EQ(gifts, s.dungeon["units"].size() - 1);
  for (const auto& [key, unit] : get_object(s.dungeon, "units").items()) {
    const double stamina = get_real(unit, "stamina");
    if (get_real(unit, "hp") > 0) {
      EXPECT_GE(stamina, 10) << key;
      EXPECT_LE(stamina, 50) << key;
    } else {
      EXPECT_EQ(stamina, 0) << key;
    }
  }
  EXPECT_EQ(get_real(t.monster(), "hp"), hp);
  EXPECT_NE(t.last_log().find("使用"), std::string::npos);
  EXPECT_TRUE(t.saveable());
}

// A charge skill (109, 149) stores its worth and strikes no one; the next
// charged strike (108, 148) deals (1 + charge) times its damage and spends
// the charge.
TEST(BattleAttackStrike, ChargesAddUpAndTheChargedStrikeSpendsThem) {
  for (const auto& [charge_skill, strike_skill] : std::vector<std::pair<int64_t, int64_t>>{{109, 108}, {149, 148}}) {
    SCOPED_TRACE(charge_skill);
    auto strike_with = [&](bool charged) {
      AttackFixture t;
      set_cell(t.tables, "2_角色特性配置表_Table", charge_skill, 7, 0.5);
      set_cell(t.tables, "2_角色特性配置表_Table", strike_skill, 7, 1.0);
      RuntimeState& s = t.running({{"14", 2}, {"15", charge_skill}, {"16", strike_skill}, {"23", 1}, {"24", 1},
                                   {"31", 1}, {"32", 1}});
      t.monster()["hp"] = 1e7;
      t.monster()["evasion"] = 0.0;
      t.monster()["defense"] = 0.0;
      t.monster()["magic_defense"] = 0.0;
      Value& u = t.unit(t.striker);
      if (charged) {
        for (int i = 0; i < 2; ++i) {
          u["skill"] = charge_skill;
          BattleAttack::strike(s, u, t.member(t.striker));
        }
        EXPECT_DOUBLE_EQ(get_real(u, "charge"), 1.0) << "two charges of 0.5";
        EXPECT_EQ(get_real(t.monster(), "hp"), 1e7) << "charging strikes no one";
      }
      s.rng.set_state(4242);
      u["skill"] = strike_skill;
      BattleAttack::strike(s, u, t.member(t.striker));
      EXPECT_EQ(get_real(u, "charge"), 0.0) << "spent";
      EXPECT_TRUE(t.saveable());
      return 1e7 - get_real(t.monster(), "hp");
    };
    const double plain = strike_with(false);
    ASSERT_GT(plain, 0);
    EXPECT_NEAR(strike_with(true), 2 * plain, 1e-6 * plain);
  }
}

TEST(BattleHurt, ReductionDirectDamageAndTheFall) {
  AttackFixture t;
  RuntimeState& s = t.running();
  Value& u = t.unit(t.striker);
  u["hp"] = 100.0;
  // Shares of reduction beyond 1 leave nothing, but the hit still shows.
  u["reduction_parameters"]["book"] = 1.5;
  std::vector<RngDraw> log;
  s.rng.record_draws(&log);
  BattleAttack::hurt(s, u, 40);
  s.rng.record_draws(nullptr);
  EXPECT_EQ(log, std::vector<RngDraw>({{'i', 0, 1}})) << "the rune reduction draws even at rune 0";
  EXPECT_EQ(get_real(u, "hp"), 100.0);
  EXPECT_EQ(get_text(get_array(s.dungeon, "numbers").back(), "text"), "-0");
  EXPECT_NE(t.last_log().find("受到0伤害"), std::string::npos);
  EXPECT_FALSE(t.cue_of("hurt_voice"));

  // Direct damage ignores every reduction and reaches a hero about to flee.
  u["phase"] = "flee_wait";
  BattleAttack::hurt(s, u, 40);
  EXPECT_EQ(get_real(u, "hp"), 100.0);
  BattleAttack::hurt(s, u, 40, true);
  EXPECT_EQ(get_real(u, "hp"), 60.0);
  EXPECT_TRUE(t.cue_of("hurt_voice"));

  // Non-finite damage does nothing.
  BattleAttack::hurt(s, u, std::numeric_limits<double>::infinity(), true);
  BattleAttack::hurt(s, u, std::numeric_limits<double>::quiet_NaN(), true);
  EXPECT_EQ(get_real(u, "hp"), 60.0);
  // The log's amount rounds a half up, as every shown number does.
  BattleAttack::hurt(s, u, 2.5, true);
  EXPECT_EQ(t.last_log(), get_text(t.member(t.striker), "name") + "受到3伤害");
  EXPECT_EQ(get_real(u, "hp"), 57.5);

  const double downs = s.data_value(data_row::HERO_DOWNS);
  BattleAttack::hurt(s, u, 1000, true);
  EXPECT_EQ(get_real(u, "hp"), 0.0);
  EXPECT_EQ(get_text(u, "phase"), "dead");
  EXPECT_EQ(get_text(u, "clip"), "die");
  EXPECT_EQ(s.data_value(data_row::HERO_DOWNS), downs + 1);
  EXPECT_TRUE(t.cue_of("source_notice"));
  EXPECT_NE(t.last_log().find("倒下了"), std::string::npos);
  // The fallen take nothing more.
  BattleAttack::hurt(s, u, 10, true);
  EXPECT_EQ(get_real(u, "hp"), 0.0);
  EXPECT_TRUE(t.saveable());
}

TEST(BattleThink, DecisionWithoutAnAttackableEnemyDrawsNothing) {
  AttackFixture t;
  RuntimeState& s = t.running();
  t.monster()["hp"] = 0.0;
  Value& u = t.unit(t.striker);
  std::vector<RngDraw> log;
  s.rng.record_draws(&log);
  HeroThink::choose_action(s, u, t.member(t.striker));
  EXPECT_TRUE(log.empty());
}

TEST(BattleThink, DecisionDrawsSleepAndHeartRollsThenTheDecisiveTest) {
  for (bool responsive : {true, false}) {
    AttackFixture t;
    RuntimeState& s = t.running();
    s.dungeon["hero_ai_enabled"] = responsive;
    Value& u = t.unit(t.striker);
    std::vector<RngDraw> log;
    s.rng.record_draws(&log);
    HeroThink::choose_action(s, u, t.member(t.striker));
    s.rng.record_draws(nullptr);
    ASSERT_GE(log.size(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(log[i], (RngDraw{'i', 1, 10000})) << "draw " << i;
    EXPECT_TRUE(t.saveable());
  }
}

// A responsive hero that keeps failing its decisive test hesitates, each
// time thinking again for at most 0.55 s, and acts on the fourth try.
TEST(BattleThink, ResponsiveHeroHesitatesAtMostThreeTimesThenActs) {
  AttackFixture t;
  RuntimeState& s = t.running();
  s.dungeon["hero_ai_enabled"] = true;
  const Value fresh = t.unit(t.striker);
  int hesitations = 0, forced = 0;
  for (int i = 0; i < 600; ++i) {
    Value& u = t.unit(t.striker);
    const int64_t before = get_int(u, "ai_hesitations");
    HeroThink::choose_action(s, u, t.member(t.striker));
    const int64_t after = get_int(u, "ai_hesitations");
    const std::string phase = get_text(u, "phase");
    ASSERT_LE(after, HeroThink::HESITATION_LIMIT);
    if (after == before + 1) {
      ++hesitations;
      EXPECT_EQ(phase, "think");
      EXPECT_LE(get_real(u, "timer"), HeroThink::HESITATION_CAP + 1e-9);
    }
    const bool dozed_or_fell = phase == "sleep" || !(get_real(u, "hp") > 0);
    if (before == HeroThink::HESITATION_LIMIT && !dozed_or_fell) {
      ++forced;
      EXPECT_FALSE(u.contains("ai_hesitations")) << "the fourth try acts";
    }
    if (after == 0 || phase != "think") {
      u = fresh;
      if (after > 0) u["ai_hesitations"] = after;
    }
  }
  EXPECT_GT(hesitations, 10);
  EXPECT_GT(forced, 0);
  EXPECT_TRUE(t.saveable());
}

// A decision to walk and strike, in the order of all its draws: sleep,
// heart, the decisive test, the kept draw and the tactic roll; then a skill
// roll when the tactic is a skill (the plain behaviour's cast chance or the
// responsive behaviour's choice); the plain behaviour then draws its side
// and its offset, while the responsive one walks to its lane without a
// draw; last the walk's stamina chance.
TEST(BattleThink, ADecisionToStrikeDrawsInItsFullOrder) {
  struct Case {
    bool responsive;
    int64_t tactic;  // member cell 39 + this: 0 attack, 2 skill
  };
  for (const Case c : {Case{false, 0}, Case{false, 2}, Case{true, 0}, Case{true, 2}}) {
    SCOPED_TRACE(std::string(c.responsive ? "responsive " : "plain ") + (c.tactic == 0 ? "attack" : "skill"));
    AttackFixture t;
    // The striker holds its job's first skill, so a skill tactic stays one.
    const int64_t skill = to_int(shipped_tables().number("2_职业配置表_Table", 1, 11));
    ASSERT_GT(skill, 0);
    RuntimeState& s = t.running({{"14", 1}, {"15", skill}, {"23", 1}, {"31", 1}});
    s.dungeon["hero_ai_enabled"] = c.responsive;
    Value& raw = s.members[static_cast<size_t>(s.member_index(t.striker))]["raw"];
    for (int64_t i = 0; i < 4; ++i) raw[static_cast<size_t>(39 + i)] = i == c.tactic ? 10000 : 0;
    t.monster()["x"] = 1000.0;
    const Value fresh = t.unit(t.striker);
    int walked = 0;
    for (uint64_t seed = 1; seed <= 300 && walked < 5; ++seed) {
      Value& u = t.unit(t.striker);
      u = fresh;
      u["x"] = 200.0;
      u["stamina"] = 1e6;
      s.rng.set_seed(seed);
      std::vector<RngDraw> log;
      s.rng.record_draws(&log);
      HeroThink::choose_action(s, u, t.member(t.striker));
      s.rng.record_draws(nullptr);
      const Value& after = t.unit(t.striker);
      if (get_text(after, "phase") != "move") continue;
      ++walked;
      std::vector<RngDraw> want = {{'i', 1, 10000}, {'i', 1, 10000}, {'i', 1, 10000}, {'i', 1, 220}, {'i', 1, 10000}};
      if (c.tactic == 2) want.push_back({'i', 1, 10000});
      if (!c.responsive) {
        const double reach = std::max(1.0, std::trunc(HeroThink::attack_reach(s, t.member(t.striker),
                                                                              get_text(after, "attack_clip"))));
        want.push_back({'i', 0, 1});
        want.push_back({'i', std::ceil(reach * 0.5), reach});
      }
      want.push_back({'i', 1, 10000});  // the walk's own stamina chance (trait 23)
      std::string got_text, want_text;
      for (const RngDraw& d : log) got_text += "(" + std::to_string(d.lo) + "," + std::to_string(d.hi) + ")";
      for (const RngDraw& d : want) want_text += "(" + std::to_string(d.lo) + "," + std::to_string(d.hi) + ")";
      EXPECT_EQ(got_text, want_text) << "seed " << seed;
    }
    EXPECT_EQ(walked, 5);
  }
}

TEST(BattleThink, ThinkTimeBoundsAreOrderedAndEqualOnesDrawNothing) {
  AttackFixture t;
  RuntimeState& s = t.running();
  const double cap = s.constant(55);
  ASSERT_GT(cap, 0);
  struct Case {
    double iq;
    std::vector<RngDraw> draws;
  };
  // No cheering: low 150; IQ at the cap: high 100; at 0.9 of it: 150.
  const std::vector<Case> cases = {
      {0, {{'i', 150, 600}}},
      {cap, {{'i', 100, 150}}},
      {0.9 * cap, {}},
  };
  for (const Case& c : cases) {
    Value member = t.member(t.striker);
    member["raw"][6] = c.iq;
    std::vector<RngDraw> log;
    s.rng.record_draws(&log);
    const double period = HeroThink::think_time(s, member);
    s.rng.record_draws(nullptr);
    if (std::fmod(0.9 * cap, 1.0) != 0 && c.draws.empty()) continue;
    EXPECT_EQ(log, c.draws) << c.iq;
    EXPECT_GE(period, HeroThink::STEP);
  }
}

}  // namespace
}  // namespace tovel::test

namespace tovel::test {
namespace {

// Every node, event and hurt voice the battle step plays is in the shipped
// audio contract and on the contract check's list of played sounds.
TEST(BattleSounds, EverySoundTheStepPlaysExists) {
  const Value audio = Value::parse(read_file(data_dir() / "audio_contract.json"));
  const std::vector<std::string> nodes = {"A018-B00918", "A018-B00709", "A018-B01141", "A018-B01143", "A018-B01145",
                                          "A018-B01147", "A018-B01246", "A018-B01247", "A018-B01263"};
  for (const std::string& node : nodes) {
    EXPECT_TRUE(has(get_object(audio, "nodes"), node)) << node;
    EXPECT_NE(std::find(AudioContractCheck::PLAYED_NODES.begin(), AudioContractCheck::PLAYED_NODES.end(), node),
              AudioContractCheck::PLAYED_NODES.end())
        << node;
  }
  for (int64_t id = 1; id <= 7; ++id) EXPECT_TRUE(has(get_object(audio, "global_events"), std::to_string(id))) << id;
  // Hurt cries: voice sets 1..8 of two takes each.
  const DataTables& d = shipped_tables();
  for (int64_t job = 1; job <= static_cast<int64_t>(d.table("2_职业配置表_Table").size()); ++job) {
    const double voice = d.number("2_职业配置表_Table", job, 23);
    EXPECT_TRUE(voice >= 1 && voice <= 8) << "job " << job;
  }
  for (const char* set : {"man1", "man2", "man3", "woman1", "woman2", "woman3", "woman4", "woman5"})
    for (const char* take : {"_1", "_2"}) EXPECT_TRUE(has(get_object(audio, "assets"), std::string(set) + take));
}

}  // namespace
}  // namespace tovel::test
