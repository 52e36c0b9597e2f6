#pragma once
// The battle clock of a run. Still missing (lands with the dungeon module):
// initialize adds no clock meanwhile; pending.
namespace tovel {
class RuntimeState;
}

namespace tovel::BattleClock {

// For a run that is not idle: a missing damage total and clock; in legacy
// mode an exam run's clock loses its remaining time and timeout.
void initialize(RuntimeState& m, bool legacy);

}  // namespace tovel::BattleClock
