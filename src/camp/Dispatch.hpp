#pragma once
// The frontline dispatch (the model's `dispatch`). Built here: initialize,
// project. Still missing (the dispatch module lands separately): send,
// daily_internal, expire_loot, letters and loot mail.
#include "base/Value.hpp"

namespace tovel {
class RuntimeState;
}

namespace tovel::Dispatch {

void initialize(RuntimeState& m);
// Active frontline units and unclaimed plain letters into their tables.
void project(RuntimeState& m);

}  // namespace tovel::Dispatch
