#pragma once
// The battle clock of a run: seconds counted from the first blow, a time
// budget per tower floor, and the settling of a run whose budget ran out.
// BattleOutcome maps a finished run to its notice and result-screen delay.
#include <cstdint>

#include "base/Value.hpp"

namespace tovel {
class RuntimeState;
}

namespace tovel::BattleClock {

inline constexpr double PENDING_SECONDS = 2.0;

// Only tower runs have a deadline.
bool has_deadline(const RuntimeState& m);
// 180 s plus the floor number minus 1 (180 s flat in waves); 0 without a deadline.
double initial_budget(const RuntimeState& m);
// For a run that is not idle: a missing damage total and clock; in legacy
// mode an exam run's clock loses its remaining time and timeout.
void initialize(RuntimeState& m, bool legacy = false);
// Starts the clock at the first attack (at < 0: now).
void arm(RuntimeState& m, double at = -1.0);
// Advances the clock in whole seconds; true when it changed.
bool step(RuntimeState& m, double delta);
// A won tower floor: fresh budget from the floor held now, no pending timeout.
void reset_floor(RuntimeState& m);
bool pending(const RuntimeState& m);
double seconds(const RuntimeState& m);
double remaining(const RuntimeState& m);
int64_t dps(const RuntimeState& m);
double total_damage(const RuntimeState& m);
// 0 nothing, 1 a timeout is now pending, 2 the run finished.
int resolve(RuntimeState& m);
// Drops a pending timeout (the run is finishing).
void finish(RuntimeState& m);

}  // namespace tovel::BattleClock

namespace tovel::BattleOutcome {

int64_t notice(const Value& run);
double press_delay(const Value& run);

}  // namespace tovel::BattleOutcome
