#pragma once
// The wish shrine's record (progression `sanctuary`) as the model keeps it:
// created on every start and told about wish materials on every commit and
// save. Still missing (the shrine module lands separately): observe does not
// yet scan held items for wish materials; donate, cancel and the shrine's
// rules.
#include "base/Value.hpp"

namespace tovel {
class RuntimeState;
}

namespace tovel::Sanctuary {

// Creates the record when missing and makes the known ids integers.
void initialize(RuntimeState& m);
// Adds every wish material now held to the known list; never commits.
void observe(RuntimeState& m);

}  // namespace tovel::Sanctuary
