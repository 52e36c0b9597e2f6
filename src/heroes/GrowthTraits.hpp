#pragma once
// Member accessors that the world clock's expedition uses: trait values,
// the shared chance roll, the member refresh, rune totals and the shared
// experience of an expedition. Still missing (the growth module lands
// separately): rune gives the plain slot sum (no rune revision, no balance
// layer), and shared_experience adds the share to cell 4 without levelling.
#include <cstdint>
#include <string>

#include "base/Value.hpp"

namespace tovel {
class RuntimeState;
}

namespace tovel::Growth {

inline constexpr const char* HERO_TRAIT_TABLE = "2_角色特性配置表_Table";
inline constexpr const char* TEACHER_TRAIT_TABLE = "2_教官特性配置表_Table";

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

}  // namespace tovel::Growth
