#pragma once
// The dungeon run record (the model's `dungeon`) as the model needs it.
// Built here: active, project, restore_links. Still missing (the dungeon
// module lands separately): tick, retreat, the run's set-up and end, and the
// stamina and think-clock completion (both report no change meanwhile).
#include "base/Value.hpp"

namespace tovel {
class RuntimeState;
}

namespace tovel::Dungeon {

Value idle();
// The run's state is "running".
bool active(const RuntimeState& m);
// During a run: every unit's hp, stamina and stamina rest into its
// member's raw cells 8, 13 and 74.
void project(RuntimeState& m);
// Units follow the member order; `monster` re-linked to the first living,
// ready enemy of `monsters` (else the first).
void restore_links(RuntimeState& m);
bool initialize_stamina_parameters(RuntimeState& m);
bool initialize_think_clocks(RuntimeState& m);

}  // namespace tovel::Dungeon
