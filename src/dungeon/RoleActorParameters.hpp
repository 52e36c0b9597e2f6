#pragma once
// The per-warrior walking-speed snapshot (the model's role_actor_parameters):
// captured while the player is outside the tavern, emptied inside it; and
// the live hit-point and attack figures of a member at rest.
// Still missing (the battle snapshots land with the dungeon module): max_hp
// and attack_power read live values even during a run, and attack_power
// leaves out the tower stage's attack transfer.
#include "base/Value.hpp"

namespace tovel {
class RuntimeState;
}

namespace tovel::RoleActorParameters {

Value fresh();
// Maximum hit points: max(1, (gear hp + cell 12 + trait 18) x (1 - trait 45)).
double max_hp(const RuntimeState& m, const Value& member);
// Attack: (gear attack + cell 11 + trait 11) x (1 + trait 12 - trait 41 + rune 3).
double attack_power(const RuntimeState& m, const Value& member);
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
