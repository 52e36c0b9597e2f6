#pragma once
// The trait values frozen into a hero's battle unit when a run starts, so a
// level-up or a changed rune does not alter a fight half-way.
#include <array>
#include <cstdint>

#include "base/Value.hpp"

namespace tovel {
class RuntimeState;
}

namespace tovel::BattleTraitParameters {

enum class TraitKind { Real, Integer };

struct TraitType {
  int64_t id;
  TraitKind kind;
};

// Every snapshotted trait and the kind of value stored for it; whole-number
// traits are rounded half up when captured.
inline constexpr std::array<TraitType, 28> TYPES = {{
    {85, TraitKind::Real},     {13, TraitKind::Real},     {15, TraitKind::Real},     {10, TraitKind::Real},
    {14, TraitKind::Real},     {42, TraitKind::Real},     {101, TraitKind::Real},    {112, TraitKind::Real},
    {152, TraitKind::Real},    {91, TraitKind::Real},     {83, TraitKind::Real},     {92, TraitKind::Real},
    {65, TraitKind::Real},     {73, TraitKind::Real},     {16, TraitKind::Real},     {17, TraitKind::Real},
    {44, TraitKind::Real},     {43, TraitKind::Integer},  {94, TraitKind::Integer},  {20, TraitKind::Integer},
    {23, TraitKind::Integer},  {46, TraitKind::Integer},  {48, TraitKind::Integer},  {84, TraitKind::Integer},
    {76, TraitKind::Integer},  {24, TraitKind::Integer},  {50, TraitKind::Integer},  {52, TraitKind::Integer},
}};

bool snapshotted(int64_t id);
void capture(const RuntimeState& m, Value& unit, const Value& member);
// The stored value when the member's unit has a snapshot (running or
// finished run) and id is one of TYPES; else the live trait value.
double value(const RuntimeState& m, const Value& member, int64_t id);
// Completes the trait snapshot of every unit of a running run after a load.
bool initialize(RuntimeState& m);

}  // namespace tovel::BattleTraitParameters
