/*
 * Pins the numbers of the balance formulas and the rules their tuning files must meet. The first
 * tests compare pure functions with worked values; the Caps tests write reference values into the
 * dungeon record and read back how far affixes, hazards and freezes are limited. The remaining
 * tests damage tuning files, first in memory and then on disk, and expect the fault to name the
 * file, and end with the cases in which growth transfer leaves values alone.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "heroes/BalanceCurves.hpp"
#include "heroes/BalanceDataCheck.hpp"
#include "heroes/GrowthTransfer037.hpp"
#include "heroes/HeroesFixture.hpp"

namespace tovel {
namespace {

namespace BA = BalanceACandidate;

TEST(BalanceCurves, FormulaTable) {
  struct Case {
    const char* what;
    double got;
    double want;
  };
  // Doubling x doubles y between these anchors, so the curve beyond 200 is proportional and 400
  // gives 1200. Up to 200 the third argument, 77, is returned as it is.
  const Anchors armour = {{100, 300}, {200, 600}};
  // Two rows worked out: a pulse of 105.1 is below its cap of 124 and rounds up to 106. Skill gain
  // grows evenly from level 1 to 20, so level 10.5 is half way and 0.38 gives 1 + 0.19 = 1.19.
  const Case cases[] = {
      {"ref hp between anchors follows a power law", BA::interpolate(BA::REF_HP, 5), 796.588},
      {"ref hp below the first anchor", BA::interpolate(BA::REF_HP, 0.5), 600},
      {"ref hp at the first anchor", BA::interpolate(BA::REF_HP, 1), 600},
      {"ref hp at the last anchor", BA::interpolate(BA::REF_HP, 5000), 100000},
      {"ref hp beyond the last anchor", BA::interpolate(BA::REF_HP, 90000), 100000},
      {"bent tower hp in the first segment", Gradient035::tower_hp(Balance03::TOWER, 3), 500},
      {"bent tower hp in the second segment", Gradient035::tower_hp(Balance03::TOWER, 7), 1083.2},
      {"bent tower hp keeps growing past the end", Gradient035::tower_hp(Balance03::TOWER, 6000), 30554687.5},
      {"bent tower hp at an anchor", Gradient035::tower_hp(Balance03::TOWER, 50), 17500},
      {"one anchor gives its y", Gradient035::tower_hp({{10, 42}}, 500), 42},
      {"armour up to the last anchor is the interpolated value", Gradient035::tower_armor(armour, 150, 77), 77},
      {"armour beyond it follows the last power law", Gradient035::tower_armor(armour, 400, 77), 1200},
      {"pulse is capped at 1.24 of the base", Encounter034::pulse(100, 120, 0.1), 124},
      {"pulse below the cap rounds up", Encounter034::pulse(100, 100, 0.051), 106},
      {"hero ai exam health at tier 1", BA::hero_ai_encounter_health("exam", 1), 2.2},
      {"hero ai commission health at tier 1", BA::hero_ai_encounter_health("quest", 1), 2.0},
      {"hero ai exam health at tier 8", BA::hero_ai_encounter_health("exam", 8), 4.4},
      {"hero ai commission health at tier 8", BA::hero_ai_encounter_health("quest", 8), 3.6},
      {"hero ai exam health at tier 10", BA::hero_ai_encounter_health("exam", 10), 3.7},
      {"hero ai commission health past tier 8", BA::hero_ai_encounter_health("quest", 11), 3.6},
      {"transfer weight at 4x the reference level", GrowthTransfer037::weight(80, 20), 1.35},
      {"transfer weight at a quarter of it", GrowthTransfer037::weight(5, 20), 0.7},
      {"transfer weight at the reference level", GrowthTransfer037::weight(20, 20), 1.0},
      {"skill gain at level 1", GrowthTransfer037::skill_gain(0.3, 1), 1.0},
      {"skill gain at level 20", GrowthTransfer037::skill_gain(0.3, 20), 1.3},
      {"skill gain past level 20", GrowthTransfer037::skill_gain(0.3, 26), 1.3},
      {"skill gain halfway", GrowthTransfer037::skill_gain(0.38, 10.5), 1.19},
  };
  // The tolerance is a thousandth of the expected value, but never below 0.001: 17500 may be off
  // by 17.5, while 0.7 may be off by 0.001.
  for (const Case& c : cases) EXPECT_NEAR(c.got, c.want, 1e-3 * std::max(1.0, std::abs(c.want))) << c.what;
}

TEST(BalanceCurves, TowerAffixBudgetsByFloor) {
  // The budget rises at floors 50, 150, 500 and 1500. Each of them is tested together with the
  // floor just below it.
  const std::pair<int64_t, int64_t> cases[] = {{1, 1},   {10, 1},  {49, 1},  {50, 2},   {149, 2},
                                               {150, 3}, {499, 3}, {500, 4}, {1499, 4}, {1500, 5}};
  for (const auto& [floor, budget] : cases) EXPECT_EQ(BA::tier_budget(floor), budget) << "floor " << floor;
}

// `h` must stay above `m`, which refers to the model inside it. That reference does not follow
// when a test builds another model.
struct Caps : ::testing::Test {
  test::Heroes h;
  RuntimeState& m = h.m();
  // Sets only the three reference values. Boss health and impact are left to each test, since some
  // caps behave differently without them.
  void battle(double ref_hp, bool high, double dps = 1000) {
    m.dungeon["balance_ref_hp"] = ref_hp;
    m.dungeon["balance_high_risk"] = high;
    m.dungeon["balance_ref_dps"] = dps;
  }
};

TEST_F(Caps, EveryCapIsTheIdentityWithoutReferenceHp) {
  m.dungeon = Value::object();
  // An impact far below 99 and 5000 is present on purpose: without reference hp even that must not
  // limit anything.
  m.dungeon["balance03_impact"] = 10;
  for (int64_t id = 1; id <= 33; ++id) EXPECT_EQ(BA::capped_effect(m, id, 99.0), 99.0) << "affix " << id;
  EXPECT_EQ(BA::hazard_damage(m, 5000), 5000);
  Value unit = Value::object();
  EXPECT_EQ(BA::control_time(m, unit, 0, 15), 15);
  // One second after the first freeze, a halving would be due if reference hp were set; here the
  // full 15 must come back.
  EXPECT_EQ(BA::control_time(m, unit, 1, 15), 15);
}

TEST_F(Caps, EncounterCapsComeFirstThenTheGeneralOnes) {
  struct Case {
    int64_t id;
    bool high;
    double want;
  };
  // With these inputs regeneration is capped at 15 × 1000 × 0.2 / 100000 = 0.03, or 0.0375 at high
  // risk. Affix 18 gets 4% of 2000 = 80, or 5.6% = 112, both under the impact of 250, while
  // affixes 10 and 13 run into the impact itself.
  battle(2000, false);
  m.dungeon["monster"] = {{"max_hp", 100000}};
  m.dungeon["balance03_impact"] = 250;
  const Case cases[] = {
      {1, false, 0.28},  {1, true, 0.38},  {3, false, 0.28}, {5, false, 0.12},  {5, true, 0.18},
      {14, false, 0.18}, {16, true, 0.18}, {7, false, 0.16}, {9, true, 0.24},   {17, false, 0.28},
      {17, true, 0.45},
      // Regeneration: 15 × dps × share ÷ boss max hp.
      {6, false, 15 * 1000 * 0.2 / 100000.0}, {6, true, 15 * 1000 * 0.25 / 100000.0},
      // Direct hits: a share of the reference hp, at most the impact.
      {18, false, 80}, {18, true, 112}, {10, false, 250}, {13, true, 250},
      // Uncapped affixes.
      {2, false, 9999}, {33, true, 9999},
  };
  for (const Case& c : cases) {
    m.dungeon["balance_high_risk"] = c.high;
    // 9999 lies above every cap in the table, so the result is the cap; affixes 2 and 33 have none
    // and return it unchanged.
    EXPECT_NEAR(BA::capped_effect(m, c.id, 9999.0), c.want, 1e-9) << "affix " << c.id << (c.high ? " high" : "");
  }
  // 0.1 is under both caps of affix 1, 0.28 and 0.38, so the risk flag left by the last case does
  // not matter.
  EXPECT_EQ(BA::capped_effect(m, 1, 0.1), 0.1) << "values below a cap stay";
}

TEST_F(Caps, GeneralCapsWithoutTheEncounterTuning) {
  // Replaces the balance settings with gradient035 alone, which takes effect only in a newly built
  // model. From here on the test uses `plain`, and battle() is no help because it writes to `m`.
  h.balance = {{"gradient035", true}};
  RuntimeState& plain = h.build();
  plain.dungeon["balance_ref_hp"] = 2000;
  plain.dungeon["balance_high_risk"] = false;
  EXPECT_DOUBLE_EQ(BA::capped_effect(plain, 1, 9), 0.5);
  EXPECT_DOUBLE_EQ(BA::capped_effect(plain, 5, 9), 0.25);
  EXPECT_DOUBLE_EQ(BA::capped_effect(plain, 7, 9), 0.25);
  EXPECT_DOUBLE_EQ(BA::capped_effect(plain, 14, 9), 9) << "only the encounter tuning caps affix 14";
  EXPECT_DOUBLE_EQ(BA::capped_effect(plain, 6, 9), 0.0) << "no boss: no regeneration";
  // The share is 30% of 2000 = 600. With an impact present, as in the test above, the smaller of
  // the two would win.
  EXPECT_DOUBLE_EQ(BA::capped_effect(plain, 13, 9999), 600) << "no impact: the share alone";
  plain.dungeon["balance_high_risk"] = true;
  EXPECT_DOUBLE_EQ(BA::capped_effect(plain, 17, 9), 0.6);
  EXPECT_DOUBLE_EQ(BA::capped_effect(plain, 3, 9), 0.7);
}

TEST_F(Caps, HazardHitsAreHeldToImpactAndAShareOfReferenceHp) {
  battle(2000, false);
  // The share is 18% of 2000 = 360, and 25% = 500 at high risk. The impact of 300 then undercuts
  // 500, and a hit of 120 is below both limits and passes unchanged.
  EXPECT_DOUBLE_EQ(BA::hazard_damage(m, 9999), 360);
  m.dungeon["balance_high_risk"] = true;
  EXPECT_DOUBLE_EQ(BA::hazard_damage(m, 9999), 500);
  m.dungeon["balance03_impact"] = 300;
  EXPECT_DOUBLE_EQ(BA::hazard_damage(m, 9999), 300);
  EXPECT_DOUBLE_EQ(BA::hazard_damage(m, 120), 120);
}

TEST_F(Caps, RepeatedFreezesWithinFiveSecondsAreHalved) {
  battle(2000, false);
  // The hero record carries the end of the last freeze between calls, so the order of the calls
  // matters. The first ends at 3 + 15 = 18, and 22.9 is 4.9 s after that. The halved freeze ends
  // at 30.4, the next at 37.9, and 42.9 is a full 5 s later. Halving always applies to the 15
  // asked for, so it does not pile up to 3.75.
  Value hero = Value::object();
  EXPECT_DOUBLE_EQ(BA::control_time(m, hero, 3, 15), 15) << "the first one lasts in full";
  EXPECT_DOUBLE_EQ(get_real(hero, "balance_control_end"), 18);
  EXPECT_DOUBLE_EQ(BA::control_time(m, hero, 22.9, 15), 7.5) << "within 5 s of its end";
  EXPECT_DOUBLE_EQ(BA::control_time(m, hero, 30.4, 15), 7.5) << "a third right after is halved again";
  EXPECT_DOUBLE_EQ(BA::control_time(m, hero, 42.9, 15), 15) << "5 s clear of the last end";
}

TEST(BalanceTuning, ShippedFilesPassAndCraftedFaultsNameTheKey) {
  const DataTables& shipped = test::shipped_tables();
  DataCheck::Registry r;
  // Only the balance needs are registered, so faults of other tables cannot show up in the
  // results.
  BalanceDataCheck::add_needs(r);
  const auto clean = DataCheck::check(shipped, r);
  EXPECT_TRUE(clean.empty()) << DataCheck::summary(clean);

  struct Case {
    const char* file;
    const char* key;
    Value value;
    const char* words;
  };
  // Each row breaks one rule, for example a negative armour, anchors whose x falls from 5 to 1, a
  // curve with a single anchor, or a number given as text. A null value stands for removing the
  // key.
  const Case cases[] = {
      {"encounter034.json", "exam_affix_level", Value::array({0, 1, 1, 1, 1, 1, 1, 1, 1, 1}), "exam_affix_level"},
      {"encounter034.json", "exam_hp", Value::array({1, 2, 3}), "exam_hp"},
      {"encounter034.json", "armor", Value::array({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, -1}), "armor"},
      {"encounter034.json", "tower_hp", Value::array({Value::array({5, 10}), Value::array({1, 20})}), "tower_hp"},
      {"encounter034.json", "tower_armor", Value::array({Value::array({1, 10})}), "tower_armor"},
      {"encounter034.json", "route_hp", Value::array(), "route_hp"},
      {"encounter035.json", "tower_impact", Value::array({Value::array({1, 0}), Value::array({2, 5})}), "tower_impact"},
      {"encounter035.json", "tower_minion_ratio", "0.6", "tower_minion_ratio"},
      {"encounter035.json", "tower_growth", Value::array({Value::array({1, 1}), Value::array({5, 2})}), "tower_growth"},
      {"growth_transfer037.json", "4", Value::object(), "reference_level"},
      {"growth_transfer037.json", "11", Value(), "\"11\" is missing"},
  };
  for (const Case& c : cases) {
    // Every case starts from its own copy of the shipped tables, so faults do not add up from row
    // to row.
    DataTables d = shipped;
    Value file = d.file(c.file);
    if (c.value.is_null())
      file.erase(c.key);
    else
      file[c.key] = c.value;
    d.set_file(c.file, file);
    const auto faults = DataCheck::check(d, r);
    bool named = false;
    // One fault that names both the file and the expected words is enough; further faults caused
    // by the same edit are allowed.
    for (const auto& f : faults) named = named || (f.file == c.file && f.what.find(c.words) != std::string::npos);
    EXPECT_TRUE(named) << c.file << " " << c.key << ": " << DataCheck::summary(faults);
  }
}

TEST(BalanceTuning, AMissingOrBrokenFileStopsStartUpNamingIt) {
  for (const char* name : {"encounter034.json", "encounter035.json", "growth_transfer037.json"}) {
    test::TempDir data;
    test::TempDir user;
    // Works on a copy in a temporary folder, because the files are cut, removed and rewritten
    // below.
    for (const auto& entry : std::filesystem::directory_iterator(test::data_dir()))
      if (entry.is_regular_file()) std::filesystem::copy_file(entry.path(), data.path() / entry.path().filename());
    {
      // The inner block closes the stream, so the text is on disk before load_data reads it. The
      // array is left open, which makes the file invalid JSON.
      std::ofstream cut(data.path() / name, std::ios::trunc);
      cut << "{\"exam_hp\": [";
    }
    LocalFiles files(data.str(), user.str());
    DataTables tables;
    std::string error;
    EXPECT_FALSE(World::load_data(files, tables, &error));
    EXPECT_NE(error.find(name), std::string::npos) << error;
    std::filesystem::remove(data.path() / name);
    EXPECT_FALSE(World::load_data(files, tables, &error));
    EXPECT_NE(error.find(name), std::string::npos) << error;
    {
      std::ofstream shaped(data.path() / name, std::ios::trunc);
      // This time the JSON is valid, so parsing succeeds and the content check has to refuse it.
      shaped << "{\"exam_hp\": []}";
    }
    EXPECT_FALSE(World::load_data(files, tables, &error)) << name << " misshapen";
    EXPECT_NE(error.find(name), std::string::npos) << error;
  }
}

TEST(GrowthTransfer, NoStageOrNoRecordMeansNoTransfer) {
  test::Heroes h;
  RuntimeState& m = h.m();
  Value& member = h.add(1, 1);
  const GrowthTransfer037::Adjustment none = GrowthTransfer037::adjustment(m, member, 0);
  EXPECT_EQ(none.level, 0);
  EXPECT_EQ(none.equipment, 0);
  // Stage 0 means no stage, and stage 99 has no record in the tuning; in both cases the attack of
  // 123 comes back unchanged.
  EXPECT_EQ(GrowthTransfer037::attack(m, member, 123, 0), 123);
  EXPECT_EQ(GrowthTransfer037::attack(m, member, 123, 99), 123);
  EXPECT_EQ(GrowthTransfer037::skill(m, member, 5, 3), 1.0) << "a trait not held";
  // A level-1 member at stage 1 gets the least weight of the level bonus.
  const Value& row = *find(GrowthTransfer037::tuning(m), "1");
  // The expected bonus is the stage's level_attack times the weight for level 1 against the
  // stage's reference level.
  EXPECT_NEAR(GrowthTransfer037::adjustment(m, member, 1).level,
              get_real(row, "level_attack") * GrowthTransfer037::weight(1, get_real(row, "reference_level")), 1e-9);
}

}  // namespace
}  // namespace tovel
