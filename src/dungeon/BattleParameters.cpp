/*
 * Answers false, for no change, to each parameter snapshot's `initialize` call and leaves the run
 * state untouched.
 */
#include "dungeon/BattleParameters.hpp"

namespace tovel {
bool BattleTraitParameters::initialize(RuntimeState&) { return false; }
bool BattleDecisionParameters::initialize(RuntimeState&) { return false; }
bool BattleEquipmentParameters::initialize(RuntimeState&) { return false; }
bool BattlePartyParameters::initialize(RuntimeState&) { return false; }
bool BattleReductionParameters::initialize(RuntimeState&) { return false; }
}  // namespace tovel
