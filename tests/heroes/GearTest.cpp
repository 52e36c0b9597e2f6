/*
 * Checks how items are made, named, listed, worn, sold, worn down and saved, through calls that
 * take the game state as their first argument. Most tests take a fresh state from ItemRig, while
 * the artisan case builds one over patched tables. An item is a value whose numbered cells hold
 * its changing numbers: cell 1 the uses left, cell 12 the upgrade level, cell 13 the enchant. It
 * gets its iid in a separate step and is then found by that iid in the warehouse. A refused action
 * returns false and leaves its reason in last_error.
 */
#include <gtest/gtest.h>

#include "heroes/Equipment032.hpp"
#include "heroes/Gear.hpp"
#include "heroes/ItemCatalog.hpp"
#include "heroes/HeroesFixture.hpp"
#include "heroes/ItemFixture.hpp"
#include "heroes/Mixer.hpp"

namespace tovel {
namespace {

using namespace test;

// The length of the event list serves as the count, so a test compares it before and after a call
// to see whether a change was recorded.
size_t commits(const RuntimeState& m) { return m.events.size(); }

TEST(Items, MadeFromTheirRowOrNotAtAll) {
  ItemRig rig;
  RuntimeState& m = rig.build();
  EXPECT_TRUE(Gear::item(m, 3).empty());
  EXPECT_TRUE(Gear::item(m, rows::LAST + 1).empty());
  Value lamp = Gear::item(m, rows::LAMP, "tower");
  // Rows count from 1 and ids from 0, so the id is one less than the row the item was made from.
  EXPECT_EQ(get_int(lamp, "id"), rows::LAMP - 1);
  EXPECT_EQ(get_array(lamp, "raw").size(), 14u);
  EXPECT_FALSE(has(lamp, "gear_roll"));
  // Making an item gives it no iid; that takes a call to assign_identity.
  EXPECT_FALSE(has(lamp, "iid"));
  // The balance layer caps the base attack of weapons before any roll.
  EXPECT_EQ(cell(Gear::item(m, rows::SWORD), 2), 65);
}

TEST(Items, IdentitiesOnlyGrow) {
  ItemRig rig;
  RuntimeState& m = rig.build();
  m.next_item_id = 12;
  Value it = Gear::item(m, rows::LAMP);
  // An iid already on an item pushes the counter past it: 12 becomes 41. The next new item then
  // gets 41 and the counter moves to 42, so no number is handed out twice.
  it["iid"] = 40;
  Gear::assign_identity(m, it);
  EXPECT_EQ(m.next_item_id, 41);
  Value fresh = Gear::item(m, rows::LAMP);
  item_cells::set_raw(fresh, 13, 1);
  Gear::assign_identity(m, fresh);
  EXPECT_EQ(get_int(fresh, "iid"), 41);
  EXPECT_TRUE(get_bool(fresh, "enchanted"));
  EXPECT_EQ(m.next_item_id, 42);
}

TEST(Items, NamesCarryRankAndLevel) {
  ItemRig rig;
  RuntimeState& m = rig.build();
  Value bow = Gear::item(m, rows::BOW);
  // The level is a real number but prints without decimals when whole: 5 gives "+5", 2.5 gives
  // "+2.5". Passing false drops the suffix and keeps the rank in front.
  item_cells::set_raw(bow, 12, 5);
  EXPECT_EQ(Gear::display_name(m, bow), "3阶 长弓+5");
  EXPECT_EQ(Gear::display_name(m, bow, false), "3阶 长弓");
  item_cells::set_raw(bow, 12, 2.5);
  EXPECT_EQ(Gear::display_name(m, bow), "3阶 长弓+2.5");
  EXPECT_EQ(Gear::display_name(m, Gear::item(m, rows::LAMP)), "吊灯");
  EXPECT_EQ(Gear::template_name(m, rows::POTION), "药水");
}

TEST(ItemCatalog, EntryPerType) {
  ItemRig rig;
  RuntimeState& m = rig.build();
  struct Case {
    int64_t row;
    const char* kind;
    bool enabled;
    const char* actions;
    int64_t slot;
    const char* handler;
  };
  // Rows 0 and LAST + 1 lie outside the table and are invalid. Row 1 is a real entry that offers
  // no action. Slot -1 marks a kind that can't be worn.
  for (const Case& c : std::vector<Case>{
           {0, "invalid", false, "[]", 0, ""},
           {rows::LAST + 1, "invalid", false, "[]", 0, ""},
           {1, "counter", false, "[]", -1, ""},
           {rows::SWORD, "武器", true, R"(["sell","mix","equip"])", 0, "Gear.equip"},
           {rows::POTION, "携带道具", true, R"(["sell","equip"])", 7, "Gear.equip"},
           {rows::LAMP, "照明设备", true, R"(["sell","use"])", -1, "Gear.use"},
           {rows::ORE, "material", true, R"(["sell","mix"])", -1, "Gear.put"},
           {rows::PAPER, "junk", true, R"(["sell"])", -1, "Gear.sell"},
       }) {
    Value e = ItemCatalog::entry(m, c.row);
    EXPECT_EQ(get_text(e, "kind"), c.kind) << c.row;
    EXPECT_EQ(get_bool(e, "enabled"), c.enabled) << c.row;
    EXPECT_EQ(get(e, "actions"), Value::parse(c.actions)) << c.row;
    // An invalid entry has no slot key at all, so the 0 and "" in those two cases are fillers that
    // are never compared.
    if (std::string(c.kind) != "invalid") {
      EXPECT_EQ(get_int(e, "slot"), c.slot) << c.row;
      EXPECT_EQ(get_text(e, "handler"), c.handler) << c.row;
    } else {
      EXPECT_EQ(get_text(e, "reason"), "无效物品行");
      EXPECT_FALSE(has(e, "slot"));
    }
  }
  // Ore is enabled because it can be sold and mixed, yet it still carries a reason why it can't be
  // used directly.
  EXPECT_EQ(get_text(ItemCatalog::entry(m, rows::ORE), "reason"), "混合配方材料，不能直接使用");
}

TEST(Warehouse, EquipSwapsInPlaceEvenWhenFull) {
  ItemRig rig;
  RuntimeState& m = rig.build();
  // The three items given below fill this capacity exactly, so the first equip starts from a full
  // warehouse and leaves two items in it.
  m.set_data_value(data_row::WAREHOUSE_CAPACITY, 3);
  const int64_t first = give(m, rows::SWORD, "quest");
  const int64_t second = give(m, rows::DAGGER, "quest");
  give(m, rows::LAMP);
  ASSERT_TRUE(Gear::equip(m, first, WARRIOR));
  EXPECT_EQ(m.inventory.size(), 2u);
  // With the sword worn, the dagger is at index 0. Equipping it takes it out and puts the sword
  // back at that index, so the count stays at 2.
  ASSERT_TRUE(Gear::equip(m, second, WARRIOR));
  EXPECT_EQ(m.inventory.size(), 2u);
  EXPECT_EQ(get_int(m.inventory[0], "iid"), first);  // the old weapon took the new one's place
  EXPECT_EQ(get_int(Gear::slots(m, WARRIOR)[0], "iid"), second);
  EXPECT_EQ(get(m.events.back(), "event"), "equip");
}

TEST(Warehouse, EquipAndUnequipRefuseInOrder) {
  ItemRig rig;
  RuntimeState& m = rig.build();
  const int64_t lamp = give(m, rows::LAMP);
  const int64_t cap = give(m, rows::CAP, "quest");
  const int64_t worn_out = give(m, rows::HOOD, "quest");
  // Index 2 is the hood, the third item given. With no uses left it is refused even though its
  // kind can be worn.
  item_cells::set_raw(m.inventory[2], 1, 0);
  struct Case {
    int64_t iid, uid;
    const char* message;
  };
  for (const Case& c : std::vector<Case>{{999, WARRIOR, "物品已经不在仓库"},
                                         {cap, TEACHER, "只有勇者可以穿戴装备"},
                                         {cap, 555, "只有勇者可以穿戴装备"},
                                         {lamp, WARRIOR, "这件物品不能穿戴"},
                                         {worn_out, WARRIOR, "这件物品已经耗尽"}}) {
    // Taken anew for each case, so the comparison after the call shows that a refusal changes
    // nothing that would be saved.
    const Value before = m.snapshot();
    EXPECT_FALSE(Gear::equip(m, c.iid, c.uid));
    EXPECT_EQ(m.last_error, c.message);
    EXPECT_EQ(m.snapshot(), before);
  }
  // Slots run from 0 to 7, so 8 is no target at all, while slot 1 exists and is merely empty. The
  // two get different messages.
  EXPECT_FALSE(Gear::unequip(m, WARRIOR, 8));
  EXPECT_EQ(m.last_error, "装备目标不存在");
  EXPECT_FALSE(Gear::unequip(m, WARRIOR, 1));
  EXPECT_EQ(m.last_error, "这个位置没有装备");
  ASSERT_TRUE(Gear::equip(m, cap, WARRIOR));
  // Wearing the cap leaves the lamp and the hood, so a capacity of 2 is already full and the cap
  // has nowhere to go.
  m.set_data_value(data_row::WAREHOUSE_CAPACITY, 2);
  EXPECT_FALSE(Gear::unequip(m, WARRIOR, 1));
  EXPECT_EQ(m.last_error, "仓库已满，请先出售物品或扩容");
  // The running check comes first: the lamp could not be worn anyway and the warehouse is still
  // full, yet both calls report the running state.
  m.training["state"] = "running";
  EXPECT_FALSE(Gear::equip(m, lamp, WARRIOR));
  EXPECT_EQ(m.last_error, "请先结束战斗或训练，再更换装备");
  EXPECT_FALSE(Gear::unequip(m, WARRIOR, 1));
  EXPECT_EQ(m.last_error, "请先结束战斗或训练，再卸下装备");
  m.training["state"] = "idle";
  m.set_data_value(data_row::WAREHOUSE_CAPACITY, 20);
  ASSERT_TRUE(Gear::unequip(m, WARRIOR, 1));
  EXPECT_EQ(get_int(m.inventory.back(), "iid"), cap);
  EXPECT_TRUE(Gear::slots(m, WARRIOR)[1].is_null());
}

TEST(Warehouse, SortOrdersWornKindsFirstAndSkipsAnUnchangedOrder) {
  ItemRig rig;
  RuntimeState& m = rig.build();
  const int64_t lamp = give(m, rows::LAMP);
  const int64_t cap = give(m, rows::CAP);
  const int64_t sword = give(m, rows::SWORD);
  const int64_t bow = give(m, rows::BOW);
  const int64_t sword_up = give(m, rows::SWORD);
  // Raises the second sword to level 3, so the two swords differ and their places in the sorted
  // list can be told apart.
  item_cells::set_raw(m.inventory[4], 12, 3);
  const size_t before = commits(m);
  ASSERT_TRUE(Gear::sort_inventory(m));
  EXPECT_EQ(commits(m), before + 1);
  std::vector<int64_t> order;
  for (const Value& it : m.inventory) order.push_back(get_int(it, "iid"));
  // The rank 3 bow comes before the rank 1 swords, the +3 sword before the plain one, then the
  // cap, and the lamp that can't be worn comes last.
  EXPECT_EQ(order, (std::vector<int64_t>{bow, sword_up, sword, cap, lamp}));
  // Sorting a sorted warehouse still succeeds but records no event.
  ASSERT_TRUE(Gear::sort_inventory(m));
  EXPECT_EQ(commits(m), before + 1);
}

TEST(Warehouse, SellPaysThePriceFactor) {
  ItemRig rig;
  RuntimeState& m = rig.build();
  const int64_t helm = give(m, rows::HELM);
  const double gold = m.gold;
  const double income = m.data_value(data_row::GOLD_INCOME);
  // The price has to be read before the sale, which removes the item from the warehouse.
  const int64_t price = Gear::sale_price(m, m.inventory[0]);
  EXPECT_EQ(price, to_int(m.constant(29) * 300));
  ASSERT_TRUE(Gear::sell(m, helm));
  EXPECT_EQ(m.gold, gold + static_cast<double>(price));
  EXPECT_EQ(m.data_value(data_row::GOLD_INCOME), income + static_cast<double>(price));
  EXPECT_TRUE(m.inventory.empty());
  EXPECT_FALSE(Gear::sell(m, helm));
  EXPECT_EQ(m.last_error, "物品已经不在仓库");
}

TEST(Slots, BuiltFromMemberCellsAndProjectedBack) {
  ItemRig rig;
  RuntimeState& m = rig.build();
  const int64_t sword = give(m, rows::SWORD, "quest");
  ASSERT_TRUE(Gear::equip(m, sword, WARRIOR));
  const Value payload = m.snapshot();
  const Value& members = get_array(payload, "members");
  const Value& raw = get_array(members[0], "raw");
  // Cells 53 to 60 name the item row worn in slots 0 to 7, and cell 61 holds the uses left in slot
  // 0. An empty slot is written as row 1, as cell 54 shows.
  EXPECT_EQ(as_int(raw[53]), rows::SWORD);
  EXPECT_EQ(as_int(raw[54]), 1);
  EXPECT_EQ(as_real(raw[61]), 100);
  const Value& table = m.saved_table(Gear::EQUIPMENT_TABLE);
  // The table has eight rows for each member, one per slot, so row 0 is the first member's weapon.
  EXPECT_EQ(table.size(), m.members.size() * 8);
  EXPECT_EQ(as_real(table[0][2]), cell(Gear::slots(m, WARRIOR)[0], 2));

  // A save without slot lists rebuilds them from the cells and the table.
  m.equipped = Value::object();
  Value& cells = m.members[0]["raw"];
  // Only the member cell is changed, to a number the table doesn't have. The rebuilt sword then
  // shows where each part comes from: its uses from the cell, its attack from the table.
  cells[61] = 33;
  Gear::initialize(m);
  const Value& rebuilt = Gear::slots(m, WARRIOR);
  EXPECT_EQ(cell(rebuilt[0], 1), 33);
  EXPECT_EQ(cell(rebuilt[0], 2), as_real(table[0][2]));
  EXPECT_GE(get_int(rebuilt[0], "iid"), 1);
  for (int s = 1; s < 8; ++s) EXPECT_TRUE(rebuilt[s].is_null()) << s;
  // Members whose cells name nothing get eight empty slots; a missing table row reads as zeros.
  m.saved_table_mut(Gear::EQUIPMENT_TABLE) = Value::array();
  m.equipped = Value::object();
  Gear::initialize(m);
  EXPECT_EQ(cell(Gear::slots(m, WARRIOR)[0], 2), 0);
  EXPECT_EQ(Gear::slots(m, TEACHER).size(), 8u);
  EXPECT_EQ(Gear::slots(m, 4242).size(), 8u);  // not stored
  EXPECT_FALSE(has(m.equipped, "4242"));
}

TEST(Slots, EquipmentSumCountsEverySlot) {
  ItemRig rig;
  RuntimeState& m = rig.build();
  ASSERT_TRUE(Gear::equip(m, give(m, rows::CAP), WARRIOR));
  ASSERT_TRUE(Gear::equip(m, give(m, rows::HELM), WARRIOR));  // replaces the cap
  ASSERT_TRUE(Gear::equip(m, give(m, rows::MAIL), WARRIOR));
  EXPECT_EQ(Gear::equipment_sum(m, WARRIOR, 4), 450);  // life: 400 + 50
  EXPECT_EQ(Gear::equipment_sum(m, TEACHER, 4), 0);
}

// A finished run of the given units.
void finish_run(RuntimeState& m, Value units) {
  // Replaces the whole dungeon record, so any wear result or resolved mark of an earlier run is
  // gone.
  m.dungeon = Value{{"state", "finished"}, {"units", std::move(units)}, {"log", Value::array()}, {"elapsed", 12.5}};
}

TEST(Wear, OneDrawPerUnitOncePerRun) {
  ItemRig rig;
  RuntimeState& m = rig.build();
  Value& slots = m.equipped["1"];
  for (int s = 0; s < 7; ++s) {
    // Swords are written straight into slots 0 to 6, past the checks of equip, so whichever slot
    // is drawn holds a piece that can wear.
    Value it = Gear::item(m, rows::SWORD);
    Gear::assign_identity(m, it);
    slots[s] = it;
  }
  finish_run(m, Value{{"1", {{"uid", WARRIOR}}}, {"99", {{"uid", 99}}}});
  m.rng.set_seed(77);
  // A second generator with the same seed predicts the draws. Equal states afterwards prove that
  // exactly two were taken, one for each unit.
  Rng expected(77);
  const int64_t drawn = expected.randi_range(0, 6);
  expected.randi_range(0, 6);  // the unit without a member still draws
  Gear::wear_after_battle(m);
  EXPECT_EQ(m.rng.state(), expected.state());
  const Value& wear = get_array(m.dungeon, "wear");
  ASSERT_EQ(wear.size(), 1u);
  EXPECT_EQ(get_int(wear[0], "slot"), drawn);
  EXPECT_EQ(get_real(wear[0], "remaining"), 99);
  EXPECT_FALSE(get_bool(wear[0], "broken"));
  // A second call on the same run must do nothing: the piece stays at 99 uses and the generator
  // doesn't move.
  Gear::wear_after_battle(m);
  EXPECT_EQ(cell(Gear::slots(m, WARRIOR)[drawn], 1), 99);
  EXPECT_EQ(m.rng.state(), expected.state());
}

TEST(Wear, LastUseBreaksAndOneUseItemsNeverWear) {
  ItemRig rig;
  RuntimeState& m = rig.build();
  for (const int64_t row : {rows::SWORD, rows::MAIL}) {
    Value& slots = m.equipped["1"];
    for (int s = 0; s < 7; ++s) {
      Value it = Gear::item(m, row);
      Gear::assign_identity(m, it);
      // Both kinds start with one use left, so that number can't be what exempts the mail. The
      // sword breaks, while the mail is spared because of its row.
      item_cells::set_raw(it, 1, 1);
      slots[s] = it;
    }
    finish_run(m, Value{{"1", {{"uid", WARRIOR}}}});
    Gear::wear_after_battle(m);
    const Value& wear = get_array(m.dungeon, "wear");
    if (row == rows::MAIL) {
      EXPECT_TRUE(wear.empty());
      continue;
    }
    ASSERT_EQ(wear.size(), 1u);
    EXPECT_TRUE(get_bool(wear[0], "broken"));
    EXPECT_EQ(get_real(wear[0], "remaining"), 0);
    EXPECT_TRUE(Gear::slots(m, WARRIOR)[get_int(wear[0], "slot")].is_null());
    const Value& log = get_array(m.dungeon, "log");
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(get_text(log[0], "text"), get_text(m.members[0], "name") + "的1阶 短剑损坏了");
    EXPECT_EQ(get_text(log[0], "kind"), "event");
  }
}

TEST(Wear, OnlyAfterAFinishedRun) {
  ItemRig rig;
  RuntimeState& m = rig.build();
  finish_run(m, Value{{"1", {{"uid", WARRIOR}}}});
  m.dungeon["state"] = "running";
  const uint64_t state = m.rng.state();
  Gear::wear_after_battle(m);
  EXPECT_EQ(m.rng.state(), state);
  // A run still in progress must not be marked as resolved, or its wear could be skipped once it
  // finishes.
  EXPECT_FALSE(has(m.dungeon, "wear_resolved"));
}

TEST(Persistence, MadeWornUpgradedAndMixedItemsSurviveAReload) {
  ItemRig rig;
  RuntimeState& m = rig.build();
  m.set_data_value(data_row::DIFFICULTY, 11);
  const int64_t sword = give(m, rows::SWORD, "elite");
  const int64_t helm = give(m, rows::HELM, "quest");
  give(m, rows::CAP);  // legacy, no roll
  const int64_t bow = give(m, rows::BOW, "tower");
  const int64_t ore = give(m, rows::ORE);
  const int64_t herb = give(m, rows::HERB);
  ASSERT_TRUE(Gear::equip(m, sword, WARRIOR));
  ASSERT_TRUE(Gear::put(m, helm));
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(Gear::craft(m, true));
  ASSERT_TRUE(Gear::finish_gold_hold(m));
  // The upgraded helm leaves the mixer before the bow, ore and herb go in, so the next craft works
  // on those three alone.
  ASSERT_TRUE(Gear::take(m, 0, true));
  ASSERT_TRUE(Gear::put(m, bow));
  ASSERT_TRUE(Gear::put(m, ore));
  ASSERT_TRUE(Gear::put(m, herb));
  ASSERT_TRUE(Gear::craft(m));  // an enchant
  ASSERT_TRUE(m.checkpoint());
  // Read back from the save slot instead of the live state, so the comparison covers what was
  // really stored.
  const Value payload = rig.slot->stored();
  ASSERT_TRUE(saveable(payload));
  auto again = rig.reload(payload);
  EXPECT_TRUE(again->last_error.empty()) << again->last_error;
  // The counter is compared along with the items because a lower one after loading could hand out
  // an iid already in use.
  for (const char* key : {"inventory", "equipped", "blend", "craft_output", "next_item_id"})
    EXPECT_EQ(get(again->snapshot(), key), get(payload, key)) << key;
  EXPECT_TRUE(get_bool(again->craft_output, "enchanted"));
}

// Artisan care (trait 87) spares the wear it rolls: at full worth the drawn
// piece keeps its uses and the log says why; without the trait the same
// draw wears it.
TEST(Wear, ArtisanCareSparesTheWearItRolls) {
  for (double worth : {1.0, 0.0}) {
    SCOPED_TRACE(worth);
    Heroes h;
    // Column 7 is the trait's base value and the later ones its grade tops. Setting all four alike
    // makes the trait worth the same at any level and grade. This must come before h.m(), which
    // builds the model from the tables on its first call.
    for (int64_t c = 7; c <= 10; ++c) set_cell(h.tables, "2_角色特性配置表_Table", 87, c, worth);
    RuntimeState& m = h.m();
    m.members = Value::array();
    m.equipped = Value::object();
    // Cell 14 is the number of traits, 15 the first trait, 23 its level and 31 its grade.
    const Value& w = h.add(1, 1, {{"14", 1}, {"15", 87}, {"23", 1}, {"31", 1}});
    const int64_t uid = get_int(w, "uid");
    const std::string name = get_text(w, "name");
    // A row made with a single use never wears, so with such a piece the spared case would pass
    // without testing the trait.
    ASSERT_GT(m.number(Gear::ITEMS, 10, 9), 1) << "a piece that wears";
    Value slots = Value::array();
    for (int s = 0; s < 8; ++s) {
      Value it = Gear::item(m, 10);
      Gear::assign_identity(m, it);
      slots.push_back(s < 7 ? it : Value());
    }
    m.equipped[std::to_string(uid)] = slots;
    // All seven pieces are made from the same row, so the uses of slot 0 hold for whichever slot
    // is drawn.
    const double uses = cell(slots[0], 1);
    finish_run(m, Value{{std::to_string(uid), {{"uid", uid}}}});
    Gear::wear_after_battle(m);
    const Value& wear = get_array(m.dungeon, "wear");
    const Value& log = get_array(m.dungeon, "log");
    if (worth > 0) {
      EXPECT_TRUE(wear.empty());
      ASSERT_EQ(log.size(), 1u);
      EXPECT_EQ(get_text(log[0], "kind"), "artisan");
      EXPECT_TRUE(get_text(log[0], "text").starts_with(name + "的工匠维护免除了")) << get_text(log[0], "text");
      // A spared piece leaves no wear entry to name its slot, so all seven are checked.
      for (int s = 0; s < 7; ++s) EXPECT_EQ(cell(Gear::slots(m, uid)[s], 1), uses);
    } else {
      ASSERT_EQ(wear.size(), 1u);
      EXPECT_EQ(get_real(wear[0], "remaining"), uses - 1);
    }
  }
}

}  // namespace
}  // namespace tovel
