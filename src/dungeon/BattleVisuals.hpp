#pragma once
// Battle visual objects: bursts, projectiles, the pet, debris and hearts,
// described by the battle visual contract (data/battle_visual_contract.json).
#include <cstdint>

#include "base/Value.hpp"

namespace tovel::BattleVisuals {

// The entry of actor `id` in a parsed visual contract (its "actors" object,
// keyed by the id as decimal text), or an empty record when there is none.
const Value& actor(const Value& contract, int64_t id);

}  // namespace tovel::BattleVisuals
