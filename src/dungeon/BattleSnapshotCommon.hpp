#pragma once
// Shared look-ups of the battle snapshots: the unit standing for a member.
#include <cmath>
#include <string>

#include "base/Value.hpp"
#include "model/RuntimeState.hpp"

namespace tovel::battle_snapshot {

inline double half_up(double x) { return std::floor(x + 0.5); }

// The member's unit in a running (or, with finished, also a finished) run.
inline const Value* unit_of(const RuntimeState& m, const Value& member, bool finished) {
  const std::string state = get_text(m.dungeon, "state");
  if (state != "running" && !(finished && state == "finished")) return nullptr;
  const Value* unit = find(get_object(m.dungeon, "units"), std::to_string(as_int(get(member, "uid"))));
  return unit && unit->is_object() ? unit : nullptr;
}

inline const Value* member_of(const RuntimeState& m, const std::string& key) {
  for (const Value& member : m.members)
    if (std::to_string(as_int(get(member, "uid"))) == key) return &member;
  return nullptr;
}

// Captures `field` into every unit of a running run that lacks it.
template <class Capture>
bool fill_missing(RuntimeState& m, const char* field, Capture capture) {
  if (get_text(m.dungeon, "state") != "running") return false;
  Value* units = find(m.dungeon, "units");
  if (!units || !units->is_object()) return false;
  bool changed = false;
  for (auto& [key, unit] : units->items()) {
    if (has(unit, field)) continue;
    const Value* member = member_of(m, key);
    if (!member) continue;
    capture(unit, *member);
    changed = true;
  }
  return changed;
}

}  // namespace tovel::battle_snapshot
