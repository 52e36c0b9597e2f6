#pragma once
// Exam and commission battles: what the run's start fills in for a permit
// exam or a commission (tier, floor affixes, enemies and their balance) and
// how the finished run settles it. Tower runs pass through untouched.
#include <string>

#include "base/Value.hpp"

namespace tovel {
class RuntimeState;
}

namespace tovel::Progression {

// Called by the run's start after the run record exists and before its
// clock starts. Options: `mode` ("tower"), and `quest_uid` for a commission.
void configure_battle(RuntimeState& m, const Value& options);
// Settles the finished exam or commission once; a second call does nothing.
void resolve(RuntimeState& m, const std::string& reason);
// The player acknowledged the run. Nothing is left to do: a won commission
// is replaced when it is resolved.
void acknowledge(RuntimeState& m);

}  // namespace tovel::Progression
