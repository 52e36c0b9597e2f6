#pragma once
// The warriors' action machine on the training floor: each thinks, picks a
// teacher, walks up, strikes and recovers, or dawdles or dozes off. Units
// live in the training record (saved), move only inside the session's fixed
// steps, and are sampled by the screen and the camp effects.
#include <cstdint>

#include "base/Value.hpp"
#include "camp/TrainingMotion.hpp"

namespace tovel {
class RuntimeState;
}

namespace tovel::TrainingActions {

inline constexpr size_t TRACE_LIMIT = 2000;
inline constexpr int64_t TRANSITIONS_PER_STEP = 5;
inline constexpr double FRAME_SECONDS = 0.06;

// A running session without `actions` gets one unit per warrior student and
// an empty `behavior_log`; nothing otherwise.
void initialize(RuntimeState& m);
// Whether a step ending at `next_time` has work for the machine.
bool due(const RuntimeState& m, double next_time);
// Advances every unit due at the session's `elapsed`; true when a teacher
// lost patience or a warrior dozed off (the step then commits).
bool step(RuntimeState& m);

TrainingMotion::Pose sample(const Value& unit, double now);
// A warrior's pose at session time `now`: its unit, an older save's pose,
// or standing at its rest point.
TrainingMotion::Pose student_sample(RuntimeState& m, const Value& member, double now);

// Seconds a warrior thinks before choosing; one draw.
double think_time(RuntimeState& m, const Value& member);

}  // namespace tovel::TrainingActions
