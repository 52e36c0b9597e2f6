#pragma once
// A hero's shares of damage reduction, frozen into its battle unit when a
// run starts.
// Still missing (the parameter snapshots land with the dungeon module):
// initialize reports no change meanwhile.
namespace tovel {
class RuntimeState;
}

namespace tovel::BattleReductionParameters {

// Completes the reduction snapshot of every unit of a running run after a load.
bool initialize(RuntimeState& m);

}  // namespace tovel::BattleReductionParameters
