#pragma once
// Carried supplies: the item in a warrior's eighth slot, used in battle
// after a 0.5 s pose for an instant heal of the hero or the party, a heal
// over time, or a timed damage or defence bonus.
#include <cstdint>

#include "base/Value.hpp"
#include "model/DataCheck.hpp"

namespace tovel {
class RuntimeState;
}

namespace tovel::BattleSupplies {

inline constexpr int64_t SLOT = 7;
inline constexpr double POSE = 0.5;
inline constexpr int64_t KIND_COLUMN = 26;
inline constexpr int64_t AMOUNT_COLUMN = 27;
inline constexpr int64_t DURATION_COLUMN = 28;

// The supply kind (1..10) of an item record, 0 when it is none.
int64_t kind_of(const RuntimeState& m, const Value& item);
// Starts the use pose; false when slot 7 holds no usable supply.
bool begin(RuntimeState& m, Value& unit);
// Applies one use of the item in slot 7; `expected` (an iid, when above 0)
// must still be the item there.
bool settle(RuntimeState& m, Value& unit, const Value& member, int64_t expected);
// The step's settlement: false when the run is not running.
bool use_supply(RuntimeState& m, Value& unit, const Value& member, int64_t expected = 0);
// Amount of the unit's running timed effect of `kind`; 0 otherwise.
double supply_bonus(const Value& unit, int64_t kind);
// Ticks every running timed effect; true when a tick happened.
bool supply_step(RuntimeState& m);
void clear(RuntimeState& m);

// What the battle supplies, mood and essence rules need of the tables:
// carried items of kind 1..10 with a whole duration from 0, the orb cap and
// the essence heal share.
void add_data_needs(DataCheck::Registry& r);

}  // namespace tovel::BattleSupplies
