/*
 * Checks snapshot() against apply(): a payload taken from one model and applied to another must
 * give the same payload again, both in memory and through the save text. A rich game is built on a
 * scratch model, and its snapshot, sometimes edited, usually goes to a second rig, so the result
 * cannot lean on the first model's state. Other cases cover reused snapshot storage, the saved
 * tables derived from live fields, the smaller battle-step snapshot, defaults for absent keys and
 * the refusal of malformed payloads. Key order is checked along with values, because the order of
 * the drinks is part of the game state.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/Json.hpp"
#include "world/RuntimeStateFixture.hpp"

namespace tovel {
namespace {

using test::ModelRig;

// Keeps the record's own order, so comparing two results checks order too; sort them first where
// only the set of keys matters.
std::vector<std::string> keys_of(const Value& record) {
  std::vector<std::string> out;
  for (const auto& [k, v] : record.items()) out.push_back(k);
  return out;
}

// Key by key, so a failure names the payload key that changed.
void expect_same_payload(const Value& a, const Value& b) {
  // The loop below walks only the keys of a, so a key found only in b shows up here.
  EXPECT_EQ(keys_of(a), keys_of(b));
  for (const auto& [key, value] : a.items()) {
    const Value* other = find(b, key);
    // A failed ASSERT leaves this helper, not the calling test, and keeps the null pointer from
    // being read on the next line.
    ASSERT_NE(other, nullptr) << key;
    EXPECT_EQ(value, *other) << "payload key " << key;
  }
}

// The same, through the sorted save text: maps come back in key order, so
// compare each key's canonical text, and the drink order on its own.
Value through_disk(const Value& payload) {
  auto text = json::canonical_text(payload);
  EXPECT_TRUE(text.has_value());
  // If no text could be built, the failure is already recorded and "{}" is parsed instead, so an
  // empty optional is not read.
  auto parsed = json::parse(text ? *text : "{}");
  return parsed ? *parsed : Value::object();
}

TEST(Snapshot, ApplyThenSnapshotIsTheIdentity) {
  for (bool rich : {false, true}) {
    SCOPED_TRACE(rich ? "rich game" : "fresh game");
    ModelRig a;
    RuntimeState& m = a.scratch();
    if (rich) test::make_rich(m);
    const Value first = m.snapshot();
    EXPECT_EQ(m.snapshot(), first);  // a second snapshot changes nothing more

    ModelRig b;
    RuntimeState& other = b.scratch();
    ASSERT_TRUE(other.apply(first));
    expect_same_payload(first, other.snapshot());
    EXPECT_EQ(other.selected_member, m.selected_member);
    EXPECT_EQ(other.stocked, m.stocked);
    EXPECT_EQ(other.rng.state(), m.rng.state());
  }
}

// A snapshot handed back is the storage of the next one, which writes only
// what changed: after records came, went and moved, it is the payload a
// snapshot built from nothing gives, key order and all.
TEST(Snapshot, OneBuiltInAHandedBackSnapshotIsTheSame) {
  ModelRig rig;
  RuntimeState& m = rig.scratch();
  test::make_rich(m);
  // Hands the storage back for the next snapshot. The edits that follow remove, append, empty,
  // reorder and add records, each a way in which old content could linger there.
  m.release_snapshot(m.snapshot());
  m.members.erase(m.members.begin());
  m.inventory.push_back(m.inventory[0]);
  m.inventory.erase(m.inventory.begin());
  m.guests = Value::array();
  m.place_drink(1, {{"active", true}, {"quantity", 7}, {"level", 2}});
  m.settings.erase("sfx_volume");
  m.settings["zz_new"] = 2;
  m.events.push_back({{"event", "x"}});
  // The earlier snapshot padded the warehouse table to 12 rows; a lower capacity shows whether
  // surplus zero rows stay behind.
  m.set_data_value(data_row::WAREHOUSE_CAPACITY, 3);
  const Value reused = m.snapshot();
  // `reused` is still held and was not released, so this snapshot cannot build in its storage.
  const Value fresh = m.snapshot();
  expect_same_payload(fresh, reused);
  // The dumped text shows key order at every depth, while expect_same_payload() lists the keys of
  // the top level only.
  EXPECT_EQ(reused.dump(), fresh.dump());
  EXPECT_EQ(get_array(get_object(reused, "saved"), "保存_招募表_Table").size(), 0u);
}

TEST(Snapshot, DiskRoundTripKeepsDrinkOrderAndSelection) {
  ModelRig a;
  RuntimeState& m = a.scratch();
  test::make_rich(m);
  const Value first = m.snapshot();
  // This order is not sorted, so the sorted save text loses it in the drinks map. The sale table
  // still holds it as rows 3, 1, 2, each one above its drink id.
  ASSERT_EQ(keys_of(get_object(first, "drinks")), (std::vector<std::string>{"2", "0", "1"}));

  ModelRig b;
  RuntimeState& other = b.scratch();
  ASSERT_TRUE(other.apply(through_disk(first)));
  EXPECT_EQ(keys_of(other.drinks), (std::vector<std::string>{"2", "0", "1"}));
  EXPECT_EQ(other.stocked, (std::vector<int64_t>{2, 0}));
  // The payload names the selected member by uid; uid 9 stands at index 1, so apply() has to turn
  // it back into that index.
  EXPECT_EQ(other.selected_member, 1);
  EXPECT_EQ(get_int(other.members[1], "uid"), 9);
  const Value second = other.snapshot();
  for (const auto& [key, value] : first.items()) {
    EXPECT_EQ(json::canonical_text(value), json::canonical_text(get(second, key))) << "payload key " << key;
  }
  // The generator continues the saved sequence.
  EXPECT_EQ(other.rng.randi_range(1, 1000000), m.rng.randi_range(1, 1000000));
}

TEST(Snapshot, ProjectsTheModelIntoItsSavedTables) {
  ModelRig rig;
  RuntimeState& m = rig.scratch();
  test::make_rich(m);
  // The snapshot has to come first: the data rows and known_items checked below are read from the
  // model itself, which this call brings up to date.
  const Value p = m.snapshot();
  const Value& saved = get_object(p, "saved");
  EXPECT_EQ(m.data_value(data_row::GOLD), 12345.5);
  EXPECT_EQ(m.data_value(data_row::LAST_MEMBER_UID), 11.0);
  EXPECT_EQ(m.data_value(data_row::MUSIC_PLAYING), 1.0);
  EXPECT_EQ(m.data_value(data_row::SALES), 800.25);

  const Value& guest = get(get_array(saved, "保存_招募表_Table"), 0);
  ASSERT_EQ(guest.size(), 48u);
  EXPECT_EQ(get(guest, 0), "旅人");
  EXPECT_EQ(as_int(get(guest, 4)), 43);
  EXPECT_EQ(as_int(get(guest, 43)), 640);
  EXPECT_EQ(as_int(get(guest, 44)), 77);
  EXPECT_EQ(as_int(get(guest, 47)), 80);

  // Sale list: drinks on sale first, price grows with the drink level.
  const Value& sale = get_array(saved, "保存_出售清单表_Table");
  ASSERT_EQ(sale.size(), 3u);
  auto rate = [&](int64_t row) { return m.number("3_酒吧商品配置表_Table", row, 15); };
  auto price = [&](int64_t row) { return m.number("3_酒吧商品配置表_Table", row, 9); };
  // Cells are drink id + 1, quantity, active, level, price and rate. Drink 2 at level 1 costs 1.5
  // times its table price; the two drinks at level 0 keep theirs.
  EXPECT_EQ(sale[0], Value::array({3, 2, 1, 1, price(3) * 1.5, rate(3)}));
  EXPECT_EQ(sale[1], Value::array({1, 5, 1, 0, price(1), rate(1)}));
  EXPECT_EQ(sale[2], Value::array({2, 3, 0, 0, price(2), rate(2)}));

  // Warehouse rows padded with zero rows to the capacity (data row 8).
  const Value& warehouse = get_array(saved, "保存_仓库表_Table");
  // Three held items fill rows 0 to 2, so row 3 is the first of nine padding rows.
  ASSERT_EQ(warehouse.size(), 12u);
  EXPECT_EQ(as_int(get(warehouse[2], 0)), 6);
  EXPECT_EQ(warehouse[3], Value::array({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

  const Value& contracts = get_array(saved, "保存_签约解锁表_Table");
  // Contract ids count from 0 and table numbers from 1: contract 1 is written as 2 with flag 1,
  // contract 3 as 4 with flag 0.
  EXPECT_EQ(contracts[1], Value::array({2, 1}));
  EXPECT_EQ(contracts[3], Value::array({4, 0}));
  const Value& music = get_array(saved, "保存_音乐表_Table");
  ASSERT_EQ(music.size(), 2u);
  EXPECT_EQ(music[0], Value::array({2, "2025/01/01 10:00"}));
  // A track without a date gets a row of one cell, not an empty text in the second.
  EXPECT_EQ(music[1], Value::array({1}));
  EXPECT_EQ(get_array(saved, "保存_角色表_Table").size(), 3u);
  // Known items grow with the warehouse and the mixer output.
  for (const char* number : {"4", "5", "6"}) EXPECT_TRUE(get_bool(m.known_items, number)) << number;
}

TEST(Snapshot, BattleStepSharesTheInventoryAndWarehouse) {
  ModelRig rig;
  RuntimeState& m = rig.scratch();
  test::make_rich(m);
  // A full snapshot fills the saved tables first, so the warehouse copy below holds the current
  // rows.
  m.snapshot();
  const Value live_warehouse = m.saved_table("保存_仓库表_Table");
  const Value step = m.snapshot_for_battle_step();
  EXPECT_FALSE(has(step, "inventory"));
  // The table's key stays in the step with a null value; this keeps its place in the key order,
  // which is compared after the rollback.
  EXPECT_TRUE(get(get_object(step, "saved"), "保存_仓库表_Table").is_null());
  EXPECT_TRUE(RuntimeState::is_battle_step(step));
  // Compares addresses, not contents: for a step, inventory_of() must lead to the live list and
  // not to a copy.
  EXPECT_EQ(&m.inventory_of(step), &m.inventory);

  // A rollback to the step keeps the live inventory and warehouse table.
  m.gold = 1.0;
  m.inventory.erase(m.inventory.begin());
  m.saved_table_mut("保存_仓库表_Table").push_back(Value::array({99}));
  const Value changed_warehouse = m.saved_table("保存_仓库表_Table");
  m.events.push_back({{"event", "dungeon_kill"}});
  m.messages["entries"].push_back({{"id", 2}, {"text", "升级"}});
  m.messages["next_id"] = 3;
  const Value live_entries = get(m.messages, "entries");
  ASSERT_TRUE(m.apply(step));
  // The event log and message texts are shared too: a step only appends.
  EXPECT_EQ(get_text(m.events.back(), "event"), "dungeon_kill");
  EXPECT_EQ(get(m.messages, "entries"), live_entries);
  EXPECT_EQ(get_int(m.messages, "next_id"), 3);
  // Gold is not shared, so it returns from 1.0 to the step's value, while the inventory keeps its
  // removal: 3 - 1 = 2.
  EXPECT_EQ(m.gold, 12345.5);
  EXPECT_EQ(m.inventory.size(), 2u);
  EXPECT_EQ(m.saved_table("保存_仓库表_Table"), changed_warehouse);
  EXPECT_EQ(keys_of(m.saved), keys_of(get_object(step, "saved")));
  // Without a real change to the table, keeping it and restoring it would look the same.
  EXPECT_NE(changed_warehouse, live_warehouse);
}

TEST(Snapshot, ApplyDefaultsAndRebuilds) {
  ModelRig rig;
  RuntimeState& m = rig.scratch();
  test::make_rich(m);
  Value p = m.snapshot();

  Value without_known = p;
  without_known.erase("known_items");
  without_known.erase("selected_member_uid");
  without_known.erase("arena");
  without_known.erase("training");
  ModelRig b;
  RuntimeState& other = b.scratch();
  // With selected_member_uid erased this index counts; 7 lies past the last of three members and
  // so ends at 2.
  other.selected_member = 7;
  ASSERT_TRUE(other.apply(without_known));
  // Rebuilt from every held item: warehouse, worn slots, mixer output.
  std::vector<std::string> known = keys_of(other.known_items);
  std::sort(known.begin(), known.end());
  EXPECT_EQ(known, (std::vector<std::string>{"4", "5", "6"}));
  EXPECT_EQ(other.selected_member, 2);  // the current index, clamped
  EXPECT_EQ(get_int(other.arena, "rating"), 1200);
  EXPECT_EQ(get_text(other.training, "state"), "idle");

  Value empty_known = p;
  // A known_items that is present but empty is kept as it is; only an absent key leads to a
  // rebuild.
  empty_known["known_items"] = Value::object();
  empty_known["selected_member_uid"] = 4444;  // no longer in the party
  Value sale = get_array(get_object(p, "saved"), "保存_出售清单表_Table");
  // Number 17 means drink 16. The row must be passed over, neither creating a drink nor disturbing
  // the order of the others.
  sale.insert(sale.begin(), Value::array({17, 1, 1, 0, 10, 1}));  // a drink not held
  empty_known["saved"]["保存_出售清单表_Table"] = sale;
  empty_known["arena"]["team"] = Value::array({9, 9.0, 1});
  ASSERT_TRUE(other.apply(empty_known));
  EXPECT_TRUE(other.known_items.empty());
  // The selection was 2 before this call, so an unknown uid really resets it to the first member
  // and does not keep the index.
  EXPECT_EQ(other.selected_member, 0);
  EXPECT_EQ(keys_of(other.drinks), (std::vector<std::string>{"2", "0", "1"}));
  EXPECT_EQ(get(other.arena, "team"), Value::array({9, 1}));
}

// apply() must judge the whole payload before it changes anything, and must give a reason when it
// refuses.
TEST(Snapshot, PayloadThatSlippedPastTheChecksIsRefusedWhole) {
  ModelRig rig;
  RuntimeState& m = rig.scratch();
  test::make_rich(m);
  const Value good = m.snapshot();
  struct Damage {
    const char* what;
    std::function<void(Value&)> apply;
  };
  // Some faults sit behind good data: the bad member follows three valid ones, so taking members
  // over one by one would already have changed the model.
  const std::vector<Damage> damages = {
      {"rng_state not digits", [](Value& p) { p["rng_state"] = "12x"; }},
      {"rng_state missing", [](Value& p) { p.erase("rng_state"); }},
      {"rng_seed a number", [](Value& p) { p["rng_seed"] = 5; }},
      {"gold a text", [](Value& p) { p["gold"] = "lots"; }},
      {"members not a list", [](Value& p) { p["members"] = Value::object(); }},
      {"a member not a record", [](Value& p) { p["members"].push_back(3); }},
      {"saved missing", [](Value& p) { p.erase("saved"); }},
      {"dungeon a list", [](Value& p) { p["dungeon"] = Value::array(); }},
      {"drink not a record", [](Value& p) { p["drinks"]["0"] = 1; }},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    ModelRig b;
    RuntimeState& other = b.scratch();
    const Value untouched = other.snapshot();
    // A new copy for each case keeps the damages from piling up.
    Value bad = good;
    d.apply(bad);
    std::string why;
    EXPECT_FALSE(other.apply(bad, &why));
    EXPECT_FALSE(why.empty());
    // The model is a fresh game and the payload a rich one, so a part taken over before the
    // refusal would show here.
    EXPECT_EQ(other.snapshot(), untouched);
  }
}

}  // namespace
}  // namespace tovel
