#pragma once
// The balance steps of exam and commission battles: the battle's reference
// pressure (which switches the battle caps on), enemy HP, armour and
// evasion from the live revisions, and the first-win rewards of ordinary
// commissions. All write the run record (the model's `dungeon`).
#include <cstdint>

#include "base/Value.hpp"

namespace tovel {
class RuntimeState;
}

namespace tovel::BalanceACandidate {

// A number as the run record may hold it: NaN gives 0, ±inf the largest
// finite value (extreme data must not make a run the save refuses).
double stored(double v);
// The run's value of floor affix `id` after the battle caps.
double capped(const RuntimeState& m, int64_t id);

// Exam pressure of permit tier `tier`: reference HP and damage, impact, risk.
void prepare_exam(RuntimeState& m, int64_t tier);
// An exam enemy's HP (and at tier 10 without the encounter tuning, armour).
void exam_stats(const RuntimeState& m, int64_t tier, Value& enemy);

}  // namespace tovel::BalanceACandidate

namespace tovel::Encounter034 {

void exam_pressure(RuntimeState& m, int64_t tier);
// Commission pressure by route; `count` enemies share the total HP.
void quest_pressure(RuntimeState& m, int64_t tier, int64_t count, const std::string& route);
// Tower armour: `base` scaled by the two factors held to [0.8, 1.25].
void armor(Value& enemy, double base, double physical_factor, double magic_factor);
// Exam and commission armour and evasion from the tier's base armour.
void stage_armor(const RuntimeState& m, Value& enemy, int64_t tier, bool quest);

}  // namespace tovel::Encounter034

namespace tovel::Balance03 {

// Keeps the first `count` floor affixes of the run.
void trim_effects(Value& run, int64_t count);
// Commission pressure and affix trim for the commission record `quest`.
void prepare_quest(RuntimeState& m, const Value& quest, int64_t tier, int64_t count, double multiplier);
// Armour, evasion and (commissions) HP of one battle enemy.
void apply_enemy(const RuntimeState& m, Value& enemy, int64_t tier, bool quest);
// First-win rewards of an ordinary commission won at `tier`: proficiency for
// the first ten wins, the tier's best weapon on the first, later rewards.
void reward(RuntimeState& m, int64_t tier);
// The first-win weapon of a tier: the greatest capped attack, first on a tie; 0 when none.
int64_t first_win_weapon(const RuntimeState& m, int64_t tier);

}  // namespace tovel::Balance03
