#pragma once
// The per-warrior walking-speed snapshot (the model's role_actor_parameters):
// captured while the player is outside the tavern, emptied inside it.
// Still missing (lands with the trait rules): the traits 34 (fast) and 58
// (slow) count as 0 meanwhile, so a warrior walks at its job's base speed.
#include "base/Value.hpp"

namespace tovel {
class RuntimeState;
}

namespace tovel::RoleActorParameters {

Value fresh();
// {speed, base, fast, slow} of a member now; all 0 for a non-warrior.
Value current(const RuntimeState& m, const Value& member);
// Creates the record when empty; while visible adds every warrior without an
// entry; drops entries of non-warriors (all while not visible). True when
// anything changed.
bool reconcile(RuntimeState& m);
// Switches the capture on or off; with save_node also writes a pending save,
// putting the record back and answering false when that write fails.
bool set_visible(RuntimeState& m, bool visible, bool save_node = false);

}  // namespace tovel::RoleActorParameters
