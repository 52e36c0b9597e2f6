#include "dungeon/BattlePartyParameters.hpp"

namespace tovel::BattlePartyParameters {

bool initialize(RuntimeState&) { return false; }

}  // namespace tovel::BattlePartyParameters
