// Fighters and action profiles: what goes into a duel before the first step.
#include <fstream>
#include <functional>
#include <sstream>

#include <gtest/gtest.h>

#include "arena/DuelFixture.hpp"
#include "heroes/Team.hpp"

namespace tovel::arena {
namespace {

using test::duel_tables;
using test::entry;

// One role with the given columns, its animation and a small trait table.
DuelTables crafted(double base_hp, double base_attack, std::array<int64_t, 3> frames,
                   std::array<std::array<int64_t, 2>, 3> impacts, int64_t skill1, int64_t skill2) {
  // The single role and its animation sit at index 0 and are asked for as role 1, since role
  // numbers start at 1.
  DuelTables t;
  DuelTables::Role r;
  r.job = "剑士";
  r.move_speed = 120;
  r.base_hp = base_hp;
  r.base_attack = base_attack;
  r.skill1 = skill1;
  r.skill2 = skill2;
  r.reach = 0.5;
  r.skill_reach = 110;
  r.skill2_reach = 130;
  r.first_skill_chance = 6000;
  t.roles.push_back(r);
  DuelTables::Animation a;
  a.frames = frames;
  a.impacts = impacts;
  t.animations.push_back(a);
  // Each pair is force, then stamina cost, and skill numbers count from 1: skill 2 reads {1.7, 25}
  // and skill 3 reads {3.0, 50}.
  t.traits = {{1.0, 10.0}, {1.7, 25.0}, {3.0, 50.0}};
  return t;
}

TEST(DuelSetup, RosterEntryBecomesConfiguration) {
  DuelTables t = crafted(800, 20, {6, 6, 6}, {}, 2, 3);
  FighterConfig c0 = DuelBattle::ranked_config(t, entry(1, 0, 3000, 6000));
  EXPECT_EQ(c0.hp, 1273);  // base HP capped at 650
  EXPECT_DOUBLE_EQ(c0.defense, 48.0);
  EXPECT_DOUBLE_EQ(c0.attack, 123.0);  // base attack clamped to 16
  EXPECT_DOUBLE_EQ(c0.reach, 1.0);
  EXPECT_DOUBLE_EQ(*c0.skill_reach, 110.0);
  // Fighting speed comes out below the 120 in the role's column, while the retreat uses the full
  // 120.
  EXPECT_DOUBLE_EQ(c0.speed, 114.0);
  EXPECT_DOUBLE_EQ(*c0.retreat_speed, 120.0);
  EXPECT_DOUBLE_EQ(c0.skill_bonus, 0.0);
  EXPECT_EQ(c0.job, "剑士");
  // Roster entries hold the tactic point at ten times the scale tactic_weights takes: 3000, 6000
  // becomes 300.0, 600.0.
  auto w = Team::tactic_weights(300.0, 600.0);
  ASSERT_TRUE(c0.tactic);
  for (size_t i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ((*c0.tactic)[i], w[i]);

  // The talent factor applies to the unrounded HP. 1272.5 × 1.04 is 1323.4 and gives 1323, whereas
  // rounding to 1273 first would give 1324.
  EXPECT_EQ(DuelBattle::ranked_config(t, entry(1, 1)).hp, 1323);  // round(1272.5 × 1.04)
  FighterConfig c2 = DuelBattle::ranked_config(t, entry(1, 2));
  EXPECT_EQ(c2.hp, 1273);
  EXPECT_DOUBLE_EQ(c2.skill_bonus, 0.08);
  EXPECT_DOUBLE_EQ(DuelBattle::ranked_config(crafted(100, 2, {6, 6, 6}, {}, 0, 0), entry(1)).attack, 90.0);
}

TEST(DuelSetup, ActionProfilesFromAnimationAndTraits) {
  struct Case {
    const char* what;
    std::array<int64_t, 2> cells;
    std::vector<double> hits;
  };
  const Case cases[] = {
      {"no valid cell hits on the last frame", {0, 0}, {0.54}},
      {"cells past the clip are ignored", {-1, 11}, {0.54}},
      {"one cell of 3", {3, 0}, {0.12}},
      {"equal cells hit once", {4, 4}, {0.18}},
      {"cells are sorted", {9, 2}, {0.06, 0.48}},
  };
  // A frame lasts 0.06 s and cells count from 1, so cell n hits at (n − 1) × 0.06: cell 3 at 0.12
  // and cell 9 at 0.48. With no usable cell the hit falls on frame 10, at 0.54, shortly before the
  // clip ends at 0.6.
  for (const Case& c : cases) {
    DuelTables t = crafted(500, 10, {10, 10, 10}, {{c.cells, c.cells, c.cells}}, 2, 3);
    auto p = DuelBattle::action_profiles(t, 1);
    ASSERT_EQ(p.size(), 3u);
    ASSERT_EQ(p[0].hits.size(), c.hits.size()) << c.what;
    for (size_t i = 0; i < c.hits.size(); ++i) EXPECT_NEAR(p[0].hits[i], c.hits[i], 1e-12) << c.what;
    EXPECT_NEAR(p[0].duration, 0.6, 1e-12);
  }
  // Skill 2 clamps force 1.7 / stamina 25 as they are; skill 3's 3.0 / 50 clamp to 2.1 / 36.
  auto p = DuelBattle::action_profiles(crafted(500, 10, {4, 6, 8}, {}, 2, 3), 1);
  EXPECT_EQ(p[0].clip, Pose::ATTACK);
  EXPECT_EQ(p[0].skill, 0);
  EXPECT_DOUBLE_EQ(p[0].stamina, 14.0);
  EXPECT_DOUBLE_EQ(p[0].force, 1.0);
  EXPECT_EQ(p[1].clip, Pose::SKILL);
  EXPECT_DOUBLE_EQ(p[1].force, 1.7);
  EXPECT_DOUBLE_EQ(p[1].stamina, 25.0);
  EXPECT_EQ(p[2].clip, Pose::SKILL2);
  EXPECT_DOUBLE_EQ(p[2].force, 2.1);
  EXPECT_DOUBLE_EQ(p[2].stamina, 36.0);
  // A missing skill (0) and one past the trait table both fall back.
  for (int64_t skill : {int64_t{0}, int64_t{4}, int64_t{-2}}) {
    // With three traits, 4 is the first number past the table. The profile keeps the skill number
    // it was given and only force and stamina fall back, so code that looks at the number still
    // sees it.
    auto q = DuelBattle::action_profiles(crafted(500, 10, {4, 6, 8}, {}, skill, skill), 1);
    EXPECT_EQ(q[1].skill, skill);
    EXPECT_DOUBLE_EQ(q[1].stamina, 22.0);
    EXPECT_DOUBLE_EQ(q[1].force, 1.0);
    // No impact cells are given, so the hit is on the last of the 8 frames: 7 × 0.06 = 0.42.
    EXPECT_NEAR(q[2].hits.at(0), 0.42, 1e-12);
  }
}

TEST(DuelSetup, DemoPresetLineupAndNames) {
  DuelBattle duel(duel_tables());
  duel.setup("左", "右", 7, {2, 3});  // two roles are ignored
  ASSERT_EQ(duel.fighters().size(), 6u);
  const int64_t roles[] = {1, 4, 11, 1, 4, 11};
  // The right side mirrors the left about x = 375: 290 and 460, 200 and 550, 110 and 640 each add
  // up to 750. The first fighter of a side stands nearest the middle.
  const double xs[] = {290, 200, 110, 460, 550, 640};
  for (size_t i = 0; i < 6; ++i) {
    const Fighter& f = duel.fighters()[i];
    EXPECT_EQ(f.config.role, roles[i]);
    EXPECT_EQ(f.uid, static_cast<int64_t>(i) + 1);
    EXPECT_DOUBLE_EQ(f.x, xs[i]);
    EXPECT_DOUBLE_EQ(f.facing, i < 3 ? 1.0 : -1.0);
    // Thinking starts staggered by place in the team, at 0, 0.11 and 0.22 s, and is the same for
    // both sides.
    EXPECT_DOUBLE_EQ(f.think_left, static_cast<double>(i % 3) * 0.11);
    EXPECT_FALSE(f.config.tactic);
    EXPECT_EQ(f.config.actions.size(), 3u);
    EXPECT_DOUBLE_EQ(f.config.first_skill_weight, 0.6);
  }
  EXPECT_EQ(duel.fighters()[1].hp, 950);
  EXPECT_EQ(duel.fighter_name(duel.fighters()[0]), "剑士");
  EXPECT_EQ(duel.players()[1], "右");

  // Exactly three roles replace the line-up, and both sides get the same three: index 4 is the
  // second fighter on the right, so role 6.
  duel.setup("", "", 7, {5, 6, 7});
  EXPECT_EQ(duel.fighters()[4].config.role, 6);
  EXPECT_EQ(duel.fighters()[4].hp, 950);  // the other preset values stay

  RosterEntry named = entry(2);
  named.name = "  ";
  duel.setup_ranked("", "", 1, {{{named, entry(3), entry(4)}, {entry(5), entry(6), entry(7)}}});
  // A name of blanks still counts as a name and is shown as it is. The next fighter was given none
  // and takes the text from the role table.
  EXPECT_EQ(duel.fighter_name(duel.fighters()[0]), "  ");
  EXPECT_EQ(duel.fighter_name(duel.fighters()[1]), "枪兵");
}

TEST(DuelSetup, DamageOrderKeepsTiesInFighterOrder) {
  DuelBattle duel(duel_tables());
  duel.setup("", "", 1);
  EXPECT_EQ(duel.damage_order(), (std::vector<int64_t>{0, 1, 2, 3, 4, 5}));
  // Fighters 1 and 4 tie at 50 damage. The order runs from most damage to least, and a tie goes to
  // the lower index, so 1 comes before 4 and the three at zero stay 0, 2, 3.
  duel.fighter_for_test(4).damage = 50;
  duel.fighter_for_test(1).damage = 50;
  duel.fighter_for_test(5).damage = 80;
  EXPECT_EQ(duel.damage_order(), (std::vector<int64_t>{5, 1, 4, 0, 2, 3}));
}

TEST(DuelSetup, SetupsDrawNothing) {
  DuelBattle duel(duel_tables());
  duel.setup("", "", 99);
  Rng fresh(99);
  // A generator fresh from the seed has the same state, so the first draw of a duel is made by its
  // steps. A draw added to a setup would shift the whole duel.
  EXPECT_EQ(duel.rng().state(), fresh.state());
  duel.setup_ranked("", "", 99, {{{entry(1), entry(2), entry(3)}, {entry(4), entry(5), entry(6)}}});
  EXPECT_EQ(duel.rng().state(), fresh.state());
}

}  // namespace
}  // namespace tovel::arena

namespace tovel::arena {
namespace {

TEST(DuelTablesLoad, RefusesTablesTheDuelCannotRun) {
  std::ifstream in(test::fixture("arena/duel_tables.json"));
  std::stringstream text;
  text << in.rdbuf();
  const Value good = Value::parse(text.str());
  // The undamaged tables must load, or the refusals below would prove nothing about the damage
  // done.
  ASSERT_TRUE(DuelTables::from_legacy(good));
  struct Case {
    const char* what;
    std::function<void(Value&)> damage;
  };
  const Case cases[] = {
      {"no role table", [](Value& t) { t.erase("2_职业配置表_Table"); }},
      {"no animation table", [](Value& t) { t.erase("2_角色动画配置表_Table"); }},
      {"an animation row short", [](Value& t) { t["2_角色动画配置表_Table"]["rows"].erase(23); }},
      {"base HP a text", [](Value& t) { t["2_职业配置表_Table"]["rows"][3][3] = "多"; }},
      {"reach blank", [](Value& t) { t["2_职业配置表_Table"]["rows"][0][12] = ""; }},
      {"frame count null", [](Value& t) { t["2_角色动画配置表_Table"]["rows"][5][2] = nullptr; }},
  };
  for (const Case& c : cases) {
    // Each case damages its own copy, so one refusal cannot come from an earlier case.
    Value t = good;
    c.damage(t);
    std::string error;
    EXPECT_FALSE(DuelTables::from_legacy(t, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }

  // Numbers past the 64-bit range saturate instead of wrapping.
  Value huge = good;
  // Column 10 of a role row is read as skill1, and column 1 of an animation row as the first frame
  // count. Casting a double beyond the int64_t range is undefined in C++, so the loader has to
  // limit the value before it converts.
  huge["2_职业配置表_Table"]["rows"][0][10] = 1e30;
  huge["2_角色动画配置表_Table"]["rows"][0][1] = -1e30;
  auto tables = DuelTables::from_legacy(huge);
  ASSERT_TRUE(tables);
  EXPECT_EQ(tables->roles[0].skill1, INT64_MAX);
  EXPECT_EQ(tables->animations[0]->frames[0], INT64_MIN);
}

}  // namespace
}  // namespace tovel::arena
