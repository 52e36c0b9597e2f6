#pragma once
// Items, the warehouse and the eight equipment slots of every member. Every
// owned thing, from a sword to a lamp, is an item record made from one row
// of the item table by `item` and given an identity by `assign_identity`
// before it is stored anywhere. Worn items live in `equipped` (uid text ->
// 8 slots) and are projected into the saved equipment table and member
// cells 53-68 at every snapshot. The mixer's operations are in Mixer.hpp,
// in this same namespace.
#include <array>
#include <cstdint>
#include <string>

#include "base/Value.hpp"

namespace tovel {
class RuntimeState;
}

namespace tovel::Gear {

inline constexpr const char* ITEMS = "3_道具配置表_Table";
inline constexpr const char* EQUIPMENT_TABLE = "保存_装备表_Table";
inline constexpr int SLOTS = 8;
inline constexpr int64_t MAX_CAPACITY = 500;
inline constexpr int64_t TAVERN_REFRESH_ITEM_ID = 1550;
inline constexpr std::array<const char*, 8> SLOT_NAMES = {"武器", "头部", "衣服", "鞋子", "手套", "裤子", "饰品", "道具"};

// ---- records and names ----
// A new item of table row `row` made for `source` (its gear roll); empty for
// rows below 4 or beyond the table. The caller gives it its identity.
Value item(RuntimeState& m, int64_t row, const std::string& source = "");
// Gives the item an `iid` from next_item_id when it has none, keeps
// next_item_id above it, and sets `enchanted`.
void assign_identity(RuntimeState& m, Value& item);
// Identities for every held item (inventory items only when asked) and slot
// lists for members without one, built from their cells and the saved table.
void initialize(RuntimeState& m, bool include_inventory = true);
// Item type: column 7 of the item's row.
int64_t category(const RuntimeState& m, const Value& item);
// The row's localized name; gear carries its rank first ("3阶 铁剑").
std::string template_name(const RuntimeState& m, int64_t row);
// template_name of the item, with "+N" for upgraded gear.
std::string display_name(const RuntimeState& m, const Value& item, bool include_upgrade_level = true);
// Bits 2..11 of the stat cells the item's enchant raised.
int64_t material_upgrade_mask(const RuntimeState& m, const Value& item);

// ---- warehouse ----
int64_t capacity(const RuntimeState& m);
// While a training or a run is running, the warehouse and slots stay put.
bool locked(const RuntimeState& m);
// Position of the item with this iid in the inventory, or -1.
int64_t index_of(const RuntimeState& m, int64_t iid);
bool sort_inventory(RuntimeState& m);
int64_t sale_price(const RuntimeState& m, const Value& item);
bool sell(RuntimeState& m, int64_t iid);

// ---- equipment ----
// The member's stored 8 slots, or a shared list of 8 empty ones when it has none.
const Value& slots(const RuntimeState& m, int64_t uid);
// The stored list for writing, or nullptr.
Value* stored_slots(RuntimeState& m, int64_t uid);
bool equip(RuntimeState& m, int64_t iid, int64_t uid);
bool unequip(RuntimeState& m, int64_t uid, int64_t slot);
// Sum of raw cell (col - 1) over the member's worn items (slot 7 included).
double equipment_sum(const RuntimeState& m, int64_t uid, int64_t col);
// One wear draw per unit of a finished run, once per run. No commit.
void wear_after_battle(RuntimeState& m);

// ---- persistence ----
// Worn items and the mixer into their saved tables and member cells 53-68;
// the mixer table only when `mixer` (no step can change what it holds).
void project(RuntimeState& m, bool mixer = true);
// Recomputes the stats of every owned upgraded item.
void rebuild_enhanced_equipment(RuntimeState& m);

}  // namespace tovel::Gear
