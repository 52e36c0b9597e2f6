#pragma once
// The party's auras (traits 66..72 of its warriors), frozen into the run
// when it starts.
// Still missing (the parameter snapshots land with the dungeon module):
// initialize reports no change meanwhile.
namespace tovel {
class RuntimeState;
}

namespace tovel::BattlePartyParameters {

// Captures the run's aura snapshot once, when a running run has none.
bool initialize(RuntimeState& m);

}  // namespace tovel::BattlePartyParameters
