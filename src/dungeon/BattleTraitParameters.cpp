#include "dungeon/BattleTraitParameters.hpp"

namespace tovel::BattleTraitParameters {

bool initialize(RuntimeState&) { return false; }

}  // namespace tovel::BattleTraitParameters
