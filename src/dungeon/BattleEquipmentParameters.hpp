#pragma once
// A hero's worn-gear battle stats (hp, regen, attack, hit, critical), frozen
// into its battle unit when a run starts so that worn-out or changed gear
// does not alter a fight half-way. A finished run reads live values, so
// the result screen shows wear.
#include <string>
#include <string_view>

#include "base/Value.hpp"

namespace tovel {
class RuntimeState;
}

namespace tovel::BattleEquipmentParameters {

Value preview(const RuntimeState& m, const Value& member);
void capture(const RuntimeState& m, Value& unit, const Value& member);
// Completes the equipment snapshot of every unit of a running run after a load.
bool initialize(RuntimeState& m);
// The stored value while the run is running, else the live one.
double value(const RuntimeState& m, const Value& member, std::string_view key);

}  // namespace tovel::BattleEquipmentParameters
