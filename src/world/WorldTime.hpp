#pragma once
// World time: the game's calendar in the model's `world_time` record. It
// turns the device clock into local days, rolls the day over, refuses a
// clock set back, pays offline progress on start and resume (capped drink
// sales and one expedition packet) and keeps the offline report and the
// offline items until the player claims them.
#include <cstdint>
#include <string>

#include "base/Value.hpp"

namespace tovel {
class RuntimeState;
}

namespace tovel::WorldTime {

inline constexpr int64_t OFFLINE_SECONDS = 259200;
// A stored report never holds more expedition days than this.
inline constexpr int64_t REPORT_DAYS_LIMIT = 2;
inline constexpr const char* LICENCE_TABLE = "4_难度等级配置表_Table";
inline constexpr const char* FULL_WAREHOUSE = "仓库已满，离线物品会继续保留";

// Creates the record with its defaults when empty; keeps a filled one.
void initialize(RuntimeState& m);
// floor((epoch + offset * 60) / 86400).
int64_t day_index(int64_t epoch, int64_t offset);
// A dungeon run or a training is running.
bool busy(const RuntimeState& m);
bool has_offline_mail(const RuntimeState& m);
// Sum of the teacher trait over every teacher in the party.
double teacher_bonus(const RuntimeState& m, int64_t trait_id);
// Visit interval for the present guests (counter seconds times the empty or
// occupied threshold).
double visit_interval(const RuntimeState& m);
// Column of the licence table at the current licence level.
double licence(const RuntimeState& m, int64_t column);

// The day rollover, at most once per local day; no commit of its own.
bool daily_internal(RuntimeState& m, int64_t now, int64_t offset);
// Pays what waits when nothing runs; true when something changed.
bool apply_pending_internal(RuntimeState& m);
// The once-a-second check: rollback guard, rollover, pending payments.
bool advance(RuntimeState& m, int64_t now, int64_t offset);
// One roll of the heroes' offline expedition over `days`.
Value expedition_packet(RuntimeState& m, int64_t days);
// Offline progress from `previous` (the saved last_seen; -1 for the
// model's) to now. False on a clock set back or a refused commit.
bool resume(RuntimeState& m, int64_t now, int64_t offset, int64_t previous = -1, bool defer_progress = false);
// Moves waiting offline items into the warehouse, as many as fit.
bool claim(RuntimeState& m);

}  // namespace tovel::WorldTime
