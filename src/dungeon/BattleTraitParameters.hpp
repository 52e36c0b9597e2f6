#pragma once
// The trait values frozen into a hero's battle unit when a run starts, so a
// level-up or a changed rune does not alter a fight half-way.
#include <array>
#include <cstdint>

#include "model/RecordChecks.hpp"

namespace tovel {
class RuntimeState;
}

namespace tovel::BattleTraitParameters {

// Every snapshotted trait and the kind of value stored for it (the save
// check reads the same list in model/RecordChecks.hpp).
using RecordChecks::TraitKind;
using RecordChecks::TraitType;
inline constexpr const auto& TYPES = RecordChecks::BATTLE_TRAIT_TYPES;

bool snapshotted(int64_t id);
void capture(const RuntimeState& m, Value& unit, const Value& member);
// The stored value when the member's unit has a snapshot (running or
// finished run) and id is one of TYPES; else the live trait value.
double value(const RuntimeState& m, const Value& member, int64_t id);
// The same for a unit the caller already holds: the member's own unit in
// m.dungeon's units (saves finding it again).
double value(const RuntimeState& m, const Value& unit, const Value& member, int64_t id);
// Completes the trait snapshot of every unit of a running run after a load.
bool initialize(RuntimeState& m);

}  // namespace tovel::BattleTraitParameters
