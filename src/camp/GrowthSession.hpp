#pragma once
// The training session as the model's forwards and tick drive it. Still
// missing (the training module lands separately): start makes a session
// with every warrior and every patient teacher and no lessons; tick only
// counts the session down in 0.1 s steps and finishes it.
#include <cstdint>

namespace tovel {
class RuntimeState;
}

namespace tovel::Growth {

inline constexpr double TRAINING_STEP = 0.1;

bool start(RuntimeState& m);
bool stop(RuntimeState& m);
// While training runs: marks a save pending and steps it; no steps otherwise.
void tick(RuntimeState& m, double delta);
// Lets a teacher whose patience is used up leave ("teacher_departure").
bool dismiss_exhausted(RuntimeState& m, int64_t uid);
// Removes a member the way a dismissal does (equipment entry, training
// lists, selection kept by uid).
void remove_member(RuntimeState& m, int64_t uid);

}  // namespace tovel::Growth
