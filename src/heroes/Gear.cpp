/*
 * Creates item records, gives them ids, moves them between warehouse and worn slots, wears them
 * down after a battle and writes worn gear to the save. m.inventory and m.equipped hold the live
 * items, the latter as one slot list per member uid. project copies worn gear into the members'
 * raw cells and the equipment table, and initialize reads it back for members that have no slot
 * list yet. Sorting, selling, equipping and unequipping share one order: check, take a snapshot,
 * change, commit with that snapshot.
 */
#include "heroes/Gear.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "heroes/Balance03.hpp"
#include "heroes/Equipment032.hpp"
#include "heroes/Growth.hpp"
#include "heroes/ItemCells.hpp"
#include "heroes/Mixer.hpp"
#include "model/RuntimeState.hpp"
#include "model/TextFormat.hpp"

namespace tovel::Gear {

namespace {

using item_cells::is_item;
using item_cells::number;
using item_cells::raw;
using item_cells::RAW_CELLS;
using item_cells::row_of;

constexpr int64_t KIND_WARRIOR = 1;
// For slots 0 to 7 the item rows lie in member cells 53 to 60 and the durabilities in 61 to 68.
constexpr int64_t MEMBER_ITEM_CELL = 53;
constexpr int64_t MEMBER_DURABILITY_CELL = 61;
constexpr int64_t LOG_LIMIT = 2000;

Value empty_slots() {
  Value slots = Value::array();
  for (int i = 0; i < SLOTS; ++i) slots.push_back(nullptr);
  return slots;
}

// A named object rather than a literal, because project returns references to it as the cells of
// an empty slot.
const Value ZERO = 0;

Value zero_row() {
  Value row = Value::array();
  for (int64_t i = 0; i < RAW_CELLS; ++i) row.push_back(0);
  return row;
}

// m.equipped is a JSON object, whose keys are text, so a uid must be turned into this form for
// every lookup.
std::string uid_key(int64_t uid) { return std::to_string(uid); }

// Every container of owned items the rebuild walks.
template <typename F>
void each_owned(RuntimeState& m, F&& f) {
  // Missing lists and empty slots are passed over here, so the callback sees only real items and
  // may change them in place.
  auto walk = [&](Value* list) {
    if (!list || !list->is_array()) return;
    for (Value& it : *list)
      if (is_item(it)) f(it);
  };
  walk(&m.inventory);
  walk(&m.blend);
  if (m.dungeon.is_object()) walk(find(m.dungeon, "loot"));
  if (m.world_time.is_object()) walk(find(m.world_time, "pending_loot"));
  if (is_item(m.craft_output)) f(m.craft_output);
  if (Value* sanctuary = m.progression.is_object() ? find(m.progression, "sanctuary") : nullptr)
    walk(find(*sanctuary, "escrow"));
  // Going through edit() renews the gear's stamp even if the callback changes nothing, so
  // settle_worn walks the gear again afterwards.
  for (auto& [uid, list] : m.equipped.edit().items()) walk(&list);
  if (m.dispatch.is_object()) {
    if (Value* roster = find(m.dispatch, "roster"); roster && roster->is_array())
      for (Value& unit : *roster)
        if (unit.is_object()) walk(find(unit, "equipment"));
    if (Value* letters = find(m.dispatch, "letters"); letters && letters->is_array())
      for (Value& letter : *letters)
        if (letter.is_object()) walk(find(letter, "items"));
  }
}

// The battle log of the run record; the oldest lines go past the limit.
void log_line(RuntimeState& m, const std::string& text, int64_t uid, const char* kind) {
  if (!m.dungeon.is_object()) return;
  Value* log = find(m.dungeon, "log");
  if (!log || !log->is_array()) {
    m.dungeon["log"] = Value::array();
    log = find(m.dungeon, "log");
  }
  log->push_back(Value{{"time", number(get_real(m.dungeon, "elapsed"))}, {"text", text}, {"uid", uid}, {"kind", kind}});
  // One line goes for each line added past the limit: the 2001st pushes out the first.
  if (static_cast<int64_t>(log->size()) > LOG_LIMIT) log->erase(log->begin());
}

// Type 18 can be worn too, in slot 7, but it is left out here because it is sorted without a rank.
bool gear_type(int64_t type) { return type >= 11 && type <= 17; }

}  // namespace

// ---------------------------------------------------------------- records

Value item(RuntimeState& m, int64_t row, const std::string& source) {
  const int64_t rows = static_cast<int64_t>(m.table(ITEMS).size());
  // Callers must test the result with empty(): rows 1 to 3 and rows past the table give an object
  // without cells.
  if (row < 4 || row > rows) return Value::object();
  // Cell 0 the row, 1 durability (column 9), stat cells 2..11 from columns 11..20.
  Value cells = Value::array();
  cells.push_back(row);
  cells.push_back(number(m.number(ITEMS, row, 9)));
  // Cell c comes from column c + 9, so cell 2 reads column 11 and cell 11 reads column 20.
  for (int64_t c = 2; c <= 11; ++c) cells.push_back(number(m.number(ITEMS, row, c + 9)));
  // Cells 12, the upgrade level, and 13, which marks an enchantment when above zero, start at zero
  // and complete the 14 cells.
  cells.push_back(0);
  cells.push_back(0);
  // Only type 11 has its first stat replaced, and only while the balance layer holds data. It must
  // happen before the record is made from these cells.
  if (!m.balance03.empty() && to_int(m.number(ITEMS, row, 7)) == 11)
    cells[2] = number(Balance03::weapon_base(m, row, as_real(cells[2])));
  Value made = m.item_from_raw(cells);
  Equipment032::stamp(m, made, source);
  return made;
}

void assign_identity(RuntimeState& m, Value& item) {
  if (!item.is_object()) return;
  if (!has(item, "iid")) item["iid"] = m.next_item_id++;
  const int64_t iid = get_int(item, "iid");
  // Writes the id back as a whole number, the form identity_settled looks for.
  item["iid"] = iid;
  // An item that brings its own id pushes the counter past it: id 40 with the counter at 12 moves
  // it to 41, so the next new item cannot receive 40.
  m.next_item_id = std::max(m.next_item_id, iid + 1);
  // The flag is only ever raised here: once true it stays true, even if cell 13 is zero.
  item["enchanted"] = get_bool(item, "enchanted") || raw(item, 13) > 0;
}

namespace {
// assign_identity for an item that very likely has its identity already
// (every snapshot asks this of every worn item): a whole-number id and the
// enchanted flag it should have are left as they are.
// True, with the id counter past the item's id, when it has both already.
bool identity_settled(RuntimeState& m, const Value& item) {
  const Value* iid = find(item, "iid");
  const Value* enchanted = find(item, "enchanted");
  if (iid && iid->is_number_integer() && enchanted && enchanted->is_boolean()) {
    const bool flag = enchanted->get<bool>();
    // A false flag beside a cell 13 above zero is not settled, so the item goes on to
    // assign_identity, which raises the flag.
    if (flag || !(raw(item, 13) > 0)) {
      m.next_item_id = std::max(m.next_item_id, iid->get<int64_t>() + 1);
      return true;
    }
  }
  return false;
}

void settle_identity(RuntimeState& m, Value& item) {
  if (!identity_settled(m, item)) assign_identity(m, item);
}

// Settles the identities of the gear the members with these uids wear, in
// their order. Every snapshot asks this, and worn gear is rarely written
// between two: when neither the gear (by its stamp) nor who wears it changed
// since the last walk, all that walk leaves to do again is to keep the id
// counter past every worn id.
void settle_worn(RuntimeState& m, const std::vector<int64_t>& uids) {
  struct Walk {
    uint64_t stamp = 0;
    std::vector<int64_t> uids;
    // One past the highest worn id. The lowest possible value stands for no worn items and leaves
    // the counter as it is.
    int64_t floor = std::numeric_limits<int64_t>::min();
  };
  // One memory per thread, shared by every state that thread handles, so it relies on the stamp to
  // tell their gear apart.
  thread_local Walk last;
  if (last.stamp == m.equipped.stamp() && last.uids == uids) {
    m.next_item_id = std::max(m.next_item_id, last.floor);
    return;
  }
  int64_t floor = std::numeric_limits<int64_t>::min();
  for (int64_t uid : uids) {
    const std::string key = uid_key(uid);
    // Read first: the gear is written (and its stamp renewed) only where an
    // identity is missing.
    const Value* worn = find(m.equipped, key);
    if (!worn || !worn->is_array()) continue;
    // Keeps the place where the reading pass stopped. If slots 0 to 2 are settled and slot 3 is
    // not, the writing pass begins at 3.
    size_t s = 0;
    for (const Value& it : *worn) {
      if (is_item(it) && !identity_settled(m, it)) break;
      ++s;
    }
    if (s < worn->size()) {
      Value& list = *find(m.equipped.edit(), key);
      for (; s < list.size(); ++s)
        if (is_item(list[s])) settle_identity(m, list[s]);
      // The floor below must be taken from the edited list, which holds the ids just given out.
      worn = &list;
    }
    for (const Value& it : *worn)
      if (is_item(it)) floor = std::max(floor, get_int(it, "iid") + 1);
  }
  // The stamp is read after the edits above. Taken earlier, it would never match following a walk
  // that wrote something, and the next call would walk again for nothing.
  last = {m.equipped.stamp(), uids, floor};
}
}  // namespace

void initialize(RuntimeState& m, bool include_inventory) {
  if (include_inventory)
    for (Value& it : m.inventory)
      if (is_item(it)) assign_identity(m, it);
  if (!m.equipped.is_object()) m.equipped = Value::object();
  const Value& saved = m.saved_table(EQUIPMENT_TABLE);
  const int64_t rows = static_cast<int64_t>(m.table(ITEMS).size());
  std::vector<int64_t> uids;
  uids.reserve(m.members.size());
  for (size_t i = 0; i < m.members.size(); ++i) {
    const Value& member = m.members[i];
    const std::string key = uid_key(get_int(member, "uid"));
    // A member who already has a slot list keeps it; the save is consulted only for those without
    // one.
    if (!has(m.equipped, key)) {
      Value list = empty_slots();
      const Value& cells = get_array(member, "raw");
      const bool warrior = get_int(member, "kind") == KIND_WARRIOR;
      // Members of another kind still get a list, but with every slot empty.
      for (int64_t s = 0; s < SLOTS && warrior; ++s) {
        const int64_t id = as_int(get(cells, MEMBER_ITEM_CELL + s));
        // Ids up to 3 count as an empty slot. This matches project, which writes 1 for a slot
        // without an item.
        if (id <= 3 || id > rows) continue;
        // A missing row of an old save reads as 14 zeros.
        const Value* stored = at(saved, static_cast<int64_t>(i) * SLOTS + s);
        Value r = stored && stored->is_array() ? *stored : zero_row();
        while (static_cast<int64_t>(r.size()) < RAW_CELLS) r.push_back(0);
        if (static_cast<int64_t>(r.size()) > RAW_CELLS) r.erase(r.begin() + RAW_CELLS, r.end());
        // The member's own cells decide which item is worn and its durability; the stored row
        // supplies only the remaining cells.
        r[0] = id;
        r[1] = get(cells, MEMBER_DURABILITY_CELL + s);
        list[static_cast<size_t>(s)] = m.item_from_raw(r);
      }
      m.equipped[key] = std::move(list);
    }
    uids.push_back(get_int(member, "uid"));
  }
  // Runs after the loop, once each member has a slot list, because it skips a uid that has none.
  settle_worn(m, uids);
  for (Value& it : m.blend)
    if (is_item(it)) assign_identity(m, it);
  if (is_item(m.craft_output)) assign_identity(m, m.craft_output);
}

int64_t category(const RuntimeState& m, const Value& item) { return to_int(m.number(ITEMS, row_of(item), 7)); }

std::string template_name(const RuntimeState& m, int64_t row) {
  std::string name = TextFormat::localized(m.data(), get_int(m.settings, "language", 1), ITEMS, row);
  const int64_t s = Equipment032::slot(m, row);
  // Only slots 0 to 6 carry a rank in their name; rank 3 puts \"3阶 \" in front.
  if (s >= 0 && s <= 6) name = std::to_string(Equipment032::rank(m, row)) + "阶 " + name;
  return name;
}

std::string display_name(const RuntimeState& m, const Value& item, bool include_upgrade_level) {
  const int64_t row = row_of(item);
  std::string name = template_name(m, row);
  const int64_t s = Equipment032::slot(m, row);
  const double level = raw(item, 12);
  // Level 0 gets no suffix, and slot 7 gets none at any level.
  if (include_upgrade_level && s >= 0 && s <= 6 && level > 0) name += "+" + TextFormat::number(level, 3);
  return name;
}

int64_t material_upgrade_mask(const RuntimeState& m, const Value& item) {
  if (!get_bool(item, "enchanted")) return 0;
  // Without a roll there is nothing to rebuild from, so the mask stored on the item is used.
  if (!get(item, "gear_roll").is_object()) return get_int(item, "material_upgrade_mask");
  // Works on a copy, rebuilt with no enchant entries; what the real item has above it is put down
  // to enchanting.
  Value bare = item;
  bare["gear_roll"]["enchant"] = Value::array();
  Equipment032::rebuild(m, bare);
  int64_t mask = 0;
  for (int64_t c = 2; c <= 11; ++c)
    if (raw(item, c) > raw(bare, c)) mask |= int64_t{1} << c;
  return mask;
}

// ---------------------------------------------------------------- warehouse

int64_t capacity(const RuntimeState& m) { return m.data_int(data_row::WAREHOUSE_CAPACITY); }

bool locked(const RuntimeState& m) {
  return get_text(m.training, "state") == "running" || get_text(m.dungeon, "state") == "running";
}

int64_t index_of(const RuntimeState& m, int64_t iid) {
  for (size_t i = 0; i < m.inventory.size(); ++i) {
    if (get_int(m.inventory[i], "iid") == iid) return static_cast<int64_t>(i);
  }
  // A position is good only until the list next changes, so callers keep the iid and look it up
  // again.
  return -1;
}

bool sort_inventory(RuntimeState& m) {
  if (locked(m)) return m.fail("请先结束战斗或训练");
  using Key = std::array<int64_t, 5>;
  std::vector<std::pair<Key, size_t>> keyed;
  for (size_t i = 0; i < m.inventory.size(); ++i) {
    const Value& it = m.inventory[i];
    const int64_t type = category(m, it);
    const int64_t row = row_of(it);
    // Compared from left to right: wearable types as 0 to 7 before all others, which start from
    // 100; then higher rank, lower row, higher upgrade level and lower iid. The minus signs turn
    // the order round, so rank 5, as -5, comes before rank 3.
    Key k = {type >= 11 && type <= 18 ? type - 11 : type + 100, gear_type(type) ? -Equipment032::rank(m, row) : 0,
             row - 1, -to_int(raw(it, 12)), get_int(it, "iid")};
    keyed.push_back({k, i});
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  bool same = true;
  for (size_t i = 0; i < keyed.size(); ++i) same = same && keyed[i].second == i;
  // A list already in order counts as success without a snapshot or a commit.
  if (same) return true;
  Value before = m.snapshot();
  Value sorted = Value::array();
  for (const auto& [k, i] : keyed) sorted.push_back(m.inventory[i]);
  m.inventory = std::move(sorted);
  return m.commit(before, "inventory_sort");
}

int64_t sale_price(const RuntimeState& m, const Value& item) {
  // The price depends on the table row alone; durability, upgrades and enchantments do not change
  // it.
  return to_int(m.constant(29) * m.number(ITEMS, row_of(item), 33));
}

bool sell(RuntimeState& m, int64_t iid) {
  if (locked(m)) return m.fail("请先结束战斗或训练");
  const int64_t at = index_of(m, iid);
  if (at < 0) return m.fail("物品已经不在仓库");
  Value before = m.snapshot();
  // Must be read before the erase below, after which this position belongs to another item or to
  // none.
  const int64_t price = sale_price(m, m.inventory[static_cast<size_t>(at)]);
  m.gold += static_cast<double>(price);
  m.set_data_value(data_row::GOLD_INCOME, number(m.data_value(data_row::GOLD_INCOME) + static_cast<double>(price)));
  m.inventory.erase(m.inventory.begin() + at);
  return m.commit(before, "item_sale", {{"item", iid}, {"gold", price}});
}

// ---------------------------------------------------------------- equipment

const Value& slots(const RuntimeState& m, int64_t uid) {
  // One shared empty list, so the returned reference stays valid for members without an entry. It
  // is const because a write would show up for all of them.
  static const Value none = empty_slots();
  const Value* list = find(m.equipped, uid_key(uid));
  return list && list->is_array() ? *list : none;
}

Value* stored_slots(RuntimeState& m, int64_t uid) {
  // Unlike slots, this goes through edit() and so renews the stamp; use it only when a write is
  // intended. It gives null, not an empty list, for a member without one.
  Value* list = find(m.equipped.edit(), uid_key(uid));
  return list && list->is_array() ? list : nullptr;
}

bool equip(RuntimeState& m, int64_t iid, int64_t uid) {
  if (locked(m)) return m.fail("请先结束战斗或训练，再更换装备");
  const int64_t at = index_of(m, iid);
  if (at < 0) return m.fail("物品已经不在仓库");
  const int64_t who = m.member_index(uid);
  if (who < 0 || get_int(m.members[static_cast<size_t>(who)], "kind") != KIND_WARRIOR)
    return m.fail("只有勇者可以穿戴装备");
  const Value& it = m.inventory[static_cast<size_t>(at)];
  // Types 11 to 18 map to slots 0 to 7, so the item itself decides where it goes.
  const int64_t s = category(m, it) - 11;
  if (s < 0 || s > 7) return m.fail("这件物品不能穿戴");
  if (raw(it, 1) <= 0) return m.fail("这件物品已经耗尽");
  Value before = m.snapshot();
  // A copy, because slots may hand out the shared empty list. Writing it back whole below also
  // creates the entry for a member who had none.
  Value list = slots(m, uid);
  while (list.size() < SLOTS) list.push_back(nullptr);
  Value old = list[static_cast<size_t>(s)];
  list[static_cast<size_t>(s)] = m.inventory[static_cast<size_t>(at)];
  // A swap puts the old piece where the new one lay, so a full warehouse still allows it.
  if (is_item(old)) {
    m.inventory[static_cast<size_t>(at)] = std::move(old);
  } else {
    m.inventory.erase(m.inventory.begin() + at);
  }
  m.equipped[uid_key(uid)] = std::move(list);
  return m.commit(before, "equip", {{"member", uid}, {"item", iid}, {"slot", s}});
}

bool unequip(RuntimeState& m, int64_t uid, int64_t slot) {
  if (locked(m)) return m.fail("请先结束战斗或训练，再卸下装备");
  if (slot < 0 || slot > 7 || m.member_index(uid) < 0) return m.fail("装备目标不存在");
  const Value& list = slots(m, uid);
  const Value& worn = get(list, slot);
  if (!is_item(worn)) return m.fail("这个位置没有装备");
  // Unlike a swap in equip, taking a piece off adds an item to the warehouse, so a free place is
  // required.
  if (static_cast<int64_t>(m.inventory.size()) >= capacity(m)) return m.fail("仓库已满，请先出售物品或扩容");
  Value before = m.snapshot();
  // The piece is copied before its slot is cleared, and its id is read before the copy is moved
  // into the warehouse.
  Value taken = worn;
  const int64_t iid = get_int(taken, "iid");
  m.inventory.push_back(std::move(taken));
  if (Value* stored = stored_slots(m, uid)) (*stored)[static_cast<size_t>(slot)] = nullptr;
  return m.commit(before, "unequip", {{"member", uid}, {"item", iid}, {"slot", slot}});
}

double equipment_sum(const RuntimeState& m, int64_t uid, int64_t col) {
  double sum = 0;
  // col counts from 1 while raw cells count from 0, so column 3 adds up cell 2.
  for (const Value& it : slots(m, uid))
    if (is_item(it)) sum += raw(it, col - 1);
  return sum;
}

void wear_after_battle(RuntimeState& m) {
  if (!m.dungeon.is_object() || get_text(m.dungeon, "state") != "finished") return;
  if (get_bool(m.dungeon, "wear_resolved")) return;
  // Set before the units are looked at, so a run without units is also done and is not tried
  // again.
  m.dungeon["wear_resolved"] = true;
  m.dungeon["wear"] = Value::array();
  // A copy, so the writes to the wear list and the log in the same record cannot disturb the loop.
  const Value units = get(m.dungeon, "units");
  if (!units.is_object() && !units.is_array()) return;
  for (const Value& unit : units) {
    // Drawn before any check, so each unit uses up one draw whether or not it wears something
    // there. Slot 7 is outside the range and takes no wear.
    const int64_t s = m.rng.randi_range(0, 6);
    const int64_t uid = get_int(unit, "uid");
    const int64_t who = m.member_index(uid);
    Value* list = stored_slots(m, uid);
    if (who < 0 || !list || static_cast<int64_t>(list->size()) <= s) continue;
    Value& it = (*list)[static_cast<size_t>(s)];
    // Column 9 is the durability a new item starts with; items that start with 1 or less do not
    // wear.
    if (!is_item(it) || m.number(ITEMS, row_of(it), 9) <= 1) continue;
    const Value& member = m.members[static_cast<size_t>(who)];
    const std::string name = get_text(member, "name");
    const double care = std::clamp(Growth::trait_value(m, get_array(member, "raw"), 87), 0.0, 1.0);
    // A trait value of 0.25 is passed as 2500. Without the trait no chance is asked for.
    if (care > 0 && Growth::chance(m, care * 10000)) {
      log_line(m, name + "的工匠维护免除了" + display_name(m, it) + "的本次磨损", uid, "artisan");
      continue;
    }
    const double left = raw(it, 1) - 1;
    item_cells::set_raw(it, 1, left);
    // An item at 1 drops to 0 and breaks in this same battle. A fraction such as 0.5 goes below
    // zero, which the wear entry reports as 0.
    const bool broken = left <= 0;
    // Recorded before the slot is emptied, since the id and name are read from the item.
    m.dungeon["wear"].push_back(Value{{"uid", uid},
                                      {"slot", s},
                                      {"iid", get_int(it, "iid")},
                                      {"name", get(it, "name")},
                                      {"remaining", number(std::max(0.0, left))},
                                      {"broken", broken}});
    if (broken) {
      // The text needs the item for its name, so it is built before the next line removes the item
      // for good.
      const std::string gone = name + "的" + display_name(m, it) + "损坏了";
      it = nullptr;
      log_line(m, gone, 0, "event");
    }
  }
}

// ---------------------------------------------------------------- persistence

namespace {
// The library's equality and inequality (a whole number equals the same
// number written with a point; inequality treats NaN as unordered).
inline bool nan_number(const Value& v) { return v.is_number_float() && std::isnan(v.get_ref<const double&>()); }
inline bool equal(const Value& a, const Value& b) { return equal_value(a, b); }
inline bool differ(const Value& a, const Value& b) {
  // This is why differ is not just the opposite of equal: a NaN beside a number is no difference,
  // and project leaves that member cell as it is.
  if ((nan_number(a) && b.is_number()) || (nan_number(b) && a.is_number())) return false;
  return !equal_value(a, b);
}

// Whether the stored cells equal the item's, missing ones read as `fill`
// (null, or zero for an empty slot). Run for every slot at every battle
// step, so the whole numbers that fill the rows are settled in the loop.
bool holds_cells(const Value* row, size_t n, const Value* cells, size_t count, bool zero_fill = false) {
  if (zero_fill && count == 0) {
    for (size_t c = 0; c < n; ++c) {
      const Value& a = row[c];
      if (a.is_number_integer() ? *a.get_ptr<const Value::number_integer_t*>() != 0 : !equal(a, ZERO)) return false;
    }
    return true;
  }
  // The fill must agree with what project writes for a missing cell, or the row would be written
  // anew on each call.
  const Value& fill = zero_fill ? ZERO : null_value();
  for (size_t c = 0; c < n; ++c) {
    const Value& a = row[c];
    const Value& b = c < count ? cells[c] : fill;
    // Two numbers of the same kind are compared directly; a mix such as 3 and 3.0 goes on to
    // equal, which accepts it.
    if (a.is_number_integer() && b.is_number_integer()) {
      if (*a.get_ptr<const Value::number_integer_t*>() != *b.get_ptr<const Value::number_integer_t*>()) return false;
    } else if (a.is_number_float() && b.is_number_float()) {
      if (!(*a.get_ptr<const Value::number_float_t*>() == *b.get_ptr<const Value::number_float_t*>())) return false;
    } else if (!equal(a, b)) {
      return false;
    }
  }
  return true;
}
}  // namespace

void project(RuntimeState& m, bool mixer) {
  Value& table = m.saved_table_mut(EQUIPMENT_TABLE);
  if (!table.is_array()) table = Value::array();
  auto& rows = table.get_ref<Value::array_t&>();
  for (size_t i = 0; i < m.members.size(); ++i) {
    Value& member = m.members[i];
    const Value& list = slots(m, get_int(member, "uid"));
    Value* cells = find(member, "raw");
    for (int64_t s = 0; s < SLOTS; ++s) {
      const Value& it = get(list, s);
      // Cell c of the slot's row: the item's raw cell, zeros for an empty
      // slot. Read in place; every snapshot of a battle step projects this.
      const Value* r = is_item(it) ? &get_array(it, "raw") : nullptr;
      auto cell = [&](int64_t c) -> const Value& { return r ? get(*r, c) : ZERO; };
      // Durability is the higher of the two cells, so this one test covers both. A shorter member
      // record is left alone and only the table row is written.
      if (cells && cells->is_array() && static_cast<int64_t>(cells->size()) > MEMBER_DURABILITY_CELL + s) {
        auto& member_cells = cells->get_ref<Value::array_t&>();
        const int64_t id = as_int(cell(0));
        Value& worn = member_cells[static_cast<size_t>(MEMBER_ITEM_CELL + s)];
        // An empty slot is shown as 1 in the member's cell, while its table row holds zeros.
        const int64_t shown = id == 0 ? 1 : id;
        if (!worn.is_number_integer() || *worn.get_ptr<const Value::number_integer_t*>() != shown) {
          Value item_cell = shown;
          if (differ(worn, item_cell)) worn = std::move(item_cell);
        }
        Value& durability = member_cells[static_cast<size_t>(MEMBER_DURABILITY_CELL + s)];
        if (differ(durability, cell(1))) durability = cell(1);
      }
      // Rows follow the member's position, not the uid, just as initialize reads them. With eight
      // slots, slot 3 of the third member is row 2 * 8 + 3 = 19.
      const size_t at = i * SLOTS + static_cast<size_t>(s);
      const Value& stored = at < rows.size() ? rows[at] : null_value();
      bool same = stored.is_array() && static_cast<int64_t>(stored.size()) == RAW_CELLS;
      if (same) {
        const auto& row = stored.get_ref<const Value::array_t&>();
        if (r && r->is_array()) {
          const auto& raw_cells = r->get_ref<const Value::array_t&>();
          same = holds_cells(row.data(), row.size(), raw_cells.data(), raw_cells.size());
        } else {
          // Zeros are expected only for an empty slot; an item without a cell list is compared
          // against nulls.
          same = holds_cells(row.data(), row.size(), nullptr, 0, !r);
        }
      }
      if (same) continue;
      // Built in full before the table grows. Growing can move the rows, so stored must not be
      // read after that.
      Value row = Value::array();
      row.get_ref<Value::array_t&>().reserve(RAW_CELLS);
      for (int64_t c = 0; c < RAW_CELLS; ++c) row.push_back(cell(c));
      while (table.size() < at + 1) table.push_back(row);
      table[at] = std::move(row);
    }
  }
  const size_t keep = m.members.size() * SLOTS;
  // Cuts the rows left over from a longer member list, so that no later member takes them up by
  // position.
  if (table.size() > keep) table.erase(table.begin() + static_cast<std::ptrdiff_t>(keep), table.end());
  if (mixer) project_mixer(m);
}

void rebuild_enhanced_equipment(RuntimeState& m) {
  each_owned(m, [&](Value& it) {
    const Value& roll = get(it, "gear_roll");
    if (roll.is_object()) {
      // A roll that was never enhanced is left untouched.
      if (get_int(roll, "enhance") > 0) Equipment032::rebuild(m, it);
    } else if (get(it, "gold_upgrade_base").is_array() && raw(it, 12) > 0) {
      // Items without a roll are rebuilt from their stored base, and only if upgraded. The level
      // is held to 20, so 23 is rebuilt as 20.
      Equipment032::rebuild_gold_base(m, it, std::clamp<int64_t>(to_int(raw(it, 12)), 0, 20));
    }
  });
}

}  // namespace tovel::Gear
