#pragma once
// A hero's idle and sleep chances, frozen into its battle unit when a run
// starts so that courage or traits changing mid-fight do not alter them.
#include <string>

#include "base/Value.hpp"

namespace tovel {
class RuntimeState;
}

namespace tovel::BattleDecisionParameters {

// {version, idle, sleep}: chances out of 10000 computed now from live traits.
Value preview(const RuntimeState& m, const Value& member);
// get_real(preview(m, member), "idle"), without building the record.
double preview_idle(const RuntimeState& m, const Value& member);
void capture(const RuntimeState& m, Value& unit, const Value& member);
// Completes the decision snapshot of every unit of a running run after a load.
bool initialize(RuntimeState& m);
// The unit's stored "idle" or "sleep" (running or finished run), else live.
double value(const RuntimeState& m, const Value& member, const std::string& key);

}  // namespace tovel::BattleDecisionParameters
