#pragma once
// The wish shrine: wish for a seen material, pay for it in materials of the
// same stage (held in escrow), then earn it by victories. Its record
// (progression `sanctuary`) is created on every start and told about wish
// materials on every commit and save. Built here: initialize, valid, begin_run, victory. Still
// missing (the shrine module lands separately): observe does not yet scan
// held items for wish materials; donate, cancel and the shrine's rules.
#include <cstdint>
#include <string>

#include "base/Value.hpp"
#include "model/RecordChecks.hpp"

namespace tovel {
class RuntimeState;
}

namespace tovel::Sanctuary {

// Largest count a shrine counter may hold: the last whole number that a
// double still tells apart from its neighbours, less one.
inline constexpr int64_t MAX_COUNTER = RecordChecks::SANCTUARY_MAX_COUNTER;

// Creates the record when missing and makes the known ids integers.
void initialize(RuntimeState& m);
// Adds every wish material now held to the known list; never commits.
void observe(RuntimeState& m);
// A new dungeon run: victories are counted per run.
void begin_run(RuntimeState& m);
// Counts a won room ("tower:<floor>", "quest:<uid>") toward a paid wish;
// each tower floor at most once per run and only climbing. No commit.
void victory(RuntimeState& m, const std::string& room);
// Whether a saved `progression.sanctuary` record is acceptable under the
// shrine rules (the `sanctuary` section of the rules file).
bool valid(const Value& state, const Value& rules);

}  // namespace tovel::Sanctuary
