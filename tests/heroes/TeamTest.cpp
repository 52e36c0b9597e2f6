/*
 * Exercises the party-wide rules on a fixture model: tactics shares, formations, auras, team
 * levels and runes. Tests add warriors and runes, then read totals and texts through Team, Growth,
 * Balance03 and Rune033. Runes sit in slots that close up on removal, so they are addressed by
 * tokens that move with them. Rune sums depend on the balance layer switched on in the fixture,
 * and tables, balance and tuning are edited before the model is built from them.
 */
#include <gtest/gtest.h>

#include "heroes/Balance03.hpp"
#include "heroes/Growth.hpp"
#include "heroes/HeroesFixture.hpp"
#include "heroes/Rune033.hpp"
#include "heroes/Team.hpp"

namespace tovel {
namespace {

constexpr const char* RUNES = "1_符文配置表_Table";
constexpr const char* TEAM = "2_战队配置表_Table";

// Columns 15 and 16 take the job's two skills from its table row, so the count in column 14
// defaults to 2; a caller that adds a skill in column 17 passes 3 itself. Columns 15, 16, 23 and
// 24 are overwritten whatever the caller gave.
Value& warrior(test::Heroes& h, int64_t job, Value cells = Value::object()) {
  if (!has(cells, "14")) cells["14"] = 2;
  cells["15"] = h.m().number("2_职业配置表_Table", job, 11);
  cells["16"] = h.m().number("2_职业配置表_Table", job, 12);
  cells["23"] = 1;
  cells["24"] = 1;
  return h.add(1, job, cells);
}

// The weights share out 10000 among the four corners, in the order stored from column 39 on: a
// corner takes everything and the midpoint gives a quarter to each. Points outside are clamped
// first, so (600, 900) counts as (586.5, 815.5).
TEST(Team, TacticWeightsAtCornersCentreAndOutside) {
  struct Case {
    double x, y;
    std::vector<double> w;
  } cases[] = {{163.5, 815.5, {10000, 0, 0, 0}}, {586.5, 815.5, {0, 10000, 0, 0}},
               {163.5, 560.5, {0, 0, 10000, 0}}, {586.5, 560.5, {0, 0, 0, 10000}},
               {375, 688, {2500, 2500, 2500, 2500}},  {600, 900, {0, 10000, 0, 0}},
               {-50, -50, {0, 0, 10000, 0}}};
  for (const Case& c : cases) {
    const std::vector<double> w = Team::tactic_weights(c.x, c.y);
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(w[i], c.w[i], 1e-9) << c.x << "," << c.y << " weight " << i;
  }
}

TEST(Team, SetTacticsStoresTheClampedPointAndCommitsOnce) {
  test::Heroes h;
  const int64_t uid = get_int(warrior(h, 1), "uid");
  const size_t events = h.m().events.size();
  ASSERT_TRUE(Team::set_tactics(h.m(), uid, 600, 900));
  const Value raw = get(h.m().member_by_uid(uid), "raw");
  EXPECT_EQ(as_text(get(raw, 52)), "586.5,815.5");
  EXPECT_EQ(as_int(get(raw, 40)), 10000);
  ASSERT_TRUE(Team::set_tactics(h.m(), uid, 600, 900));
  EXPECT_EQ(h.m().events.size(), events + 1);
  EXPECT_EQ(get_text(h.m().events.back(), "event"), "tactics");
  // Without an active skill the skill share is dropped, not handed on (the sum falls short).
  ASSERT_TRUE(Team::set_tactics(h.m(), uid, 200.04, 600.06, false));
  const Value moved = get(h.m().member_by_uid(uid), "raw");
  EXPECT_EQ(as_text(get(moved, 52)), "200.0,600.1");
  EXPECT_EQ(as_int(get(moved, 41)), 0);
  EXPECT_LT(as_int(get(moved, 39)) + as_int(get(moved, 40)) + as_int(get(moved, 42)), 10000);
  EXPECT_TRUE(h.saveable());

  EXPECT_FALSE(Team::set_tactics(h.m(), uid, std::nan(""), 700));
  EXPECT_EQ(h.m().last_error, "战术坐标无效");
  const int64_t teacher = get_int(h.add(2, 1), "uid");
  EXPECT_FALSE(Team::set_tactics(h.m(), teacher, 300, 700));
  EXPECT_EQ(h.m().last_error, "请选择勇者");
  EXPECT_FALSE(Team::set_tactics(h.m(), 999, 300, 700));
}

TEST(Team, SkillAvailabilityNeedsAnActiveJobSkill) {
  test::Heroes h;
  Value& w = warrior(h, 1);
  EXPECT_TRUE(Team::tactics_skill_available(h.m(), w));
  w["raw"][15] = 74;  // two passive traits
  w["raw"][16] = 0;
  EXPECT_FALSE(Team::tactics_skill_available(h.m(), w));
}

TEST(Team, FormationsNeedTheirJobsAndThreeWarriorsForOddIds) {
  test::Heroes h;
  auto party = [&](std::initializer_list<int64_t> jobs) {
    h.m().members.clear();
    for (int64_t j : jobs) warrior(h, j);
    return Team::formation(h.m());
  };
  Value f = party({1, 4});
  EXPECT_EQ(get_int(f, "id"), 2);
  EXPECT_EQ(get_text(f, "kind"), "attack");
  EXPECT_DOUBLE_EQ(Team::formation_bonus(h.m(), "attack"), 0.08);
  // The bonus belongs to the active formation's kind: id 2 is an attack formation, so hp stays at
  // 0.
  EXPECT_DOUBLE_EQ(Team::formation_bonus(h.m(), "hp"), 0);
  EXPECT_EQ(get_int(party({13, 19}), "id"), 0);        // id 1 needs all three
  EXPECT_EQ(get_int(party({13, 19, 22}), "id"), 1);
  EXPECT_EQ(get_int(party({13, 19, 22, 7, 10}), "id"), 10);  // an even id wins over any odd one
  EXPECT_EQ(get_int(party({1, 1, 4}), "id"), 2);       // a job counts once however many hold it
  f = party({1});
  EXPECT_EQ(get_int(f, "id"), 0);
  EXPECT_EQ(get_text(f, "name"), "无阵型");
  EXPECT_EQ(get_text(f, "kind"), "");
  EXPECT_EQ(Team::formation_effect(h.m(), 10), "生命上限 +150.0");
  EXPECT_EQ(Team::formation_effect(h.m(), 7), "体力上限 +40.0");
  EXPECT_EQ(Team::formation_effect(h.m(), 2), "全队攻击 +8%");
  // The snapshot projects the active id into data row 52.
  warrior(h, 4);
  // Called for its side effect: jobs 1 and 4 are together again, and snapshot writes the resulting
  // id into the data row.
  h.m().snapshot();
  EXPECT_EQ(h.m().data_int(data_row::FORMATION), 2);
}

// Holders of the same aura neither add up nor compete on strength: the later member's value of 5
// is used although the first has higher numbers.
TEST(Team, AuraComesFromTheLastHolderInMemberOrder) {
  test::Heroes h;
  h.m().members.clear();
  warrior(h, 1, {{"14", 3}, {"17", 68}, {"25", 20}, {"33", 3}});  // the stronger holder first
  const int64_t later = get_int(warrior(h, 2, {{"14", 3}, {"17", 68}, {"25", 1}, {"33", 1}}), "uid");
  const Value rows = Team::aura_rows(h.m());
  ASSERT_EQ(rows.size(), 7u);
  // The seven rows stand for auras 66 to 72 in order, so aura 68 is at index 68 - 66 = 2. A row
  // without a holder has uid 0.
  const Value& row = rows[2];
  EXPECT_EQ(as_int(get(row, 4)), 68);
  EXPECT_EQ(as_int(get(row, 5)), later);
  EXPECT_DOUBLE_EQ(as_real(get(row, 3)), 5);
  EXPECT_EQ(as_int(get(rows[0], 5)), 0);
  EXPECT_EQ(Team::aura_effect(68, 5), "攻击额外获得随机1..5伤害");
  EXPECT_EQ(Team::aura_effect(69, 0.085), "忽略 8.5% 物理与魔法防御");
  // Units differ by aura: 0.085 is a fraction for 69, while 550 counts hundredths of a percent for
  // 70.
  EXPECT_EQ(Team::aura_effect(70, 550), "对幻象增加 5.5% 闪避几率");
  EXPECT_EQ(Team::aura_effect(66, 0), "当前未生效");
  EXPECT_EQ(Team::aura_effect(12, 5), "");
}

TEST(Team, TwoTeamLevelsInOneCommit) {
  test::Heroes h;
  ASSERT_EQ(h.m().team_level, 1);
  Value before = h.m().snapshot();
  // Level 1 costs 200 and level 2 costs 400, so commit raises the team by two levels and keeps the
  // remaining 37 towards the 700 of level 3.
  h.m().set_data_value(data_row::TEAM_EXPERIENCE, 200 + 400 + 37);
  ASSERT_TRUE(h.m().commit(before, "tactics", {{"member", 1}}));
  EXPECT_EQ(h.m().team_level, 3);
  EXPECT_EQ(get_int(get(h.m().events.back(), "details"), "team_levels_gained"), 2);
  EXPECT_EQ(h.m().data_value(data_row::TEAM_EXPERIENCE), 37);
  const Value bar = Team::experience_display(h.m());
  EXPECT_DOUBLE_EQ(get_real(bar, "required"), 700);
  EXPECT_DOUBLE_EQ(get_real(bar, "current"), 37);
  EXPECT_FALSE(get_bool(bar, "maximum"));
  // At the top level proficiency keeps growing; the bar shows it full.
  h.m().team_level = 21;
  h.m().set_data_value(data_row::TEAM_EXPERIENCE, 999999);
  EXPECT_EQ(Team::refresh_levels(h.m()), 0);
  EXPECT_TRUE(get_bool(Team::experience_display(h.m()), "maximum"));
  EXPECT_EQ(get(Team::experience_display(h.m()), "current"), get(Team::experience_display(h.m()), "required"));
}

// Clears the balance layers and gives the first team level 28 rune slots. The constructor runs
// before the model is built, and a test can still change the tables and call build itself.
struct Runes : test::Heroes {
  Runes() {
    balance = Value::object();  // plain sums unless a test switches a layer on
    tables[TEAM]["rows"][0][15] = 28;
  }
  std::vector<int64_t> place(std::initializer_list<int64_t> ids) {
    std::vector<int64_t> tokens;
    // add_rune returns the new token, or 0 when it refuses, so the result lines up with ids.
    for (int64_t id : ids) tokens.push_back(Team::add_rune(m(), id));
    return tokens;
  }
  int64_t id_at(size_t slot) { return as_int(get(get(m().saved_table(Team::RUNE_TABLE), slot), 0)); }
};

// A token stays with its rune while the slot changes: once slot 1 is cleared, rune 3 and its token
// move there together. The table keeps its 28 rows and the freed slot at the end reads 0.
TEST(Team, RemovingTheSecondOfFiveRunesMovesTheRestUp) {
  Runes h;
  const std::vector<int64_t> tokens = h.place({1, 2, 3, 4, 5});
  for (int64_t t : tokens) EXPECT_GT(t, 0);
  EXPECT_EQ(Team::rune_count(h.m()), 5);
  EXPECT_EQ(as_int(get(get(h.m().saved_table(Team::RUNE_COUNT_TABLE), 1), 0)), 1);
  ASSERT_TRUE(Team::delete_rune(h.m(), tokens[1]));
  EXPECT_EQ(get_text(h.m().events.back(), "event"), "rune_delete");
  const std::vector<int64_t> ids = {h.id_at(0), h.id_at(1), h.id_at(2), h.id_at(3), h.id_at(4)};
  EXPECT_EQ(ids, (std::vector<int64_t>{1, 3, 4, 5, 0}));
  EXPECT_EQ(h.m().rune_tokens[1], tokens[2]);
  EXPECT_EQ(h.m().rune_tokens[3], tokens[4]);
  EXPECT_EQ(h.m().rune_tokens[4], 0);
  EXPECT_EQ(h.m().saved_table(Team::RUNE_TABLE).size(), 28u);
  EXPECT_EQ(as_int(get(get(h.m().saved_table(Team::RUNE_COUNT_TABLE), 1), 0)), 0);
  EXPECT_TRUE(h.saveable());
  // The old token must not remove rune 3, which now sits in the same slot.
  EXPECT_FALSE(Team::delete_rune(h.m(), tokens[1]));
  EXPECT_EQ(h.m().last_error, "这枚符文已经移除");
  EXPECT_FALSE(Team::delete_rune(h.m(), 0));
  // A new rune takes the first free slot and a fresh token.
  const int64_t again = Team::add_rune(h.m(), 6);
  EXPECT_GT(again, tokens[4]);
  EXPECT_EQ(h.id_at(4), 6);
}

// A refusal returns 0 and takes no slot: after the three bad runes both places are still free, and
// the third good rune is turned away.
TEST(Team, AddingRunesIsRefusedWithoutRoomOrWithABadRune) {
  Runes h;
  h.tables[TEAM]["rows"][0][15] = 2;
  h.tables[RUNES]["rows"][9][10] = 47;  // rune 10 would write over the filled flag
  h.build();
  EXPECT_EQ(Team::add_rune(h.m(), 0), 0);
  EXPECT_EQ(Team::add_rune(h.m(), 91), 0);
  EXPECT_EQ(Team::add_rune(h.m(), 10), 0);
  EXPECT_GT(Team::add_rune(h.m(), 1), 0);
  EXPECT_GT(Team::add_rune(h.m(), 46), 0);
  EXPECT_EQ(Team::add_rune(h.m(), 2), 0);  // capacity 2
  EXPECT_EQ(Team::rune_capacity(h.m()), 2);
  // Rune 1 feeds column 2 (flat attack), rune 46 the same column.
  EXPECT_DOUBLE_EQ(Growth::rune(h.m(), 2), h.m().number(RUNES, 1, 7) + h.m().number(RUNES, 46, 7));
  EXPECT_EQ(Team::rune_description(h.m(), 0), "攻击力 +20");
  // Slot 5 exists but is empty, so it has a text of its own. Slot 28 is past the last index, 27,
  // and gives an empty string.
  EXPECT_EQ(Team::rune_description(h.m(), 5), "这个位置还没有符文");
  EXPECT_EQ(Team::rune_description(h.m(), 28), "");
}

TEST(Team, RuneDescriptionsFormatByDisplayType) {
  Runes h;
  h.place({10, 11, 20});  // column 11 (critical, fraction), 12 (critical damage), 21 (growth)
  EXPECT_EQ(Team::rune_description(h.m(), 0), "暴击率 +3.0%");
  EXPECT_EQ(Team::rune_description(h.m(), 1), "暴击伤害 +12%");
  EXPECT_EQ(Team::rune_description(h.m(), 2), "成长 +0.8");
}

// Shown numbers round exact halves away from zero, never to even.
TEST(Team, ShownNumbersRoundHalvesAwayFromZero) {
  // The values are halves on which the two roundings part: 6.5 gives 7 and not 6, 2.5 gives 3 and
  // not 2, and 0.0125 is 1.25 percent, shown as 1.3 and not 1.2.
  const std::vector<std::pair<std::string, std::string>> auras = {
      {Team::aura_effect(66, 6.5), "每10秒稳定范围 +7，并降低崩溃阈值"},
      {Team::aura_effect(67, 2.5), "每15秒恢复随机1..3生命，计入收割"},
      {Team::aura_effect(68, 0.5), "攻击额外获得随机1..1伤害"},
      {Team::aura_effect(69, 0.0125), "忽略 1.3% 物理与魔法防御"},
      {Team::aura_effect(70, 125), "对幻象增加 1.3% 闪避几率"},
      {Team::aura_effect(72, 0.0025), "陷阱减伤增加 0.3%"},
  };
  for (const auto& [shown, expected] : auras) EXPECT_EQ(shown, expected);

  Runes h;
  h.tables[RUNES]["rows"][9][6] = 0.0125;             // rune 10: a fraction shown in percent
  test::set_cell(h.tables, Team::FORMATION_TABLE, 7, 3, 40.25);
  h.place({10});
  EXPECT_EQ(Team::rune_description(h.m(), 0), "暴击率 +1.3%");
  EXPECT_EQ(Team::formation_effect(h.m(), 7), "体力上限 +40.3");
}

TEST(Team, StackedRunesUnderTheBalanceLayer) {
  Runes h;
  h.balance = {{"reward_revision", true}};
  // Index 10 of a rune's row says which column it feeds, so these three runes are made to stack in
  // column 13.
  for (int64_t id : {57, 58, 59}) h.tables[RUNES]["rows"][static_cast<size_t>(id - 1)][10] = 13;
  for (int64_t id : {57, 58, 59}) h.tables[RUNES]["rows"][static_cast<size_t>(id - 1)][6] = 0.15;
  h.build();
  h.place({57, 58, 59});
  // 0.15 + 0.15 + 0.5 x 0.15 = 0.375, capped at 0.2.
  EXPECT_DOUBLE_EQ(Growth::rune(h.m(), 13), 0.2);
  EXPECT_DOUBLE_EQ(Balance03::rune(h.m(), 3, 0.7), 0.0);  // no runes of column 3: a stacked sum of nothing
  EXPECT_DOUBLE_EQ(Balance03::rune(h.m(), 4, 0.7), 0.7);  // an unstacked column keeps its sum
}

TEST(Team, Rune033WeightsSortedValuesAndCaps) {
  Runes h;
  h.balance = {{"rune033", true}};
  h.tuning["weights"] = Value::array({1, 0.5});
  // A tuning entry holds the ordinary value, the advanced value and the cap, and sits at its
  // column number minus 2. Values are weighted from high to low, and the last weight serves for
  // the remaining runes: 0.10 + 0.025 + 0.025 = 0.15, below the cap of 0.18.
  h.tuning["columns"][9] = Value::array({0.05, 0.10, 0.18});  // column 11
  h.tuning["columns"][40] = Value::array({1, 2, 5});           // column 42: whole charges
  for (int64_t id : {55, 56}) h.tables[RUNES]["rows"][static_cast<size_t>(id - 1)][10] = 11;
  h.build();
  h.place({10, 55, 56});             // advanced 0.10, ordinary 0.05 twice
  EXPECT_NEAR(Growth::rune(h.m(), 11), 0.10 + 0.05 * 0.5 + 0.05 * 0.5, 1e-12);
  h.place({41, 86, 86});  // column 42: 2 + 1 x 0.5 + 1 x 0.5... with integer weights [1, .5, .5, 0]
  EXPECT_DOUBLE_EQ(Growth::rune(h.m(), 42), 3);
  EXPECT_DOUBLE_EQ(Rune033::total(h.m(), 43), 0);
  // The cap holds the weighted sum down.
  h.place({10});
  // A second 0.10 makes it 0.10 + 0.05 + 0.025 + 0.025 = 0.20, which the cap lowers to 0.18.
  EXPECT_NEAR(Growth::rune(h.m(), 11), 0.18, 1e-12);
  // Death runes stay within the enemy's budget.
  Value enemy = {{"hp", 1000.0}, {"max_hp", 1000.0}};
  // The budget already used is remembered on the enemy, so repeated calls take from the same 150:
  // first 100, then the remaining 50, then nothing.
  EXPECT_DOUBLE_EQ(Rune033::death_damage(h.m(), enemy, 0.1), 100);
  EXPECT_DOUBLE_EQ(Rune033::death_damage(h.m(), enemy, 0.1), 50);  // budget 0.15 x 1000
  EXPECT_DOUBLE_EQ(Rune033::death_damage(h.m(), enemy, 0.1), 0);
  EXPECT_EQ(Rune033::reward(h.m(), 6, 3), Rune033::ADVANCED_STONE);
  EXPECT_EQ(Rune033::reward(h.m(), 2, 3), Rune033::ORDINARY_STONE);
  EXPECT_EQ(Rune033::reward(h.m(), 2, 2), 0);
  EXPECT_EQ(Rune033::reward(h.m(), 9, 3), 0);
}

// Stone 98 draws from the advanced runes 1 to 45. Stone 99 keeps to the starter list at first and,
// at difficulty 5, draws from the ordinary runes 46 to 90. The draws are repeated because a single
// random one could land in range by luck.
TEST(Team, StoneDraws) {
  Runes h;
  h.balance = {{"rune033", true}};
  h.build();
  const Value& starters = get(h.tuning, "starter_runes");
  for (int i = 0; i < 200; ++i) {
    const int64_t advanced = Rune033::draw(h.m(), 98);
    EXPECT_TRUE(advanced >= 1 && advanced <= 45);
    const int64_t starter = Rune033::draw(h.m(), 99);
    EXPECT_NE(std::find(starters.begin(), starters.end(), Value(starter)), starters.end()) << starter;
  }
  h.m().set_data_value(data_row::DIFFICULTY, 5);
  for (int i = 0; i < 50; ++i) {
    const int64_t ordinary = Rune033::draw(h.m(), 99);
    EXPECT_TRUE(ordinary >= 46 && ordinary <= 90);
  }
}

TEST(Team, TuningFileFaultsNameTheKey) {
  const Value good = test::shipped_tables().file("runes033.json");
  EXPECT_TRUE(Rune033::check(good, 60).empty());
  struct Case {
    const char* key;
    Value value;
  } cases[] = {{"columns", Value::array({1, 2})}, {"weights", Value::array()}, {"starter_runes", Value::array({12})},
               {"death_max_hp_budget", 2}, {"recharge_floor_minutes", "20"}};
  for (const Case& c : cases) {
    Value t = good;
    // The change goes into a fresh copy of the good file, so faults of one case do not carry over
    // and the first fault must name this key.
    t[c.key] = c.value;
    const auto faults = Rune033::check(t, 60);
    ASSERT_FALSE(faults.empty()) << c.key;
    EXPECT_NE(faults[0].find(c.key), std::string::npos) << faults[0];
  }
  EXPECT_FALSE(Rune033::check(good, 15).empty());  // a recharge interval below 20 minutes
}

}  // namespace
}  // namespace tovel
