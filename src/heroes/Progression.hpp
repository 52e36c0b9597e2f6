#pragma once
// The adventurer's permit and what raises it: the exam application (paid in
// hero badges, data row 10) and the daily board of five commissions, one per
// route of QuestRewards031::ROUTES. Exams and commissions are fought as
// dungeon runs; their battles are set up and settled in ExamBattles.hpp.
// Records live in the model's `progression`.
#include <cstdint>
#include <string>

#include "base/Value.hpp"

namespace tovel {
class RuntimeState;
}

namespace tovel::Progression {

inline constexpr const char* DIFFICULTY_TABLE = "4_难度等级配置表_Table";
inline constexpr const char* NAME_TABLE = "1_姓名职业表_Table";
inline constexpr const char* GRADE_TABLE = "1_英数对应表_Table";
inline constexpr int64_t BOARD_SIZE = 5;
// Asks the clock for the device's time-zone bias.
inline constexpr int SYSTEM_OFFSET = 9999;

// Fills a missing progression record and exam, then the personal records
// and the wish state.
void initialize(RuntimeState& m);
// Rewrites "保存_任务表_Table" with every quest's raw row, in quest order.
void project(RuntimeState& m);
// A "waiting" exam becomes "ready" with data row 9 = [1, 0].
bool refresh_exam(RuntimeState& m);

// The permit level (data row 11) held to 1 .. the permit table's rows.
int64_t difficulty(const RuntimeState& m);
// Hero badges held (data row 10; a real number).
double medals(const RuntimeState& m);
// Badges the exam of the current level costs (permit column 14).
int64_t exam_cost(const RuntimeState& m);
std::string exam_state(const RuntimeState& m);

// Pays the exam cost and makes the exam "ready"; commits "exam_apply".
// `now` < 0 is the clock's time.
bool request_exam(RuntimeState& m, int64_t now = -1, int offset = SYSTEM_OFFSET);
// Starts the exam's run (Dungeon::start, mode "exam"); pays nothing.
bool start_exam(RuntimeState& m);

// The commission with this uid, or an empty record.
Value row(const RuntimeState& m, int64_t uid);
// The whole board (route_index < 0; `preserve` keeps what is not
// "available") or one commission of ROUTES[route_index], appended. No
// commit; nothing is made without a warrior.
void generate_quests(RuntimeState& m, bool preserve = false, int64_t route_index = -1);
// The daily board: a new day key regenerates it (commit "quests_generate").
// False only without a warrior.
bool refresh_quests(RuntimeState& m, int64_t now, int offset);
// Fills in the routes missing from the board (commit "quests_refill").
bool ensure_quests(RuntimeState& m);
// Starts the commission's run (Dungeon::start, mode "quest").
bool start_quest(RuntimeState& m, int64_t uid, bool allow_overflow = false);
// Takes a won commission off the board and puts a new one of its route in
// its place. No commit: the finished run's settlement carries it.
void replace_quest(RuntimeState& m, int64_t uid);

}  // namespace tovel::Progression
