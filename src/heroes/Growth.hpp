#pragma once
// Member growth and training. One stretch holds traits and experience:
// trait values, the shared chance roll, the member refresh, rune totals,
// shared experience and teacher innates. The other holds training: the
// daily charge clock and the session the model's forwards and tick drive.
// Still missing (the growth and training modules land separately):
// - rune gives the plain slot sum (no rune revision, no balance layer);
// - shared_experience adds the share to cell 4 without levelling;
// - add_teacher_innates adds nothing;
// - levelling, the level-up rolls and trait proficiency are not here yet;
// - training_cap leaves out the rune bonus;
// - refresh_clock only moves the watermark (no daily reset, no refills);
// - start makes a session of every warrior and every patient teacher with
//   no lessons;
// - tick only counts the session down in 0.1 s steps and finishes it, and
//   does not age the camp effects while no training runs.
#include <cstdint>
#include <string>

#include "base/Value.hpp"

namespace tovel {
class RuntimeState;
}

namespace tovel::Growth {

inline constexpr const char* HERO_TRAIT_TABLE = "2_角色特性配置表_Table";
inline constexpr const char* TEACHER_TRAIT_TABLE = "2_教官特性配置表_Table";
inline constexpr double TRAINING_STEP = 0.1;

// First slot in 0 .. min(8, count) - 1 holding the trait, else -1.
int64_t find_slot(const Value& raw, int64_t trait_id, bool teacher = false);
// Strength of the trait on this person; 0 when not held.
double trait_value(const RuntimeState& m, const Value& raw, int64_t trait_id, bool teacher = false);
// One draw of 1..10000, at most the amount held to 0..10000. Always draws.
bool chance(RuntimeState& m, double amount);
// Rebuilds the member's named keys from its cells, keeping `price` and
// every key the rebuild does not make.
void refresh_member(RuntimeState& m, Value& member);
// The party's rune total for a rune column (from 1).
double rune(const RuntimeState& m, int64_t column);
// The member's share of a pool of experience ("battle" or "expedition");
// {xp, levels}.
Value shared_experience(RuntimeState& m, Value& member, double total, const std::string& context);
// Adds the innate traits of the member's teacher row where missing.
void add_teacher_innates(RuntimeState& m, Value& member, bool random_levels);

Value idle();
// Creates the training clock when empty; a base duration (data row 13)
// that is not positive becomes constant 3.
void init_clock(RuntimeState& m);
// Refills charges on a new day and per interval; false when now is below
// the clock's watermark.
bool refresh_clock(RuntimeState& m, int64_t now, int64_t offset);
// Training charges per day.
int64_t training_cap(const RuntimeState& m);
bool start(RuntimeState& m);
bool stop(RuntimeState& m);
// While training runs: marks a save pending and steps it; no steps otherwise.
void tick(RuntimeState& m, double delta);
// Lets a teacher whose patience is used up leave ("teacher_departure").
bool dismiss_exhausted(RuntimeState& m, int64_t uid);
// Removes a member the way a dismissal does (equipment entry, training
// lists, selection kept by uid).
void remove_member(RuntimeState& m, int64_t uid);

}  // namespace tovel::Growth
