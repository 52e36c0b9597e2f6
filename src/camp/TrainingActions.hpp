#pragma once
// Per-student actions of a running training. The action machine itself (its
// steps and sampling) lands with the training floor; until then each student
// waits at its rest point in "think", which is a state the save accepts.
#include <cstdint>

#include "base/Value.hpp"

namespace tovel {
class RuntimeState;
}

namespace tovel::TrainingActions {

// A running training without `actions` gets one unit per student warrior
// and an empty `behavior_log`; nothing otherwise.
void initialize(RuntimeState& m);

// Rest x of the warrior at `index` of the session's student list, with
// `teachers` teachers on the roster.
double rest_x(int64_t index, int64_t teachers);

}  // namespace tovel::TrainingActions
