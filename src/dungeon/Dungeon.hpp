#pragma once
// The dungeon run record (the model's `dungeon`) as the model needs it.
// Built here: active, project, restore_links. Still missing (the dungeon
// module lands separately): retreat, the run's set-up and end, the stamina
// and think-clock completion (both report no change meanwhile), and the
// battle step (tick only counts fixed 0.02 s steps into the run's
// `elapsed`).
#include "base/Value.hpp"

namespace tovel {
class RuntimeState;
}

namespace tovel::Dungeon {

inline constexpr double STEP = 0.02;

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
// Nothing unless a run is active and delta > 0.
void tick(RuntimeState& m, double delta);

}  // namespace tovel::Dungeon
