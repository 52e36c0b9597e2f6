#pragma once
// Permit exams, commissions and the quest board (the model's `progression`),
// and the adventure permit as the world clock and the tavern read it.
// Built here: initialize, project, refresh_exam, difficulty. Still missing
// (the progression module lands separately): exams, quests and their
// refreshes.
#include <cstdint>

#include "base/Value.hpp"

namespace tovel {
class RuntimeState;
}

namespace tovel::Progression {

inline constexpr const char* DIFFICULTY_TABLE = "4_难度等级配置表_Table";

// Fills a missing progression record and exam, then the personal records
// and the wish state.
void initialize(RuntimeState& m);
// Rewrites "保存_任务表_Table" with every quest's raw row, in quest order.
void project(RuntimeState& m);
// A "waiting" exam becomes "ready" with data row 9 = [1, 0].
bool refresh_exam(RuntimeState& m);
// The permit level (data row 11) held to 1 .. the permit table's rows.
int64_t difficulty(const RuntimeState& m);

}  // namespace tovel::Progression
