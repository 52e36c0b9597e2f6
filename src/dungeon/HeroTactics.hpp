#pragma once
// Judgement of responsive heroes in a dungeon run: whether a supply or a
// skill is worth using now, and which tactic action a thinking hero takes.
// Plain functions over the run record; the thinking rules and the step ask
// them while the run's hero AI is on.
#include <cstdint>

#include "base/Value.hpp"

namespace tovel {
class RuntimeState;
}

namespace tovel::HeroBattleTactics {

// Tactic actions.
inline constexpr int64_t ATTACK = 0;
inline constexpr int64_t SUPPLY = 1;
inline constexpr int64_t SKILL = 2;
inline constexpr int64_t REST = 3;
inline constexpr int64_t HOLD = -1;

// Hit points above 0 and not down or fleeing.
bool active_ally(const Value& unit);
// Hit points over max(1, max_hp).
double hp_ratio(const Value& unit);
// The unit's carried supply (slot 7) can be used and would help now.
bool supply_useful(const RuntimeState& m, const Value& unit);
// The unit's running supply effect is of `kind` with more than 2 s left.
bool effect_fresh(const Value& unit, int64_t kind);
// The action the tactic weights pick for `roll` (1..10000), with the
// useless ones turned into an attack and a rest at high stamina into a hold.
int64_t deliberate_action(const RuntimeState& m, const Value& unit, const Value& member, double stamina_cap,
                          bool skill_available, int64_t roll);
// How much casting `skill` would help now; 0 when it cannot or should not.
double skill_utility(const RuntimeState& m, const Value& unit, const Value& member, int64_t skill,
                     const Value& enemy, double stamina_cap);
// 0 first skill, 1 second skill, -1 none.
int64_t select_skill(const RuntimeState& m, const Value& member, double first, double second, int64_t roll);
// Skills cast where the hero stands, with no need to reach an enemy.
bool support_from_position(int64_t skill);

}  // namespace tovel::HeroBattleTactics
