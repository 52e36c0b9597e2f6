#pragma once
// Tower growth: the heroes' damage in the tower follows growth powers of the
// highest floor reached, and from floor 200 a floor is a boss with three
// groups of two minions under a fixed 180-second clock. Tuned by the curve
// tuning's "tower_growth" and "tower_minion_ratio" (data/encounter035.json).
#include <cstdint>

#include "base/Value.hpp"

namespace tovel {
class RuntimeState;
}

namespace tovel::TowerGrowth037 {

inline constexpr int64_t MINION_GROUPS = 3;
inline constexpr int64_t WAVE_FLOOR = 200;
inline constexpr double WAVE_SECONDS = 180.0;

// The balance switch "growth037".
bool enabled(const RuntimeState& m);
// The highest tower floor reached: data row 38, at least 1.
int64_t earned_floor(const RuntimeState& m);
// Growth powers of the run's floor; from floor 200 the boss's minions. Runs
// after the floor's boss is made, placed and given its entry.
void apply_floor(RuntimeState& m);
// Older saves scheduled waves on their own clock: put their pending
// minions behind the first enemy and drop the old fields.
void release_legacy_waves(Value& run);
// A hero hit scaled by the floor's growth powers (skill 0: a plain attack).
double scale_damage(const Value& run, double amount, int64_t skill);

}  // namespace tovel::TowerGrowth037
