#include "dungeon/BattleReductionParameters.hpp"

namespace tovel::BattleReductionParameters {

bool initialize(RuntimeState&) { return false; }

}  // namespace tovel::BattleReductionParameters
