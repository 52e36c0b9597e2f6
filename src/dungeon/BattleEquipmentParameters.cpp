#include "dungeon/BattleEquipmentParameters.hpp"

namespace tovel::BattleEquipmentParameters {

bool initialize(RuntimeState&) { return false; }

}  // namespace tovel::BattleEquipmentParameters
