#pragma once
// Revision 033 of the runes: weighted, capped totals per rune column, a
// starter pool for ordinary stones at low permit tiers, the commission
// stone rewards and the budget of death-rune damage. Tuned by
// data/runes033.json, read at start-up with the tables.
#include <cstdint>
#include <string>
#include <vector>

#include "base/Value.hpp"
#include "model/RuntimeState.hpp"

namespace tovel {
class RuntimeState;
}

namespace tovel::Rune033 {

inline constexpr const char* FILE = RuntimeState::RUNE033_FILE;
inline constexpr int64_t FIRST_COLUMN = 2;
inline constexpr int64_t LAST_COLUMN = 46;
inline constexpr int64_t ORDINARY_STONE = 1555;
inline constexpr int64_t ADVANCED_STONE = 1556;

// The tuning file as loaded (an empty object when none was).
const Value& tuning(const RuntimeState& m);
// Faults of a tuning file, each naming the key; empty when usable.
std::vector<std::string> check(const Value& tuning, double recharge_minutes);

// The balance switch "rune033".
bool enabled(const RuntimeState& m);
// A rune's value under the revision: the advanced entry for ids up to 45.
double value(const RuntimeState& m, int64_t rune_id, int64_t column);
// The rune id a used stone gives (item type 98 advanced, else ordinary).
int64_t draw(RuntimeState& m, int64_t stone_type);
// Weighted, capped total of one column; cached until the runes change.
double total(const RuntimeState& m, int64_t column);
// The stone item an ordinary commission win gives (third win only), else 0.
int64_t reward(const RuntimeState& m, int64_t tier, int64_t wins);
// Damage a death rune deals to one enemy, within the enemy's budget.
double death_damage(const RuntimeState& m, Value& enemy, double fraction);

}  // namespace tovel::Rune033
