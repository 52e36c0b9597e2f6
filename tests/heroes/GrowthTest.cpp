#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "heroes/Growth.hpp"
#include "heroes/HeroesFixture.hpp"

namespace tovel {
namespace {

constexpr const char* TRAITS = "2_角色特性配置表_Table";
constexpr const char* LEVELS = "2_升级配置表_Table";

// One warrior of job 1 holding the given traits (slot 2 on) at level 1, grade 1.
Value& warrior(test::Heroes& h, std::initializer_list<int64_t> traits, Value cells = Value::object()) {
  h.m().members.clear();
  cells["14"] = 2 + static_cast<int64_t>(traits.size());
  cells["15"] = 4;
  cells["16"] = 122;
  int64_t slot = 0;
  for (int64_t s = 0; s < 8; ++s) {
    cells[std::to_string(23 + s)] = 1;
    cells[std::to_string(31 + s)] = 1;
  }
  for (int64_t t : traits) cells[std::to_string(17 + slot++)] = t;
  return h.add(1, 1, cells);
}

TEST(Growth, TraitValueFromLevelOneToTheCap) {
  test::Heroes h;
  // Trait 74: base 0.1, grade tops 0.3 / 0.4 / 0.5; the cap (constant 17) is 20.
  struct Case {
    int64_t level, grade;
    double value;
  } cases[] = {{1, 1, 0.1}, {1, 3, 0.1}, {20, 1, 0.1 + 0.2 * 19 / 20}, {20, 3, 0.1 + 0.4 * 19 / 20},
               {10, 7, 0.1 + 0.4 * 9 / 20}, {10, 0, 0.1 + 0.2 * 9 / 20}};
  for (const Case& c : cases) {
    Value& w = warrior(h, {74});
    w["raw"][25] = c.level;
    w["raw"][33] = c.grade;
    EXPECT_NEAR(Growth::trait_value(h.m(), get(w, "raw"), 74), c.value, 1e-12) << c.level << "/" << c.grade;
  }
  Value& w = warrior(h, {74});
  EXPECT_EQ(Growth::trait_value(h.m(), get(w, "raw"), 95), 0.0);  // not held
  w["raw"][14] = 9;                                                 // read as 8 slots
  EXPECT_NEAR(Growth::trait_value(h.m(), get(w, "raw"), 74), 0.1, 1e-12);
  w["raw"][14] = -1;
  EXPECT_EQ(Growth::trait_value(h.m(), get(w, "raw"), 74), 0.0);
  w["raw"][14] = "3";  // a count saved as text
  EXPECT_NEAR(Growth::trait_value(h.m(), get(w, "raw"), 74), 0.1, 1e-12);
}

TEST(Growth, ChanceAlwaysTakesExactlyOneDraw) {
  test::Heroes h;
  for (double amount : {0.0, -5.0, std::nan(""), 10000.0, 25000.0, 5000.0}) {
    Rng replay = h.m().rng;
    const int64_t draw = replay.randi_range(1, 10000);
    const bool passed = Growth::chance(h.m(), amount);
    EXPECT_EQ(h.m().rng.state(), replay.state()) << amount;
    const double held = std::isnan(amount) ? 0 : std::clamp(amount, 0.0, 10000.0);
    EXPECT_EQ(passed, static_cast<double>(draw) <= held) << amount;
  }
  EXPECT_FALSE(Growth::chance(h.m(), 0));
  EXPECT_TRUE(Growth::chance(h.m(), 10000));
}

TEST(Growth, CapAndRequirementFollowTraits) {
  test::Heroes h;
  Value& w = warrior(h, {95}, {{"9", 299}});
  // Trait 95 at level 1 adds 2 levels: 301 is held to the 300 rows of the table.
  EXPECT_EQ(Growth::effective_cap(h.m(), w), 300);
  w["raw"][9] = -10;
  EXPECT_EQ(Growth::effective_cap(h.m(), w), 1);
  h.tables[TRAITS]["rows"][73][6] = 0.5;  // trait 74 costs half again
  h.build();
  Value& dear = warrior(h, {74});
  EXPECT_DOUBLE_EQ(Growth::xp_required(h.m(), dear), 60 * 1.5);
  EXPECT_EQ(get_int(Growth::add_experience(h.m(), dear, 89), "levels"), 0);
  const Value r = Growth::add_experience(h.m(), dear, 1);
  EXPECT_EQ(get_int(r, "levels"), 1);
  // Only the table's 60 is taken from the 90 gathered.
  EXPECT_DOUBLE_EQ(as_real(get(get(dear, "raw"), 4)), 30);
}

TEST(Growth, ThreePaidLevelsMakeTwentyFourDrawsAndOneExclusiveEffectEach) {
  test::Heroes h;
  // Weak, attack and IQ effects that always pass: only the first applies.
  for (int64_t t : {56, 33, 30}) h.tables[TRAITS]["rows"][static_cast<size_t>(t - 1)][6] = 10000;
  h.build();
  Value& w = warrior(h, {56, 33, 30}, {{"6", 80}, {"10", 12}, {"11", 48}, {"12", 520}});
  h.m().pending_presentations.clear();
  Rng replay = h.m().rng;
  for (int level = 0; level < 3; ++level) {
    for (int i = 0; i < 6; ++i) replay.randi_range(1, 10000);
    replay.randi_range(0, 1);
    replay.randi_range(1, 10000);
  }
  const Value r = Growth::add_experience(h.m(), w, 60 + 180 + 330);
  EXPECT_EQ(h.m().rng.state(), replay.state());
  EXPECT_EQ(get_int(r, "levels"), 3);
  EXPECT_EQ(as_int(get(get(w, "raw"), 3)), 4);
  EXPECT_DOUBLE_EQ(as_real(get(get(w, "raw"), 4)), 0);
  EXPECT_DOUBLE_EQ(get_real(r, "iq"), -6);  // three times the weak loss of 2
  EXPECT_DOUBLE_EQ(as_real(get(get(w, "raw"), 6)), 74);
  int weak = 0, others = 0;
  for (const Value& cue : h.m().pending_presentations) {
    if (get_text(cue, "kind") != "source_notice") continue;
    (get_int(cue, "id") == 19 ? weak : others)++;
  }
  EXPECT_EQ(weak, 3);
  EXPECT_EQ(others, 0);
  // Each level: hp += ceil(42 x 12 / 10) = 51, attack += ceil(5 x 12 / 10) = 6.
  EXPECT_DOUBLE_EQ(as_real(get(get(w, "raw"), 12)), 520 + 3 * 51);
  EXPECT_DOUBLE_EQ(as_real(get(get(w, "raw"), 11)), 48 + 3 * 6);
  EXPECT_DOUBLE_EQ(as_real(get(get(w, "raw"), 8)), 520 + 3 * 51);
  EXPECT_EQ(get_int(w, "level"), 4);  // the named keys follow the cells
  EXPECT_TRUE(h.saveable());
}

TEST(Growth, ExperienceRefusalsChangeNothingAndDrawNothing) {
  test::Heroes h;
  Value& w = warrior(h, {});
  w["raw"][4] = 12;
  const Value before = w;
  const uint64_t state = h.m().rng.state();
  for (double amount : {-1.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
    EXPECT_EQ(Growth::add_experience(h.m(), w, amount), Growth::zero_experience());
    EXPECT_EQ(Growth::shared_experience(h.m(), w, amount, "battle"), Growth::zero_experience());
  }
  EXPECT_EQ(Growth::shared_experience(h.m(), w, 100, "arena"), Growth::zero_experience());
  Value teacher = h.add(2, 1);
  EXPECT_EQ(Growth::add_experience(h.m(), teacher, 100), Growth::zero_experience());
  EXPECT_EQ(h.m().rng.state(), state);
  EXPECT_EQ(h.m().members[0], before);
  // At the cap experience is cleared and nothing is gained.
  Value& capped = h.m().members[0];
  capped["raw"][9] = 1;
  EXPECT_EQ(Growth::add_experience(h.m(), capped, 500), Growth::zero_experience());
  EXPECT_DOUBLE_EQ(as_real(get(get(capped, "raw"), 4)), 0);
  // A short record is left alone.
  Value shorty = capped;
  shorty["raw"].erase(80);
  shorty["raw"][9] = 50;
  EXPECT_EQ(Growth::add_experience(h.m(), shorty, 500), Growth::zero_experience());
}

TEST(Growth, SharedExperienceSplitsThePoolWithTheFloor) {
  test::Heroes h;
  h.tables[TRAITS]["rows"][52][6] = 5;  // trait 53 sinks the battle multiplier below 0.2
  h.build();
  warrior(h, {});
  h.add(1, 2, {{"14", 2}, {"15", 123}, {"16", 124}, {"23", 1}, {"24", 1}});
  h.add(1, 3, {{"14", 1}, {"15", 53}, {"23", 1}, {"31", 1}});
  h.add(2, 1);
  Value& plain = h.m().members[0];
  EXPECT_EQ(get_int(Growth::shared_experience(h.m(), plain, 100, "battle"), "levels"), 0);
  EXPECT_DOUBLE_EQ(as_real(get(get(plain, "raw"), 4)), 25);
  Value& slow = h.m().members[2];
  Growth::shared_experience(h.m(), slow, 100, "battle");
  EXPECT_DOUBLE_EQ(as_real(get(get(slow, "raw"), 4)), 5);  // ceil(25 x 0.2)
  // Trait 53 is a battle trait: expeditions pay the full share.
  Growth::shared_experience(h.m(), slow, 100, "expedition");
  EXPECT_DOUBLE_EQ(as_real(get(get(slow, "raw"), 4)), 30);
  EXPECT_DOUBLE_EQ(Growth::training_experience(h.m(), plain, 40), 40);
  EXPECT_DOUBLE_EQ(Growth::training_experience(h.m(), plain, -1), 0);
}

TEST(Growth, ProficiencyRaisesTraitLevelsAndKeepsTheSurplusAtTheCap) {
  test::Heroes h;
  Value& w = warrior(h, {74});
  const double to_two = h.m().number(LEVELS, 1, 2);
  Value r = Growth::grant_skill_xp(h.m(), w, 0, to_two + 3.4);
  EXPECT_EQ(get_int(r, "levels"), 1);
  EXPECT_DOUBLE_EQ(get_real(r, "xp"), to_two + 3);  // rounded half up
  EXPECT_EQ(as_int(get(get(w, "raw"), 23)), 2);
  EXPECT_DOUBLE_EQ(as_real(get(get(w, "raw"), 44)), 3);
  // From level 19 past the cap of 20: the rest stays in the cell.
  w["raw"][23] = 19;
  w["raw"][44] = 0;
  r = Growth::grant_skill_xp(h.m(), w, 0, h.m().number(LEVELS, 19, 2) + 7);
  EXPECT_EQ(get_int(r, "levels"), 1);
  EXPECT_EQ(as_int(get(get(w, "raw"), 23)), 20);
  EXPECT_DOUBLE_EQ(as_real(get(get(w, "raw"), 44)), 7);
  // At the cap, beyond the filled slots, or with a bad amount nothing happens.
  const Value none = {{"levels", 0}, {"xp", 0.0}};
  EXPECT_EQ(Growth::grant_skill_xp(h.m(), w, 0, 50), none);
  EXPECT_EQ(Growth::grant_skill_xp(h.m(), w, 3, 50), none);
  EXPECT_EQ(Growth::grant_skill_xp(h.m(), w, -1, 50), none);
  EXPECT_EQ(Growth::grant_skill_xp(h.m(), w, 1, std::nan("")), none);
  EXPECT_EQ(Growth::grant_skill_xp(h.m(), w, 1, 0), none);
}

TEST(Growth, OneSkillJobsRaiseNoEmptySlot) {
  test::Heroes h;
  Value& w = warrior(h, {});
  w["raw"][14] = 1;
  w["raw"][16] = 0;
  int64_t raised = 0;
  for (int i = 0; i < 12; ++i) {
    w["raw"][4] = 0;
    w["raw"][3] = 1;
    raised += get_int(Growth::add_experience(h.m(), w, 60), "skill_levels");
  }
  EXPECT_EQ(as_int(get(get(w, "raw"), 24)), 1);  // slot 1 never rose
  EXPECT_EQ(as_int(get(get(w, "raw"), 23)), 1 + raised);
  EXPECT_LT(raised, 12);
}

TEST(Growth, TeacherInnatesComeOnceAndNeverBeyondEightTraits) {
  test::Heroes h;
  h.m().members.clear();
  // Teacher role 1 brings traits 16 and 31.
  Value& t = h.add(2, 1, {{"10", 1}, {"11", 3}, {"19", 1}, {"27", 1}});
  Growth::add_teacher_innates(h.m(), t, false);
  EXPECT_EQ(as_int(get(get(t, "raw"), 10)), 3);
  EXPECT_EQ(as_int(get(get(t, "raw"), 12)), 16);
  EXPECT_EQ(as_int(get(get(t, "raw"), 13)), 31);
  EXPECT_EQ(as_int(get(get(t, "raw"), 20)), 1);
  EXPECT_EQ(get_int(t, "generation_revision"), 2);
  const Value once = t;
  Growth::add_teacher_innates(h.m(), t, true);
  EXPECT_EQ(get(t, "raw"), get(once, "raw"));
  // Role 4 teaches a linked trait (its trait 27 asks for one): the first candidate without random levels.
  Value& linked = h.add(2, 4, {{"10", 1}, {"11", 3}, {"19", 1}, {"27", 1}});
  Growth::add_teacher_innates(h.m(), linked, false);
  EXPECT_EQ(as_int(get(get(linked, "raw"), 12)), 27);
  EXPECT_EQ(as_int(get(get(linked, "raw"), 36)), h.m().number("2_职业特性随机表_Table", 1, 1));
  Value full = h.add(2, 1, {{"10", 8}});
  for (int s = 0; s < 8; ++s) full["raw"][static_cast<size_t>(11 + s)] = 1 + s;
  const Value cells = get(full, "raw");
  Growth::add_teacher_innates(h.m(), full, true);
  EXPECT_EQ(get(full, "raw"), cells);
}

}  // namespace
}  // namespace tovel
