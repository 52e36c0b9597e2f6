#pragma once
// The per-warrior walking-speed snapshot (the model's role_actor_parameters):
// captured while the player is outside the tavern, emptied inside it; and
// the live hit-point and attack figures of a member at rest.
#include "base/Value.hpp"

namespace tovel {
class RuntimeState;
}

namespace tovel::RoleActorParameters {

Value fresh();
// Maximum hit points (gear through the run's equipment snapshot, traits 18
// and 45 live): max(1, (gear hp + cell 12 + trait 18) x (1 - trait 45)).
double max_hp(const RuntimeState& m, const Value& member);
// Attack: (gear attack + cell 11 + trait 11) x (1 + trait 12 - trait 41 + rune 3),
// then the permit stage's attack transfer.
double attack_power(const RuntimeState& m, const Value& member);
// {speed, base, fast, slow} of a member now; all 0 for a non-warrior.
Value current(const RuntimeState& m, const Value& member);
// Creates the record when empty; while visible adds every warrior without an
// entry; drops entries of non-warriors (all while not visible). True when
// anything changed.
bool reconcile(RuntimeState& m);
// Makes the frozen speeds visible (a run or a training starts).
void activate(RuntimeState& m);
// The stored entry of a warrior while visible, else the current values.
Value details(RuntimeState& m, const Value& member);
double value(RuntimeState& m, const Value& member);
// Switches the capture on or off; with save_node also writes a pending save,
// putting the record back and answering false when that write fails.
bool set_visible(RuntimeState& m, bool visible, bool save_node = false);

}  // namespace tovel::RoleActorParameters
