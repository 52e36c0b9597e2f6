#pragma once
// A hero's attack in the dungeon: starting a swing or a skill (its hit
// times and stamina), resolving each hit through the damage chain, a clumsy
// hero hurting a comrade, and damage and healing taken by heroes. The
// formulas are plain functions that the member sheet and the arena share;
// outside a run they read the member's live values.
#include <cstdint>
#include <string>

#include "base/Value.hpp"

namespace tovel {
class Rng;
class RuntimeState;
}  // namespace tovel

namespace tovel::BattleAttack {

inline constexpr double FRAME = 0.06;
inline constexpr const char* ANIMATIONS = "2_角色动画配置表_Table";
inline constexpr const char* JOBS = "2_职业配置表_Table";
inline constexpr const char* TRAITS = "2_角色特性配置表_Table";

// Damage that enters the run record: NaN gives 0, an infinity the largest
// finite number, so the save never meets a non-finite value.
double finite_damage(double x);

void begin_attack(RuntimeState& m, Value& unit, const Value& member);
void strike(RuntimeState& m, Value& unit, const Value& member);
void misfire(RuntimeState& m, Value& unit, const Value& member);
void hurt(RuntimeState& m, Value& unit, double base, bool direct = false, int64_t source = 0);
void recover(RuntimeState& m, Value& unit, double amount);

int64_t growth_stage(const RuntimeState& m);
double attack_power(const RuntimeState& m, const Value& member);
double critical_chance(const RuntimeState& m, const Value& member, int64_t skill = 0);
double critical_multiplier(const RuntimeState& m, const Value& member);
double miss_threshold(const RuntimeState& m, const Value& member, const Value& enemy, int64_t skill = 0);
double damage_multiplier(const RuntimeState& m, const Value& unit, const Value& member);
double damage_after_modifiers(double base, double bonus, double reduction);
double formation_damage_multiplier(const RuntimeState& m, const Value& member);
// Bounds held to int32, ordered, cut toward zero; equal bounds draw nothing.
int64_t roll_legacy_integer(Rng& rng, double first, double last);
double roll_rune_damage_reduction(RuntimeState& m);
double incoming_reduction(const RuntimeState& m, const Value& unit, const Value& member);

// Hit times of a clip in seconds of pose age, in order, without repeats.
Value hit_times(const RuntimeState& m, int64_t job, const std::string& clip, int64_t repeats);

// ---- stamina numbers of a unit ----
// The unit's frozen stamina record, else the member's live one.
Value stamina_parameters(const RuntimeState& m, const Value& unit, const Value& member);
// Cost of a clip: "attack" 0, "skill" 1, anything else 2 of the costs.
double battle_stamina_cost(const RuntimeState& m, const Value& unit, const Value& member, const std::string& clip);
void write_stamina(Value& unit, double amount);
// What resting refills to.
double stamina_recovery_cap(const RuntimeState& m);

}  // namespace tovel::BattleAttack
