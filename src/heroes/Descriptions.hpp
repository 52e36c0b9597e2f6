#pragma once
// Player-facing descriptions of a person's traits and of dungeon effects:
// the table texts with the trait's strength, stamina cost or targeted trait
// put in, a few fixed wordings, and notes on cost, skill damage and
// proficiency. Reads only; changes nothing.
#include <cstdint>
#include <string>

#include "base/Value.hpp"

namespace tovel {
class RuntimeState;
}

namespace tovel::Descriptions {

inline constexpr const char* TEACHER_TRAITS = "2_教官特性配置表_Table";
inline constexpr const char* HERO_TRAITS = "2_角色特性配置表_Table";
inline constexpr const char* LEVELS = "2_升级配置表_Table";
inline constexpr const char* JOBS = "2_职业配置表_Table";
inline constexpr const char* EFFECTS = "4_副本特效配置表_Table";
inline constexpr int SLOTS = 8;

// The trait's strength as shown, by the table's amount kind: 0 a fraction
// shown as a percentage, 1 ten-thousandths shown as a percentage, other
// kinds the value itself.
std::string amount_text(double value, int64_t kind, bool teacher = false);
std::string teacher_effect_text(int64_t trait, const std::string& amount, const std::string& authored);
std::string teacher_note_text(int64_t trait, const std::string& authored);
std::string warrior_effect_text(int64_t trait, const std::string& authored);
std::string warrior_note_text(int64_t trait, const std::string& authored);
// True for a trait that has no effect in this build (none has).
bool warrior_inactive(int64_t trait);

// {id, name, level, value, target, text} of the member's trait slot; an
// empty record for a slot outside the member's traits.
Value trait_details(const RuntimeState& m, const Value& member, int64_t slot);
// {id, name, level, value, text} of a dungeon effect at a level.
Value dungeon_effect(const RuntimeState& m, int64_t id, int64_t level);

}  // namespace tovel::Descriptions
