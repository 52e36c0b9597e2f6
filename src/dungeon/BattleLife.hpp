#pragma once
// What a hero's fall does to the rest of the run: the rune death buffs
// (damage, critical chance, damage reduction), heals and morale effects on
// the survivors, rune damage to the living enemies, and the immortal revive
// of a hero whose trait allows it. State lives in the run's `life` record
// and the units' death fields.
#include <string>

#include "base/Value.hpp"

namespace tovel {
class RuntimeState;
}

namespace tovel::BattleLife {

inline constexpr double REVIVE_TIME = 2.8;
inline constexpr double REVIVE_CHANCE = 1500.0;

void initialize(RuntimeState& m);
// The run's death buff "damage", "critical" or "reduction"; 0 without one.
double bonus(const RuntimeState& m, const std::string& key);
// The consequences of `unit` falling (it is already "dead" with 0 hp).
void died(RuntimeState& m, Value& unit);
// Ends an immortal revive: the hero stands up again. It cancels a pending
// finish by dropping `finish_due` from the run, which may move the unit
// records: find units again afterwards.
void revive(RuntimeState& m, Value& unit);
// Ages the fallen: smoke, revive light and sparkles; true when one spawned.
bool step(RuntimeState& m, double delta);
void clear(RuntimeState& m);

}  // namespace tovel::BattleLife
