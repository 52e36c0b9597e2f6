/*
 * Tests how gear is rolled, upgraded with gold and given stars, each on a state from ItemRig.
 * Drawing tests seed the state's generator and often replay the same seed in a second Rng, so both
 * the result and the number of draws are pinned. Upgrade tests ask for a plan first and then apply
 * it, sometimes with the plan's chance overwritten to force a failure. Rolled items keep their
 * source values in gear_roll, older ones in gold_upgrade_base, and the stat cells are rebuilt from
 * these.
 */
#include <gtest/gtest.h>

#include <set>

#include "heroes/Equipment032.hpp"
#include "heroes/ItemFixture.hpp"

namespace tovel {
namespace {

using namespace test;
namespace E = Equipment032;

// The cell number picks the rounding: cells 2 and 6 go to whole points, while 4, 8 and 11 keep
// four decimals. Halves move away from zero, so -54.5 becomes -55.
TEST(GearRoll, CleanRoundsPointsWholeAndFractionsToTenThousandths) {
  struct Case {
    int64_t cell;
    double in, out;
  };
  for (const Case& c : std::vector<Case>{{4, 0.04712, 0.0471},
                                         {2, 54.5, 55},
                                         {2, -54.5, -55},
                                         {6, 800.49, 800},
                                         {8, 0.00005, 0.0001},
                                         {11, 1.23456, 1.2346}})
    EXPECT_DOUBLE_EQ(E::clean(c.cell, c.in), c.out) << c.cell << " " << c.in;
}

TEST(GearRoll, PreviewCapsWithoutDrawingOrRolling) {
  ItemRig rig;
  RuntimeState& m = rig.build();
  // The generator's state is compared after both previews, so a draw whose result was thrown away
  // would still be caught.
  const uint64_t state = m.rng.state();
  Value sword = Gear::item(m, rows::SWORD, "preview");
  Value bow = Gear::item(m, rows::BOW, "preview");
  EXPECT_EQ(m.rng.state(), state);
  EXPECT_FALSE(has(sword, "gear_roll"));
  EXPECT_EQ(cell(sword, 2), 65);  // table 80, rank-1 weapon budget 65
  EXPECT_EQ(as_real(get(sword, "attack")), 65);
  // 0.68 x 245 is 166.6, which rounds to 167. The budget can therefore lift a weak table value as
  // well as lower a strong one.
  EXPECT_EQ(cell(bow, 2), 167);   // table 100 raised to 0.68 x 245
  EXPECT_EQ(cell(sword, 6), 200);  // under its cap of 420
}

TEST(GearRoll, FirstDrawsRarityYetIsAlwaysRarityOne) {
  ItemRig rig;
  RuntimeState& m = rig.build();
  for (uint64_t seed = 1; seed <= 30; ++seed) {
    m.rng.set_seed(seed);
    // Replays the item's draws from the same seed. The 1..100 rarity draw is made and dropped,
    // since a first item has rarity 1 whatever it says, but leaving it out would shift the quality
    // draw after it.
    Rng expected(seed);
    expected.randi_range(1, 100);
    const int64_t quality = expected.randi_range(5, 10);
    Value it = Gear::item(m, rows::SWORD, "first");
    const Value& roll = get(it, "gear_roll");
    ASSERT_TRUE(E::valid(roll));
    EXPECT_EQ(get_int(roll, "rarity"), 1);
    EXPECT_EQ(get_int(roll, "quality"), quality);
    EXPECT_TRUE(get_array(roll, "affixes").empty());
    // Equal states prove that nothing was drawn after the quality, in particular no affix.
    EXPECT_EQ(m.rng.state(), expected.state());
    // Stats are the capped base times the quality.
    EXPECT_EQ(cell(it, 2), E::clean(2, 65 * (1 + quality / 100.0)));
  }
}

TEST(GearRoll, TopRarityDrawsTwoDifferentAffixesFromTheSlotPool) {
  ItemRig rig;
  RuntimeState& m = rig.build();
  int found = 0;
  // Rarity 3 depends on the seed, so the loop searches up to 400 seeds and stops after five hits.
  // The count checked at the end keeps the test from passing without having seen one.
  for (uint64_t seed = 1; seed <= 400 && found < 5; ++seed) {
    m.rng.set_seed(seed);
    Value it = Gear::item(m, rows::HELM, "risk");
    const Value& roll = get(it, "gear_roll");
    ASSERT_TRUE(E::valid(roll)) << roll.dump();
    if (get_int(roll, "rarity") != 3) continue;
    ++found;
    const Value& affixes = get_array(roll, "affixes");
    ASSERT_EQ(affixes.size(), 2u);
    std::set<int64_t> cells;
    for (const Value& a : affixes) {
      cells.insert(as_int(a[0]));
      EXPECT_TRUE(as_int(a[0]) == 3 || as_int(a[0]) == 5 || as_int(a[0]) == 9);
    }
    // The set drops repeats, so two cells left from two affixes means they differ.
    EXPECT_EQ(cells.size(), 2u);
    // The item's cells are rebuilt from the roll: rebuilding again changes nothing.
    Value again = it;
    // Stats must come from the stored roll and not from the present cells, or a second rebuild
    // would add the quality and affixes twice.
    E::rebuild(m, again);
    EXPECT_EQ(again, it);
  }
  EXPECT_EQ(found, 5);
}

TEST(GearRoll, NoRollWhileTheRevisionIsOff) {
  ItemRig rig;
  // An empty balance object leaves the revision off. The source "tower" then adds no roll, and the
  // sword keeps its table attack of 80 instead of the capped 65.
  RuntimeState& m = rig.build(Value::object());
  const uint64_t state = m.rng.state();
  Value sword = Gear::item(m, rows::SWORD, "tower");
  EXPECT_FALSE(has(sword, "gear_roll"));
  EXPECT_EQ(cell(sword, 2), 80);  // table stats, no balance layer either
  EXPECT_EQ(m.rng.state(), state);
}

TEST(GearRoll, TowerDropsRemapToTheRanksThePlayerMayReceive) {
  ItemRig rig;
  RuntimeState& m = rig.build();
  m.set_data_value(data_row::DIFFICULTY, 1);
  for (uint64_t seed = 1; seed <= 20; ++seed) {
    m.rng.set_seed(seed);
    // The bow is replaced by one of the weapons allowed at difficulty 1, and the choice may vary
    // with the seed. The sword is already allowed there and comes back unchanged, as does the
    // lamp.
    const int64_t row = E::tower_item(m, rows::BOW, 20);
    EXPECT_TRUE(row == rows::SWORD || row == rows::DAGGER) << row;
  }
  EXPECT_EQ(E::tower_item(m, rows::SWORD, 20), rows::SWORD);
  EXPECT_EQ(E::tower_item(m, rows::LAMP, 20), rows::LAMP);
  m.set_data_value(data_row::DIFFICULTY, 2);
  // Row 0 is the answer when no item fits, so a caller has to handle it before using the row.
  EXPECT_EQ(E::tower_item(m, rows::HELM, 20), 0);  // no rank-2 head exists
  EXPECT_EQ(E::tower_rank(0), 1);
  EXPECT_EQ(E::tower_rank(38), 3);
  // The rank is held to 1..11 at both ends, however large the argument.
  EXPECT_EQ(E::tower_rank(100000), 11);
}

TEST(GearRoll, EquipmentIndexPicksWithinTheDrawnSlot) {
  ItemRig rig;
  RuntimeState& m = rig.build();
  // The slots are mixed in the pool on purpose: the result is an index into this list, not an item
  // row or a place within the slot.
  const std::vector<int64_t> pool = {rows::CAP, rows::SWORD, rows::HOOD, rows::DAGGER};
  std::set<int64_t> seen;
  for (uint64_t seed = 1; seed <= 60; ++seed) {
    m.rng.set_seed(seed);
    Rng expected(seed);
    const int64_t i = E::equipment_index(m, pool);
    ASSERT_GE(i, 0);
    ASSERT_LT(i, 4);
    seen.insert(i);
    // Weapons weigh 24 against the heads' 12.
    const bool weapon = expected.randi_range(1, 36) <= 24;
    EXPECT_EQ(weapon, pool[static_cast<size_t>(i)] == rows::SWORD || pool[static_cast<size_t>(i)] == rows::DAGGER);
    // The comma expression first makes the second expected draw, 0..1 for the two items of the
    // slot, and then reads the state. Slot first and item second is thus the fixed draw order.
    EXPECT_EQ(m.rng.state(), (expected.randi_range(0, 1), expected.state()));
  }
  // All four indexes must turn up over the 60 seeds, so neither slot nor either item in it is out
  // of reach.
  EXPECT_EQ(seen.size(), 4u);
}

TEST(GearRoll, RollLineNamesRarityQualityAndAffixes) {
  // Each cell has its own display scale: 54 in cell 6 shows as 0.54 %, 0.047 in cell 4 as 4.7 %,
  // and cell 2 as plain points with one decimal.
  Value it{{"gear_roll",
            {{"rarity", 3}, {"quality", 20}, {"affixes", Value::parse("[[6, 54], [4, 0.047], [2, 54]]")}}}};
  EXPECT_EQ(E::display(it), "卓越 · 底材 +20% · 命中 +0.54% · 减伤 +4.7% · 攻击 +54.0");
}

TEST(GearRoll, CraftPreviewGradesWhatACraftMayStillGain) {
  ItemRig rig;
  RuntimeState& m = rig.build();
  Value it = Gear::item(m, rows::SWORD, "preview");
  // The possible gain is measured against the stat's reference value. For attack 11.05 + 5.85 =
  // 16.9, which is 26 % of 65 and well inside the top grade.
  Value grades = E::craft_preview_grades(m, it);
  // Attack 65: quality up to 17 % (11.05) plus an affix up to 9 % (5.85) of 65.
  EXPECT_EQ(get_int(grades, "2"), 3);
  // Hit 200: 34 from quality plus 38 from an affix of 420: 72 / 420 is above 12 %.
  EXPECT_EQ(get_int(grades, "6"), 3);
  EXPECT_FALSE(has(grades, "3"));  // no life on the sword
  // An item with nothing to gain from a craft gives an empty object, not grades of 0.
  EXPECT_TRUE(E::craft_preview_grades(m, Gear::item(m, rows::LAMP)).empty());
}

// ---- gold upgrades ----

Value legacy(RuntimeState& m, int64_t row, int64_t level) {
  Value it = Gear::item(m, row);
  // Writes the level into cell 12 and leaves the stats as the table gave them, so the item looks
  // like one upgraded under the old rules.
  item_cells::set_raw(it, 12, static_cast<double>(level));
  return it;
}

TEST(GoldUpgrade, CostsChancesAndPermitBands) {
  ItemRig rig;
  RuntimeState& m = rig.build();
  // At difficulty 4 the permit check lets tries from +6 and +8 through, so the plans below show
  // costs and levels instead of an error.
  m.set_data_value(data_row::DIFFICULTY, 4);
  Value plan = E::gold_upgrade_plan(m, legacy(m, rows::SWORD, 8));
  EXPECT_EQ(get_int(plan, "cost"), 57600);
  EXPECT_DOUBLE_EQ(get_real(plan, "chance"), 0.25);
  EXPECT_EQ(get_int(plan, "level"), 9);
  EXPECT_EQ(get_int(plan, "failed_level"), 8);
  plan = E::gold_upgrade_plan(m, legacy(m, rows::NECKLACE, 1));
  EXPECT_EQ(get_int(plan, "cost"), 1313);
  EXPECT_EQ(get_int(E::gold_upgrade_plan(m, legacy(m, rows::CAP, 6)), "failed_level"), 5);
  m.set_data_value(data_row::DIFFICULTY, 3);
  // Difficulty 3 allows upgrades up to +5: a try from +5 is refused, one from +4 is not.
  EXPECT_EQ(get_text(E::gold_upgrade_plan(m, legacy(m, rows::CAP, 5)), "error"), "需要 B1 许可证才能继续强化");
  EXPECT_EQ(get_text(E::gold_upgrade_plan(m, legacy(m, rows::CAP, 4)), "error"), "");
  // A +20 item is also beyond this permit, so the maximum level must be checked before the permit
  // for this message to appear.
  EXPECT_EQ(get_text(E::gold_upgrade_plan(m, legacy(m, rows::CAP, 20)), "error"), E::MAX_UPGRADE_MESSAGE);
}

// Seven and eight are the levels aimed at. A failed try for +7 starts at +6 and lands on +5, and
// one for +8 lands on +6, while a failed try for +9 stays at +8.
TEST(GoldUpgrade, FailuresDropOnlyFromSevenAndEight) {
  ItemRig rig;
  RuntimeState& m = rig.build();
  m.set_data_value(data_row::DIFFICULTY, 11);
  struct Case {
    int64_t from, after_failure;
  };
  for (const Case& c : std::vector<Case>{{6, 5}, {7, 6}, {8, 8}, {2, 2}}) {
    for (const bool rolled : {false, true}) {
      Value it = rolled ? Gear::item(m, rows::HELM, "quest") : legacy(m, rows::HELM, 0);
      E::set_gold_level(m, it, c.from);
      Value plan = E::gold_upgrade_plan(m, it);
      // gold_upgrade() uses the chance in the plan it is handed, so 0 makes the try fail whatever
      // the generator gives.
      plan["chance"] = 0.0;
      EXPECT_FALSE(E::gold_upgrade(m, it, plan));
      EXPECT_EQ(cell(it, 12), c.after_failure) << c.from << (rolled ? " rolled" : " legacy");
    }
  }
}

TEST(GoldUpgrade, TwoEarlyFailuresMakeTheThirdTrySure) {
  ItemRig rig;
  RuntimeState& m = rig.build();
  for (const bool rolled : {false, true}) {
    Value it = rolled ? Gear::item(m, rows::HELM, "quest") : legacy(m, rows::HELM, 0);
    E::set_gold_level(m, it, 2);
    for (int i = 0; i < 2; ++i) {
      // The plan is asked for again on each try because its chance depends on the failures counted
      // so far. Level 2 does not drop on failure, so the count stays with the same target level.
      Value plan = E::gold_upgrade_plan(m, it);
      EXPECT_LT(get_real(plan, "chance"), 1.0);
      plan["chance"] = 0.0;
      E::gold_upgrade(m, it, plan);
    }
    Value plan = E::gold_upgrade_plan(m, it);
    EXPECT_DOUBLE_EQ(get_real(plan, "chance"), 1.0);
    EXPECT_TRUE(E::gold_upgrade(m, it, plan));
    EXPECT_EQ(cell(it, 12), 3);
    EXPECT_LT(get_real(E::gold_upgrade_plan(m, it), "chance"), 1.0);  // the count starts again
    // Success removes the counter from the item itself instead of leaving a 0 behind.
    EXPECT_FALSE(has(it, "gold_failures"));
  }
}

TEST(GoldUpgrade, RolledLevelsMultiplyOnlyTheInnateStat) {
  ItemRig rig;
  RuntimeState& m = rig.build();
  Value it = Gear::item(m, rows::HELM, "quest");
  const Value& roll = get(it, "gear_roll");
  // Quality and base life are copied out as numbers before set_gold_level() changes the item that
  // roll refers to.
  const double q = 1 + get_real(roll, "quality") / 100;
  const double life = as_real(get(get(roll, "base"), 3));
  const double dodge = cell(it, 5);
  E::set_gold_level(m, it, 10);
  // Level 10 multiplies the helm's life by 2.5 on top of its quality. Dodge is not its innate stat
  // and stays as it was.
  EXPECT_EQ(cell(it, 3), E::clean(3, life * q * 2.5));
  EXPECT_EQ(cell(it, 5), dodge);
  E::set_gold_level(m, it, 0);
  EXPECT_EQ(cell(it, 3), E::clean(3, life * q));
}

TEST(GoldUpgrade, LegacyCaptureAndRebuild) {
  ItemRig rig;
  RuntimeState& m = rig.build();
  Value it = legacy(m, rows::HELM, 0);
  Value same = it;
  // At level 0 there is no old bonus to take out, so capturing and rebuilding must give back cells
  // 2 to 11 exactly.
  E::capture_gold_base(m, same);
  E::rebuild_gold_base(m, same, 0);
  for (int64_t c = 2; c <= 11; ++c) EXPECT_EQ(cell(same, c), cell(it, c)) << c;

  // At +3 the old rules had folded 12 % into life and 5.4 % into dodge.
  Value old = legacy(m, rows::HELM, 3);
  // The first level change on an old item has to divide the bonuses of its present level out
  // before it applies the new one. Otherwise life 400 would be multiplied by 1.4 while still
  // holding the old 12 %.
  E::set_gold_level(m, old, 4);
  EXPECT_NEAR(as_real(get(get(old, "gold_upgrade_base"), 3)), 400 / 1.12, 1e-9);
  EXPECT_EQ(cell(old, 3), 500);  // 357.14 x 1.4
  EXPECT_EQ(cell(old, 5), 76);   // 80 / 1.054, not multiplied again
  EXPECT_EQ(cell(old, 12), 4);
}

// ---- stars ----

Value at_level(RuntimeState& m, int64_t row, int64_t level, int64_t stars = 0) {
  Value it = Gear::item(m, row, "quest");
  E::set_gold_level(m, it, level);
  // Every star adds 10 to cell 6, small enough that the tests depend on the number of stars and
  // not on their size.
  for (int64_t i = 0; i < stars; ++i) E::append_star(m, it, 6, 10);
  return it;
}

TEST(StarUpgrade, ChanceUnitsFromTheSacrificedItems) {
  ItemRig rig;
  RuntimeState& m = rig.build();
  m.set_data_value(data_row::DIFFICULTY, 4);
  // The first item gains the star and the others are sacrificed, so contributions[0] belongs to
  // blend[1]. The cap alone reaches 100000 units, which is certainty, and the hood after it is
  // credited with 0.
  m.blend = Value::array({at_level(m, rows::SWORD, 5), at_level(m, rows::CAP, 0), at_level(m, rows::HOOD, 0)});
  Value plan = E::star_plan(m);
  EXPECT_EQ(get_int(plan, "stars"), 1);
  EXPECT_EQ(get_int(plan, "chance_units"), 100000);
  EXPECT_EQ(get_int(get(get(plan, "contributions"), 0), "chance_units"), 100000);
  EXPECT_EQ(get_int(get(get(plan, "contributions"), 1), "chance_units"), 0);
  EXPECT_FALSE(get_bool(plan, "capped"));

  // The target now has one star already, which makes the goal harder, and the helm brings three of
  // its own. 84500 of 100000 units is the chance of 0.845.
  m.blend = Value::array({at_level(m, rows::SWORD, 5, 1), at_level(m, rows::HELM, 0, 3)});
  plan = E::star_plan(m);
  EXPECT_EQ(get_int(plan, "chance_units"), 84500);  // 50 x 130 x 13
  EXPECT_DOUBLE_EQ(get_real(plan, "chance"), 0.845);

  m.blend = Value::array({at_level(m, rows::SWORD, 4), at_level(m, rows::CAP, 0)});
  EXPECT_EQ(get_text(E::star_plan(m), "error"), "第一格装备需强化到 +5 才能升星");
  m.set_data_value(data_row::DIFFICULTY, 3);
  m.blend = Value::array({at_level(m, rows::SWORD, 5), at_level(m, rows::CAP, 0)});
  EXPECT_EQ(get_text(E::star_plan(m), "error"), "需要 B1 许可证才能升至 1 星");
}

TEST(StarUpgrade, RangesLeaveTheInnateStatsOut) {
  ItemRig rig;
  RuntimeState& m = rig.build();
  Value sword = Gear::item(m, rows::SWORD, "quest");
  // Ranges are keyed by the cell number as text. Attack, the sword's innate stat, is absent, just
  // as life and dodge are absent for the helm below.
  Value ranges = E::star_ranges(m, sword, 0);
  EXPECT_EQ(ranges["6"], Value::parse("[800.0, 960.0]"));
  EXPECT_EQ(ranges.size(), 3u);
  Value helm_ranges = E::star_ranges(m, Gear::item(m, rows::HELM, "quest"), 0);
  EXPECT_TRUE(has(helm_ranges, "6") && has(helm_ranges, "9"));
  EXPECT_EQ(helm_ranges.size(), 2u);
  Value necklace = E::star_ranges(m, Gear::item(m, rows::NECKLACE, "quest"), 0);
  std::vector<std::string> keys;
  // The keys are gathered in iteration order and compared as a list, so the order is checked along
  // with the content.
  for (auto it = necklace.begin(); it != necklace.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"7", "8", "9"}));

  // A ring whose table stats cover its whole pool cannot gain a star.
  m.set_data_value(data_row::DIFFICULTY, 11);
  m.blend = Value::array({at_level(m, rows::RING, 5), at_level(m, rows::CAP, 0)});
  EXPECT_EQ(get_text(E::star_plan(m), "error"), E::STAR_POOL_EMPTY);
}

TEST(StarUpgrade, StarsAddToTheRebuiltStats) {
  ItemRig rig;
  RuntimeState& m = rig.build();
  Value it = at_level(m, rows::SWORD, 5);
  const double hit = cell(it, 6);
  // The star keeps 850.4 in star_rolls while the hit cell is rounded to whole points. Rebuilding
  // from the exact amount stops rounding errors from piling up with each level.
  E::append_star(m, it, 6, 850.4);
  EXPECT_EQ(cell(it, 6), E::clean(6, hit + 850.4));
  EXPECT_TRUE(E::valid_stars(get(it, "star_rolls")));
  E::set_gold_level(m, it, 6);
  EXPECT_EQ(cell(it, 6), E::clean(6, hit + 850.4));  // a level keeps the star
  EXPECT_DOUBLE_EQ(as_real(get(get(get(it, "star_rolls"), 0), 1)), 850.4);
}

}  // namespace
}  // namespace tovel
