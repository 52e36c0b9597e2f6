#pragma once
// Leaderboard progress kept in the model for the store platform.
// Built here: observe; scores for the boards the model alone knows
// ("tower", "wealth"). Still missing (lands with the store-platform module):
// the hero damage, team dps and arena scores.
#include <cstdint>

#include "base/Value.hpp"

namespace tovel {
class RuntimeState;
}

namespace tovel::TapProgress {

// When a run went from running to finished: settles its likes and tower
// record; {likes, damage}, else an empty record.
Value observe(RuntimeState& m, const Value& before);
// A score the platform takes: 0 for a value not finite or not above 0,
// the int64 maximum from 9.223372036854776e18 on, else the floor.
int64_t integer_score(double value);
// Board key -> score.
Value scores(const RuntimeState& m);

}  // namespace tovel::TapProgress
