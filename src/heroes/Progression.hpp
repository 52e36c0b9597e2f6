#pragma once
// Permit exams, commissions and the quest board (the model's `progression`).
// Built here: initialize, project, refresh_exam. Still missing (the
// progression module lands separately): exams, quests and their refreshes.
#include "base/Value.hpp"

namespace tovel {
class RuntimeState;
}

namespace tovel::Progression {

// Fills a missing progression record and exam, then the personal records
// and the wish state.
void initialize(RuntimeState& m);
// Rewrites "保存_任务表_Table" with every quest's raw row, in quest order.
void project(RuntimeState& m);
// A "waiting" exam becomes "ready" with data row 9 = [1, 0].
bool refresh_exam(RuntimeState& m);

}  // namespace tovel::Progression
