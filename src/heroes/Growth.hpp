#pragma once
// Member growth, traits and experience: trait values, the shared chance
// roll, the member refresh, rune totals, levelling with its level-up draws,
// trait proficiency and teacher innates. Training sessions are the other
// stretch of this module (heroes/GrowthTraining.hpp).
#include <cstdint>
#include <string>

#include "base/Value.hpp"

namespace tovel {
class RuntimeState;
}

namespace tovel::Growth {

inline constexpr const char* HERO_TRAIT_TABLE = "2_角色特性配置表_Table";
inline constexpr const char* TEACHER_TRAIT_TABLE = "2_教官特性配置表_Table";

inline constexpr const char* LEVEL_TABLE = "2_升级配置表_Table";
inline constexpr const char* GRADE_TABLE = "1_英数对应表_Table";
inline constexpr const char* TRAIT_POOL_TABLE = "2_职业特性随机表_Table";
inline constexpr const char* RUNE_SLOT_TABLE = "保存_战队符文表_Table";
inline constexpr const char* EQUIPMENT_TABLE = "保存_装备表_Table";
inline constexpr int64_t RAW_CELLS = 81;

// First slot in 0 .. min(8, count) - 1 holding the trait, else -1.
int64_t find_slot(const Value& raw, int64_t trait_id, bool teacher = false);
// Strength of the trait on this person; 0 when not held.
double trait_value(const RuntimeState& m, const Value& raw, int64_t trait_id, bool teacher = false);
// A warrior trait of category 3 or more.
bool is_negative(const RuntimeState& m, int64_t trait_id);
// The party's rune total for a rune column (from 1): the rune revision's
// weighted total, the balance layer's stacking, or the plain sum.
double rune(const RuntimeState& m, int64_t column);
// Column sum over the member's eight rows of the saved equipment table (the
// gear as of the last snapshot); 0 when the uid is not in the party.
double equipment(const RuntimeState& m, int64_t uid, int64_t column);
// IQ lessons use: rune column 4 plus the base IQ of the worn item rows.
double training_iq_equipment(const RuntimeState& m, const Value& raw);
// One draw of 1..10000, at most the amount held to 0..10000. Always draws.
bool chance(RuntimeState& m, double amount);
// A grade 1..3 for a newly gained warrior trait; one draw.
int64_t random_trait_grade(RuntimeState& m, int64_t trait_id);
// Rebuilds the member's named keys from its cells, keeping `price` and
// every key the rebuild does not make.
void refresh_member(RuntimeState& m, Value& member);
// Level cap with trait 95, within 1 .. rows of the level table.
int64_t effective_cap(const RuntimeState& m, const Value& member);
// Experience to leave the current level, trait 74 included.
double xp_required(const RuntimeState& m, const Value& member);

// Experience results are {levels, skill_levels, iq, growth}.
Value zero_experience();
// Adds experience to a warrior and performs every level-up it pays for.
Value add_experience(RuntimeState& m, Value& member, double amount);
// The member's share of a pool of experience ("battle" or "expedition").
Value shared_experience(RuntimeState& m, Value& member, double total, const std::string& context);
// What a lesson of strength `base` gives this warrior.
double training_experience(const RuntimeState& m, const Value& member, double base);
// Proficiency into one trait slot; {levels, xp}.
Value grant_skill_xp(RuntimeState& m, Value& member, int64_t slot, double amount);
// Adds the innate traits of the member's teacher row where missing.
void add_teacher_innates(RuntimeState& m, Value& member, bool random_levels);

// Removes a member the way a dismissal does (equipment entry, training
// lists, selection kept by uid).
void remove_member(RuntimeState& m, int64_t uid);

}  // namespace tovel::Growth
