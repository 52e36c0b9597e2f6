#pragma once
// Shared look-ups of the battle snapshots: the unit standing for a member.
#include <charconv>
#include <cmath>
#include <string>

#include "base/Value.hpp"
#include "model/RuntimeState.hpp"

namespace tovel::battle_snapshot {

inline double half_up(double x) { return std::floor(x + 0.5); }

// The member's unit in a running (or, with finished, also a finished) run.
inline const Value* unit_of(const RuntimeState& m, const Value& member, bool finished) {
  if (!text_is(m.dungeon, "state", "running") && !(finished && text_is(m.dungeon, "state", "finished"))) return nullptr;
  const Value* unit = find(get_object(m.dungeon, "units"), std::to_string(as_int(get(member, "uid"))));
  return unit && unit->is_object() ? unit : nullptr;
}

// A unit's key is its uid's digits: the uid is compared as a number, and a
// key no uid prints as names no member.
inline const Value* member_of(const RuntimeState& m, const std::string& key) {
  int64_t uid = 0;
  const char* end = key.data() + key.size();
  const auto read = std::from_chars(key.data(), end, uid);
  if (read.ec != std::errc() || read.ptr != end || std::to_string(uid) != key) return nullptr;
  for (const Value& member : m.members)
    if (as_int(get(member, "uid")) == uid) return &member;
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
