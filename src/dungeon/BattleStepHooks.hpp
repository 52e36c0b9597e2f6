#pragma once
// Look-ups of the run's enemies that the battle step, the thinking and the
// strikes share. The enemy helpers stand in for the run module's own
// (`enemy_for`, `aim_position_x`, `remember_aim`) until those land; each
// one answers exactly as the run module's will, so swapping them changes no
// result.
#include <string>

#include "base/Value.hpp"
#include "dungeon/Dungeon.hpp"
#include "model/RuntimeState.hpp"

namespace tovel::battle_links {

inline bool living(const Value* e) { return e && !e->empty() && get_real(*e, "hp") > 0; }

// Has the enemy appeared on the stage? Records without the marker have.
inline bool spawned(const Value& e) { return get_bool(e, "spawned", true); }

// Landed: entry settled (records without an entry are on the ground).
inline bool landed(const Value& e) {
  const Value& entry = get_object(e, "entry");
  return entry.empty() || get_text(entry, "phase") == "settled";
}

// The unit's enemy: `monster` without `enemy_uid`, else the enemy with that
// uid, else none.
inline const Value* enemy_for(const RuntimeState& m, const Value& unit) {
  const Value* uid = find(unit, "enemy_uid");
  if (!uid) {
    const Value* one = find(m.dungeon, "monster");
    return one && one->is_object() && !one->empty() ? one : nullptr;
  }
  const int64_t want = as_int(*uid);
  for (const Value* e : Dungeon::enemies(m))
    if (get_int(*e, "uid") == want) return e;
  return nullptr;
}

// Writable form; a list entry is the record of truth, `monster` its copy.
inline Value* enemy_for(RuntimeState& m, const Value& unit) {
  return const_cast<Value*>(enemy_for(static_cast<const RuntimeState&>(m), unit));
}

inline double aim_position_x(const RuntimeState& m, const Value& unit) {
  const Value* e = enemy_for(m, unit);
  if (get_text(unit, "phase") == "think" && Dungeon::battle_ready(m) && e) return get_real(*e, "x");
  if (const Value* aim = find(unit, "aim_x")) return as_real(*aim);
  if (e) return get_real(*e, "x");
  return get_real(unit, "x");
}

inline void remember_aim(RuntimeState& m, Value& unit) {
  if (const Value* e = enemy_for(m, unit)) unit["aim_x"] = get_real(*e, "x");
}

// Enemies that have appeared and are not rewarded yet, dead or alive.
inline std::vector<const Value*> selection_pool(const RuntimeState& m) {
  std::vector<const Value*> out;
  for (const Value* e : Dungeon::enemies(m))
    if (spawned(*e) && !get_bool(*e, "rewarded")) out.push_back(e);
  return out;
}

// After a change to an enemy of `monsters`, the `monster` copy follows.
inline void sync_monster(RuntimeState& m, const Value& enemy) {
  Value* list = find(m.dungeon, "monsters");
  Value* one = find(m.dungeon, "monster");
  if (!list || !list->is_array() || list->empty() || !one || one == &enemy) return;
  if (get_int(*one, "uid") == get_int(enemy, "uid")) *one = enemy;
}

}  // namespace tovel::battle_links
