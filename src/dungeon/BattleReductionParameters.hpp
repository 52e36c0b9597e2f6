#pragma once
// A hero's shares of damage reduction, frozen into its battle unit once
// the first floor or the battle's enemies exist (darkness is the first
// floor's affix 11 for the whole run).
#include <string>

#include "base/Value.hpp"

namespace tovel {
class RuntimeState;
}

namespace tovel::BattleReductionParameters {

Value preview(const RuntimeState& m, const Value& member);
void capture(const RuntimeState& m, Value& unit, const Value& member);
// Completes the reduction snapshot of every unit of a running run after a load.
bool initialize(RuntimeState& m);
// Stored while running and present, else live.
Value details(const RuntimeState& m, const Value& member);
// book + equipment - darkness + ice + hero_ice.
double base(const RuntimeState& m, const Value& member);
double total(const RuntimeState& m, const Value& member, double potion, double death);

}  // namespace tovel::BattleReductionParameters
