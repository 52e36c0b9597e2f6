#pragma once
// Items, the warehouse, the mixer and the eight equipment slots of every
// member. Built here: assign_identity, index_of, initialize (identities and
// empty slot lists). Still missing (the item module lands separately):
// building a member's slots from its raw cells 53-60 and "保存_装备表_Table"
// (members get eight empty slots meanwhile), the projection of worn items
// and the mixer into the saved tables and raw cells (project keeps the
// tables as they are meanwhile), and the stat rebuild of upgraded items.
#include <cstdint>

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

}  // namespace tovel::Gear
