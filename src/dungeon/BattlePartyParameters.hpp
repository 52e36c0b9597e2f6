#pragma once
// The party's auras (traits 66..72 of its warriors), frozen into the run
// when it starts. The last warrior in member order holding a trait decides
// its value.
#include <string>

#include "base/Value.hpp"

namespace tovel {
class RuntimeState;
}

namespace tovel::BattlePartyParameters {

Value preview(const RuntimeState& m);
void capture(RuntimeState& m);
// Captures the run's aura snapshot once, when a running run has none.
bool initialize(RuntimeState& m);
double value(const RuntimeState& m, int64_t id);

}  // namespace tovel::BattlePartyParameters
