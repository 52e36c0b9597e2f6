#pragma once
// The party as a whole: team level, rune slots, formation, auras and each
// warrior's tactic point with the action weights the battle takes from it.
// Formation and auras are derived afresh from the party on every call.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/Value.hpp"

namespace tovel {
class RuntimeState;
}

namespace tovel::Team {

inline constexpr int64_t RUNE_SLOTS = 28;
inline constexpr int64_t RUNE_CELLS = 47;
inline constexpr int64_t RUNE_IDS = 90;
inline constexpr const char* TEAM_TABLE = "2_战队配置表_Table";
inline constexpr const char* RUNE_TABLE = "保存_战队符文表_Table";
inline constexpr const char* RUNE_COUNT_TABLE = "保存_符文数量表_Table";
inline constexpr const char* FORMATION_TABLE = "3_阵型配置表_Table";
inline constexpr const char* RUNE_INFO_TABLE = "1_符文配置表_Table";

inline constexpr int64_t AURA_FIRST = 66;
inline constexpr int64_t AURA_LAST = 72;

// Clears the rune cache, pads the tokens to 28, gives filled slots a token
// and keeps next_rune_id above every token.
void initialize(RuntimeState& m);
// Converts team experience (data row 17) into levels; the levels gained.
int64_t refresh_levels(RuntimeState& m);
// {current, required, maximum} of the team proficiency bar.
Value experience_display(const RuntimeState& m);

// The current formation {id, name, value, kind}; id 0 when none applies.
Value formation(const RuntimeState& m);
// Its id alone, 0 when none applies.
int64_t formation_id(const RuntimeState& m);
// The active formation's value when its kind is `kind`, else 0.
double formation_bonus(const RuntimeState& m, std::string_view kind);
std::string formation_effect(const RuntimeState& m, int64_t id);

// Rows [name, "", description, amount, trait id, holder uid] for traits
// 66..72; the last holder in member order is the source.
Value aura_rows(const RuntimeState& m);
std::string aura_effect(int64_t trait_id, double amount);

// Attack, supply, skill and rest shares of the point, in basis points
// (the radar's weights; the point is clamped into its bounds first).
std::vector<double> tactic_weights(double x, double y);
// Whether one of the warrior's two job skills is an active skill.
bool tactics_skill_available(const RuntimeState& m, const Value& member);
// Stores a warrior's tactic point (clamped into the radar, on the 0.1 grid)
// and weights; commits "tactics" unless nothing changes.
bool set_tactics(RuntimeState& m, int64_t uid, double x, double y, bool skill_available = true);

int64_t rune_capacity(const RuntimeState& m);
int64_t rune_count(const RuntimeState& m);
// Places a rune in the first free slot; its token, or 0 when refused. No
// commit: the caller's operation commits.
int64_t add_rune(RuntimeState& m, int64_t rune_id);
// Removes the rune with this token; commits "rune_delete".
bool delete_rune(RuntimeState& m, int64_t token);
// Text of the rune detail dialog for slot 0..27.
std::string rune_description(const RuntimeState& m, int64_t slot);

}  // namespace tovel::Team
