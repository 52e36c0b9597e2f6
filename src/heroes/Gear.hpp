#pragma once
// Items, the warehouse, the mixer and the eight equipment slots of every
// member. Built here: assign_identity, index_of, initialize (identities and
// empty slot lists), category, capacity. Still missing (the item module
// lands separately): building a member's slots from its raw cells 53-60 and
// "保存_装备表_Table" (members get eight empty slots meanwhile), the
// projection of worn items and the mixer into the saved tables and raw
// cells (project keeps the tables as they are meanwhile), the stat rebuild
// of upgraded items, and the gear roll of a new item (item makes the plain
// table item).
#include <cstdint>
#include <string>

#include "base/Value.hpp"

namespace tovel {
class RuntimeState;
}

namespace tovel::Gear {

inline constexpr int SLOTS = 8;

// Gives the item an `iid` from next_item_id when it has none; sets `enchanted`.
void assign_identity(RuntimeState& m, Value& item);
// Position of the item with this iid in the inventory, or -1.
int64_t index_of(const RuntimeState& m, int64_t iid);
// Identities for every held item (inventory items only when asked),
// next_item_id above every iid, and slot lists for members without one.
void initialize(RuntimeState& m, bool include_inventory = true);
// Worn items and the mixer into their saved tables and raw cells.
void project(RuntimeState& m);
// Recomputes the stats of every enhanced or gold-upgraded item.
void rebuild_enhanced_equipment(RuntimeState& m);
// A new item of table row `row` made for `source`; empty for rows below 4
// or beyond the table. The caller gives it its identity.
Value item(RuntimeState& m, int64_t row, const std::string& source);
// Item kind: column 7 of the item table at the item's row (18 = a stack).
int64_t category(const RuntimeState& m, const Value& item);
// Sum of item column `col` (raw cell col - 1) over the member's worn items.
double equipment_sum(const RuntimeState& m, int64_t uid, int64_t col);
// Warehouse slots (data row 8).
int64_t capacity(const RuntimeState& m);

}  // namespace tovel::Gear
