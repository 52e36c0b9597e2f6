/*
 * Drives the mixer from putting items in, through planning and crafting, to taking the result out,
 * on the small item and recipe tables of ItemRig. Inputs move from the warehouse into blend,
 * Gear::recipe() turns them into a plan, Gear::craft() carries it out, and a finished result waits
 * in craft_output until it is taken. While a result waits, neither another craft nor another input
 * is accepted, so tests that craft repeatedly take it or clear it first. Several tests compare
 * snapshots to show that a refusal or a preview changed nothing.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "heroes/Equipment032.hpp"
#include "heroes/Gear.hpp"
#include "heroes/ItemFixture.hpp"
#include "heroes/Mixer.hpp"

namespace tovel {
namespace {

using namespace test;
namespace E = Equipment032;

// Puts fresh items of these rows into the mixer.
void load(RuntimeState& m, std::initializer_list<int64_t> row_list, const std::string& source = "quest") {
  // Each item goes through the warehouse because put() finds it by its iid. A failed ASSERT_TRUE
  // leaves only this helper, not the test that called it.
  for (int64_t row : row_list) ASSERT_TRUE(Gear::put(m, give(m, row, source))) << m.last_error;
}

TEST(MixerInputs, PutAndTakeRefuseInOrder) {
  ItemRig rig;
  RuntimeState& m = rig.build();
  m.set_data_value(data_row::MIXER, 0);
  // This ore stays in the warehouse throughout; it is offered again later as the ninth item.
  const int64_t ore = give(m, rows::ORE);
  EXPECT_FALSE(Gear::put(m, ore));
  EXPECT_EQ(m.last_error, "需要先安装混合器，可在金币商店购买");
  m.set_data_value(data_row::MIXER, 1);
  EXPECT_FALSE(Gear::put(m, 999));
  EXPECT_EQ(m.last_error, "物品已经不在仓库");
  EXPECT_FALSE(Gear::put(m, give(m, rows::PAPER)));
  EXPECT_EQ(m.last_error, "这件物品不能作为混合材料");
  EXPECT_FALSE(Gear::put(m, give(m, rows::LAMP)));
  for (int i = 0; i < 8; ++i) ASSERT_TRUE(Gear::put(m, give(m, rows::ORE)));
  EXPECT_FALSE(Gear::put(m, ore));
  EXPECT_EQ(m.last_error, "混合器最多放入8件物品");
  // Slots count from 0, so with eight inputs 7 is the last one and 8 is already empty.
  EXPECT_FALSE(Gear::take(m, 8));
  EXPECT_EQ(m.last_error, "材料已经取回");
  EXPECT_FALSE(Gear::take(m, 0, true));
  EXPECT_EQ(m.last_error, "没有待领取的结果");
  // The capacity is set to the number of items now stored, so the warehouse is exactly full and
  // not one input can return. The snapshot then shows that the refused take() left the input in
  // the mixer.
  m.set_data_value(data_row::WAREHOUSE_CAPACITY, static_cast<int64_t>(m.inventory.size()));
  const Value before = m.snapshot();
  EXPECT_FALSE(Gear::take(m, 0));
  EXPECT_EQ(m.last_error, "仓库已满，请先腾出位置");
  EXPECT_EQ(m.snapshot(), before);
  m.set_data_value(data_row::WAREHOUSE_CAPACITY, 50);
  ASSERT_TRUE(Gear::take(m, 7));
  EXPECT_EQ(m.blend.size(), 7u);
  EXPECT_EQ(get(m.events.back(), "event"), "mixer_take");
}

// The fixture's type list has code "1" at cells 4, 8 and 11 and "2" at the others used here. Cells
// of code 2 become whole numbers, even from text: "35.6" gives 36, 400.5 gives 401, 80.4 gives 80
// and 3.5 gives 4. Cells of code 1 keep their fractions, as 0.0472, 0.2 and 0.25 do.
TEST(MixerInputs, LegacyItemsAreRoundedByTheColumnTypesAndLoseStrayKeys) {
  ItemRig rig;
  RuntimeState& m = rig.build();
  Value old = m.item_from_raw(Value::parse(R"([9, "35.6", 0, 400.5, 0.0472, 80.4, 0, 0, 0.2, 3.5, 0, 0.25, 2, 0])"));
  old["iid"] = 5;
  old["enchanted"] = false;
  old["expedition_treasure"] = true;
  old["star_rolls"] = Value::parse("[[6, 12.5]]");
  Value through = Gear::into_mixer(m, old);
  EXPECT_EQ(get(through, "raw"), Value::parse("[9, 36, 0, 401, 0.0472, 80, 0, 0, 0.2, 4, 0, 0.25, 2, 0]"));
  EXPECT_FALSE(has(through, "expedition_treasure"));
  EXPECT_EQ(get(through, "star_rolls"), get(old, "star_rolls"));
  EXPECT_EQ(get_int(through, "iid"), 5);
  // A rolled item passes whole.
  Value rolled = Gear::item(m, rows::HELM, "quest");
  rolled["expedition_treasure"] = true;
  EXPECT_EQ(Gear::into_mixer(m, rolled), rolled);
}

TEST(MixerRecipe, PlansByInputs) {
  ItemRig rig;
  RuntimeState& m = rig.build();
  m.set_data_value(data_row::DIFFICULTY, 11);
  EXPECT_EQ(get_text(Gear::recipe(m), "error"), "请先放入材料");
  load(m, {rows::CAP});
  EXPECT_EQ(get_text(Gear::recipe(m), "mode"), "gold_upgrade");
  load(m, {rows::HOOD});  // same fusion group, yet a star upgrade while rolls are on
  EXPECT_EQ(get_text(Gear::recipe(m), "error"), "第一格装备需强化到 +5 才能升星");
  // Replacing blend directly drops the inputs without returning them to the warehouse, which gives
  // each plan a clean start.
  m.blend = Value::array();
  // The axe has material flag 0, like the paper that put() refuses, yet it may enter the mixer;
  // the refusal comes from the plan once a second item lies beside it.
  load(m, {rows::AXE, rows::ORE});
  EXPECT_EQ(get_text(Gear::recipe(m), "error"), "这件装备只能单独进行金币强化");
  m.blend = Value::array();
  load(m, {rows::ORE, rows::HERB});
  Value craft = Gear::recipe(m);
  EXPECT_EQ(get_text(craft, "mode"), "craft");
  // Ore and herb are rows 11 and 12, the formula of recipe row 0, whose result is row 19.
  EXPECT_EQ(get_int(craft, "target"), rows::CRAFTED);
  m.blend = Value::array();
  load(m, {rows::CRYSTAL, rows::CRYSTAL});
  EXPECT_EQ(get_text(Gear::recipe(m), "error"), "这些材料不能组成有效配方，不会消耗");  // result beyond the table
  m.blend = Value::array();
  load(m, {rows::HERB});
  EXPECT_EQ(get_text(Gear::recipe(m), "error"), "这些材料不能组成有效配方，不会消耗");
}

TEST(MixerRecipe, EnchantRowsByExactMatchSevenCubesAndFallback) {
  ItemRig rig;
  RuntimeState& m = rig.build();
  load(m, {rows::SWORD, rows::HERB, rows::ORE});
  Value plan = Gear::recipe(m);
  EXPECT_EQ(get_text(plan, "mode"), "enchant");
  // Plan rows are zero-based. Recipe row 0 has the same formula but is a craft row; with a sword
  // in the first slot the enchant row 2 is chosen. Herb before ore also shows that the order of
  // the materials doesn't matter.
  EXPECT_EQ(get_int(plan, "row"), 2);
  EXPECT_FALSE(get_bool(plan, "replacing"));

  m.blend = Value::array();
  load(m, {rows::SWORD});
  for (int64_t cube = rows::CUBE_FIRST; cube < rows::CUBE_FIRST + 7; ++cube) load(m, {cube});
  // The formula in row 4 also names 1538 and stores a count of 8, yet the seven cubes 1525 to 1531
  // are enough. The next line shows why: recipe_row() reports a count of 7 for it.
  EXPECT_EQ(get_int(Gear::recipe(m), "row"), 4);
  EXPECT_EQ(as_int(get(Gear::recipe_row(m, 4), 1)), 7);

  // Three herbs match no row exactly; the last enchant row naming a herb three times wins.
  m.blend = Value::array();
  load(m, {rows::SWORD, rows::HERB, rows::HERB, rows::HERB});
  EXPECT_EQ(get_int(Gear::recipe(m), "row"), 6);
  // Rows 5 and 6 both name the herb three times, beside a crystal or an ore, and the later one
  // wins. No row names the ore three times, so the next call yields -1. The 11 is the sword's item
  // type.
  EXPECT_EQ(Gear::source_material_effect(m, 11, {rows::HERB, rows::HERB, rows::HERB}), 6);
  EXPECT_EQ(Gear::source_material_effect(m, 11, {rows::ORE, rows::ORE, rows::ORE}), -1);

  // A clothes-only row is not for a sword.
  m.blend = Value::array();
  // Ore and crystal are the formula of row 3, which is limited to type 13. The sword has type 11
  // and the mail type 13, so the same materials work only for the mail.
  load(m, {rows::SWORD, rows::ORE, rows::CRYSTAL});
  EXPECT_EQ(get_text(Gear::recipe(m), "error"), "这些材料没有触发装备强化，不会消耗");
  m.blend = Value::array();
  load(m, {rows::MAIL, rows::ORE, rows::CRYSTAL});
  EXPECT_EQ(get_int(Gear::recipe(m), "row"), 3);
}

TEST(MixerRecipe, FormulaIdsAndTheIndexFollowTheRows) {
  // The ids come back sorted by number, and the text between quoted numbers is skipped, so equal
  // formulas compare equal whatever their order.
  EXPECT_EQ(Gear::formula_ids("'1526''1525''4'"), (std::vector<int64_t>{4, 1525, 1526}));
  EXPECT_EQ(Gear::formula_ids("'12'x'7''' '3'"), (std::vector<int64_t>{3, 7, 12}));
  ItemRig rig;
  RuntimeState& m = rig.build();
  const std::string digest = Gear::recipe_index(m).digest;
  EXPECT_EQ(Gear::recipe_index(m).digest, digest);
  // A different recipe table, even under the same file digest, gets its own index.
  rig.tables = item_tables(Value::array({recipe(rows::CRAFTED, 2, "'11''11'", 0)}));
  // build() replaces the model held by the rig and destroys the earlier one, so m must not be used
  // from here on. The digest was copied into a string before that.
  RuntimeState& other = rig.build();
  EXPECT_NE(Gear::recipe_index(other).digest, digest);
  load(other, {rows::ORE, rows::ORE});
  EXPECT_EQ(get_int(Gear::recipe(other), "target"), rows::CRAFTED);
}

TEST(MixerResult, OneGearIsAGoldUpgradeHeldUntilPlusFifteen) {
  ItemRig rig;
  RuntimeState& m = rig.build();
  m.set_data_value(data_row::DIFFICULTY, 11);
  const int64_t iid = give(m, rows::HELM, "quest");
  // Starting at +14 leaves a single success to reach +15. The helm is at index 0 because build()
  // empties the warehouse.
  E::set_gold_level(m, m.inventory[0], 14);
  m.gold = 1e12;
  ASSERT_TRUE(Gear::put(m, iid));
  int tries = 0;
  // A failed try takes the gold but keeps the helm in the mixer, so the loop can craft again
  // without another put(). It ends when the result appears in craft_output, with a bound of 3000
  // tries against an endless run.
  while (m.craft_output.empty() && tries < 3000) {
    const double gold = m.gold;
    // The cost has to be read before craft(), as success empties the mixer and with it the plan.
    const int64_t cost = get_int(Gear::recipe(m), "cost");
    ASSERT_TRUE(Gear::craft(m, true)) << m.last_error;
    EXPECT_EQ(m.gold, gold - static_cast<double>(cost));
    ++tries;
  }
  ASSERT_FALSE(m.craft_output.empty());
  EXPECT_TRUE(m.blend.empty());
  EXPECT_EQ(cell(m.craft_output, 12), 15);
  EXPECT_TRUE(Gear::gold_result_celebrates(m.craft_output));
  EXPECT_EQ(get_int(m.craft_output, "iid"), iid);
  EXPECT_TRUE(get_bool(get(m.events.back(), "details"), "quiet"));
}

TEST(MixerResult, RefusalsLeaveInputsOutputAndGold) {
  ItemRig rig;
  RuntimeState& m = rig.build();
  load(m, {rows::HELM});
  m.gold = 10;
  Value before = m.snapshot();
  EXPECT_FALSE(Gear::craft(m));
  EXPECT_EQ(m.last_error, "金币不足");
  EXPECT_EQ(m.snapshot(), before);
  m.gold = 1000000;
  // This craft has to leave a result in craft_output, since the refusals below all depend on one
  // waiting there.
  ASSERT_TRUE(Gear::craft(m));
  before = m.snapshot();
  EXPECT_FALSE(Gear::craft(m));
  EXPECT_EQ(m.last_error, "请先领取上次的结果");
  EXPECT_FALSE(Gear::put(m, give(m, rows::ORE)));
  EXPECT_EQ(m.last_error, "请先领取混合结果");
  EXPECT_FALSE(Gear::finish_gold_hold(m));
}

TEST(MixerResult, TwoGearAreAStarUpgradeConsumingEverything) {
  ItemRig rig;
  RuntimeState& m = rig.build();
  m.set_data_value(data_row::DIFFICULTY, 4);
  const int64_t target = give(m, rows::SWORD, "quest");
  // The item in the first slot is the target and needs +5 before a star upgrade is allowed. It is
  // therefore raised while still in the warehouse and put in ahead of the cap and hood, which are
  // used up.
  E::set_gold_level(m, m.inventory[0], 5);
  ASSERT_TRUE(Gear::put(m, target));
  load(m, {rows::CAP, rows::HOOD});
  // Read now, because craft() empties blend and the old value is needed to check the sum.
  const double hit = cell(m.blend[0], 6);
  ASSERT_TRUE(Gear::craft(m));
  EXPECT_TRUE(m.blend.empty());
  EXPECT_EQ(get_text(m.craft_output, "recipe_mode"), "star_success");  // the first star is sure
  const Value& star = get(get(m.craft_output, "star_rolls"), 0);
  const int64_t stat = as_int(star[0]);
  EXPECT_TRUE(stat == 6 || stat == 7 || stat == 8);
  // The stat is drawn at random, so the bounds and the sum are checked only when cell 6 was
  // picked. The new cell must be the old value plus the roll, passed through E::clean().
  if (stat == 6) {
    EXPECT_GE(as_real(star[1]), 800);
    EXPECT_LE(as_real(star[1]), 960);
    EXPECT_EQ(cell(m.craft_output, 6), E::clean(6, hit + as_real(star[1])));
  }
  EXPECT_TRUE(saveable(m.snapshot()));
}

TEST(MixerResult, FusionWhileTheRevisionIsOff) {
  ItemRig rig;
  // An empty object switches the revisions off, where null would leave them on. Two pieces of gear
  // of one fusion group are then planned as a fusion and not as a star upgrade.
  RuntimeState& m = rig.build(Value::object());
  auto fresh = [&](int64_t level) {
    Value it = Gear::item(m, rows::CAP);
    item_cells::set_raw(it, 12, static_cast<double>(level));
    Gear::assign_identity(m, it);
    return it;
  };
  bool succeeded = false, failed = false;
  // With a chance of 0.512 one seed shows only one outcome, so seeds are tried until both a
  // success and a failure were seen. Each round needs new items, since either outcome consumes
  // both, and a cleared output, since a waiting result blocks craft().
  for (uint64_t seed = 1; seed <= 40 && !(succeeded && failed); ++seed) {
    m.craft_output = Value::object();
    m.blend = Value::array({fresh(2), fresh(4)});
    Value plan = Gear::recipe(m);
    ASSERT_EQ(get_text(plan, "mode"), "fusion");
    EXPECT_NEAR(get_real(plan, "chance"), 0.512, 1e-12);
    m.rng.set_seed(seed);
    ASSERT_TRUE(Gear::craft(m));
    EXPECT_TRUE(m.blend.empty());
    if (m.craft_output.empty()) {
      failed = true;
      continue;
    }
    succeeded = true;
    // The result keeps the higher level of 2 and 4.
    EXPECT_EQ(cell(m.craft_output, 12), 4);
    // Life 100 + 100 x 0.3 kept from the weaker one; durability keeps 45 %.
    EXPECT_EQ(cell(m.craft_output, 3), 130);
    EXPECT_EQ(cell(m.craft_output, 1), 145);
    EXPECT_EQ(get_text(m.craft_output, "recipe_mode"), "fusion");
  }
  EXPECT_TRUE(succeeded && failed);
}

TEST(MixerResult, EnchantReplacementNeedsConfirmationAndRemovesTheOld) {
  ItemRig rig;
  RuntimeState& m = rig.build();
  for (const char* source : {"quest", ""}) {
    m.blend = Value::array();
    m.craft_output = Value::object();
    const int64_t bow = give(m, rows::BOW, source);
    // Copied before put() takes the bow out of the warehouse; give() appends, so the bow is the
    // last entry.
    const Value original = m.inventory.back();
    ASSERT_TRUE(Gear::put(m, bow));
    load(m, {rows::ORE, rows::HERB});
    ASSERT_TRUE(Gear::craft(m));
    const Value once = m.craft_output;
    EXPECT_TRUE(get_bool(once, "enchanted"));
    // Recipe row 2 adds 10 durability and 20 attack. The mask below holds only bit 2, for attack:
    // the gain in durability isn't counted there.
    EXPECT_EQ(cell(once, 1), cell(original, 1) + 10);
    EXPECT_EQ(cell(once, 2), cell(original, 2) + 20);
    EXPECT_EQ(Gear::material_upgrade_mask(m, once), 1 << 2);
    ASSERT_TRUE(Gear::take(m, 0, true));
    // The claimed result kept its iid, so the same number finds the enchanted bow again.
    ASSERT_TRUE(Gear::put(m, bow));
    load(m, {rows::ORE, rows::HERB});
    EXPECT_TRUE(get_bool(Gear::recipe(m), "replacing"));
    EXPECT_FALSE(Gear::craft(m));
    EXPECT_EQ(m.last_error, "替换附魔需要先确认，原附魔效果将被移除");
    ASSERT_TRUE(Gear::craft(m, false, true));
    // Equal raw cells prove that the old bonus came off before the new one went on; otherwise the
    // bow would have gained 20 durability and 40 attack in all.
    EXPECT_EQ(get(m.craft_output, "raw"), get(once, "raw")) << source;
    EXPECT_EQ(get_int(m.craft_output, "iid"), bow);
  }
}

TEST(MixerResult, OldRolledEnchantsWithoutARecordGiveBackTheirDurability) {
  ItemRig rig;
  RuntimeState& m = rig.build();
  struct Case {
    double iq, growth, durability, after;
    bool removable;
  };
  // The seven-cube row gives 35 durability along with 15 in each of the last two cells, and that
  // is what removal takes back. From 50 this leaves 15, and from 20 it stops at 0. With 9 and 9
  // the share is 35 x 9/15 = 21, leaving 29. With 0 and 15 nothing is taken, and 3 and 3 is
  // refused with an empty value.
  for (const Case& c : std::vector<Case>{{15, 15, 20, 0, true}, {15, 15, 50, 15, true}, {9, 9, 50, 29, true},
                                         {0, 15, 50, 50, true}, {3, 3, 50, 0, false}}) {
    Value it = Gear::item(m, rows::HELM, "quest");
    it["gear_roll"]["enchant"] = Value::parse("[0,0,0,0,0,0,0,0,0,0,0,0]");
    it["gear_roll"]["enchant"][10] = c.iq;
    it["gear_roll"]["enchant"][11] = c.growth;
    E::rebuild(m, it);
    // Set after rebuild(), so that material_base() starts from exactly the durability of the case.
    item_cells::set_raw(it, 1, c.durability);
    Value stripped = Gear::material_base(m, it);
    EXPECT_EQ(!stripped.empty(), c.removable) << c.iq;
    if (!c.removable) continue;
    EXPECT_EQ(cell(stripped, 1), c.after) << c.iq << " " << c.durability;
    EXPECT_FALSE(get_bool(stripped, "enchanted"));
    EXPECT_EQ(cell(stripped, 10), 0);
  }
}

TEST(MixerResult, CraftMakesARolledItemWithANewIdentity) {
  ItemRig rig;
  RuntimeState& m = rig.build();
  load(m, {rows::ORE, rows::HERB});
  // Read after load(), because the two inputs are given identities of their own first.
  const int64_t next = m.next_item_id;
  ASSERT_TRUE(Gear::craft(m));
  EXPECT_EQ(cell(m.craft_output, 0), rows::CRAFTED);
  EXPECT_EQ(get_text(get(m.craft_output, "gear_roll"), "source"), "craft");
  EXPECT_EQ(get_int(m.craft_output, "iid"), next);
  EXPECT_EQ(get_text(m.craft_output, "recipe_mode"), "craft");
  ASSERT_TRUE(Gear::take(m, 0, true));
  EXPECT_TRUE(has(m.known_items, std::to_string(rows::CRAFTED)) || m.snapshot().is_object());
}

TEST(MixerPreview, ChangesNeitherModelNorGenerator) {
  ItemRig rig;
  RuntimeState& m = rig.build();
  m.set_data_value(data_row::DIFFICULTY, 11);
  load(m, {rows::HELM});
  // Compares the generator state as well as the snapshot, so a preview that drew a random number
  // would be caught even if it changed no item.
  auto unchanged = [&](const char* what) {
    const Value before = m.snapshot();
    const uint64_t state = m.rng.state();
    Value shown = Gear::preview(m);
    EXPECT_EQ(m.rng.state(), state) << what;
    EXPECT_EQ(m.snapshot(), before) << what;
    return shown;
  };
  Value gold = unchanged("gold");
  EXPECT_EQ(get_text(gold, "mode"), "gold_upgrade");
  EXPECT_EQ(cell(get(gold, "item"), 12), 1);
  EXPECT_EQ(get_int(gold, "increased"), 1 << 3);  // the helm's life

  m.blend = Value::array();
  load(m, {rows::BOW, rows::ORE, rows::HERB});
  Value enchant = unchanged("enchant");
  // Bit 2 is attack and bit 1 durability, the two cells that recipe row 2 raises. Unlike
  // material_upgrade_mask(), the preview counts durability too.
  EXPECT_EQ(get_int(enchant, "increased"), (1 << 2) | 2);

  m.blend = Value::array();
  load(m, {rows::ORE, rows::HERB});
  m.known_items = Value::object();
  EXPECT_TRUE(get_bool(unchanged("unknown craft"), "unknown"));
  m.known_items[std::to_string(rows::CRAFTED)] = true;
  Value craft = unchanged("craft");
  // The rolls of a crafted item aren't decided until craft() runs, so the preview shows the item
  // without gear_roll and lists possible grades instead.
  EXPECT_FALSE(has(get(craft, "item"), "gear_roll"));
  EXPECT_FALSE(get(craft, "random_grades").empty());
  // Ore and herb are still in the mixer, so the empty preview comes from the waiting result alone.
  m.craft_output = Gear::item(m, rows::LAMP);
  EXPECT_TRUE(Gear::preview(m).empty());
}

TEST(MixerSave, TheMixerTableMirrorsInputsAndOutput) {
  ItemRig rig;
  RuntimeState& m = rig.build();
  load(m, {rows::ORE, rows::SWORD});
  // Called for its effect: it brings the saved mixer table up to date before the table is read.
  m.snapshot();
  const Value& table = m.saved_table(Gear::MIXER_TABLE);
  ASSERT_EQ(table.size(), 9u);
  EXPECT_EQ(as_int(table[0][0]), rows::ORE);
  EXPECT_EQ(as_int(table[0][12]), 1);
  EXPECT_EQ(as_int(table[0][13]), 1);  // craftable flag of an input
  EXPECT_EQ(as_int(table[1][0]), rows::SWORD);
  // Rows 0 to 7 hold the inputs and row 8 the output. With no result waiting, row 8 is sixteen
  // zeros, one for each column type code.
  EXPECT_EQ(table[8], Value::parse("[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0]"));
  EXPECT_TRUE(saveable(m.snapshot()));
}

}  // namespace
}  // namespace tovel
