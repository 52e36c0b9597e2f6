#pragma once
// Team level, rune slots and formations. Built here: refresh_levels, and the
// token bookkeeping of initialize. Still missing (the team module lands
// separately): formations (formation gives id 0 meanwhile), auras, tactics
// and rune deletion.
#include <cstdint>

#include "base/Value.hpp"

namespace tovel {
class RuntimeState;
}

namespace tovel::Team {

inline constexpr int64_t RUNE_SLOTS = 28;
inline constexpr const char* TEAM_TABLE = "2_战队配置表_Table";
inline constexpr const char* RUNE_TABLE = "保存_战队符文表_Table";

// Clears the rune cache, pads the tokens to 28, gives filled slots a token
// and keeps next_rune_id above every token.
void initialize(RuntimeState& m);
// Converts team experience (data row 17) into levels; the levels gained.
int64_t refresh_levels(RuntimeState& m);
// The current formation {id, name, value, kind}; id 0 when none applies.
Value formation(const RuntimeState& m);

}  // namespace tovel::Team
