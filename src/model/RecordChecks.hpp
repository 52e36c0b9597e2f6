#pragma once
// The shapes of saved records whose rules live in the rule modules (the wish
// shrine, the members' small effects, gear rolls and stars, a run's frozen
// traits), checked here because the save check is the model's. The modules
// read these constants through their own headers.
#include <array>
#include <cstdint>
#include <string_view>

#include "base/Value.hpp"

namespace tovel::RecordChecks {

// The largest counter the wish shrine keeps.
inline constexpr int64_t SANCTUARY_MAX_COUNTER = 9007199254740990;

// Gear rolls: the sources in the order of the rarity weight table, the
// quality band per rarity (inclusive), the stat cells a star can raise.
inline constexpr int64_t MAX_GOLD_LEVEL = 20;
inline constexpr std::array<std::string_view, 9> SOURCES = {"first", "craft", "shop",  "quest",  "elite",
                                                            "risk",  "tower", "guard", "offline"};
struct Band {
  int64_t low;
  int64_t high;
};
inline constexpr std::array<Band, 4> BANDS = {{{0, 4}, {5, 10}, {11, 17}, {18, 24}}};
inline constexpr std::array<int64_t, 5> STAR_CELLS = {3, 6, 7, 8, 9};
inline constexpr int64_t MAX_STARS = 10;

// Every trait frozen into a hero's battle unit and the kind of value stored
// for it; whole-number traits are rounded half up when captured.
enum class TraitKind { Real, Integer };
struct TraitType {
  int64_t id;
  TraitKind kind;
};
inline constexpr std::array<TraitType, 28> BATTLE_TRAIT_TYPES = {{
    {85, TraitKind::Real},     {13, TraitKind::Real},     {15, TraitKind::Real},     {10, TraitKind::Real},
    {14, TraitKind::Real},     {42, TraitKind::Real},     {101, TraitKind::Real},    {112, TraitKind::Real},
    {152, TraitKind::Real},    {91, TraitKind::Real},     {83, TraitKind::Real},     {92, TraitKind::Real},
    {65, TraitKind::Real},     {73, TraitKind::Real},     {16, TraitKind::Real},     {17, TraitKind::Real},
    {44, TraitKind::Real},     {43, TraitKind::Integer},  {94, TraitKind::Integer},  {20, TraitKind::Integer},
    {23, TraitKind::Integer},  {46, TraitKind::Integer},  {48, TraitKind::Integer},  {84, TraitKind::Integer},
    {76, TraitKind::Integer},  {24, TraitKind::Integer},  {50, TraitKind::Integer},  {52, TraitKind::Integer},
}};

// The entry of actor `id` in a parsed battle visual contract (its "actors"
// object, keyed by the id as decimal text), or an empty record.
const Value& visual_actor(const Value& contract, int64_t id);

// The wish shrine's record against its rules (`sanctuary` of the rules).
bool sanctuary(const Value& state, const Value& rules);
// The `auxiliary` record: each effect's rise lies in its actor's range of
// the battle visual contract.
bool auxiliary(const Value& state, const Value& visual_contract);
// A gear roll and a star list read from a save.
bool gear_roll(const Value& roll);
bool star_rolls(const Value& rolls);

}  // namespace tovel::RecordChecks
