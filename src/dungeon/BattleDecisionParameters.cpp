#include "dungeon/BattleDecisionParameters.hpp"

namespace tovel::BattleDecisionParameters {

bool initialize(RuntimeState&) { return false; }

}  // namespace tovel::BattleDecisionParameters
