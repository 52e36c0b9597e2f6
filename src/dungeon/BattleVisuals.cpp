#include "dungeon/BattleVisuals.hpp"

#include "model/RecordChecks.hpp"

namespace tovel::BattleVisuals {

const Value& actor(const Value& contract, int64_t id) { return RecordChecks::visual_actor(contract, id); }

}  // namespace tovel::BattleVisuals
