#pragma once
// The adventure permit as the world clock and the tavern read it.
#include <cstdint>

namespace tovel {
class RuntimeState;
}

namespace tovel::Progression {

inline constexpr const char* DIFFICULTY_TABLE = "4_难度等级配置表_Table";

// The permit level (data row 11) held to 1 .. the permit table's rows.
int64_t difficulty(const RuntimeState& m);

}  // namespace tovel::Progression
