#pragma once
// A hero's idle and sleep chances, frozen into its battle unit when a run
// starts so that courage or traits changing mid-fight do not alter them.
// Still missing (the parameter snapshots land with the dungeon module):
// initialize reports no change meanwhile.
namespace tovel {
class RuntimeState;
}

namespace tovel::BattleDecisionParameters {

// Completes the decision snapshot of every unit of a running run after a load.
bool initialize(RuntimeState& m);

}  // namespace tovel::BattleDecisionParameters
