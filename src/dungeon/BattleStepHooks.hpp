#pragma once
// Pointer forms of the run module's enemy look-ups, which the battle step,
// the thinking and the strikes share: nullptr stands for "no enemy".
#include <vector>

#include "base/Value.hpp"
#include "dungeon/Dungeon.hpp"
#include "dungeon/EnemyEntry.hpp"
#include "dungeon/HeroBattleAI.hpp"
#include "model/RuntimeState.hpp"

namespace tovel::battle_links {

inline bool living(const Value* e) { return e && !e->empty() && get_real(*e, "hp") > 0; }

// Has the enemy appeared on the stage?
inline bool spawned(const Value& e) { return MonsterMotion::spawned(e); }

// Alive and past the impact of its entry: one of the run's targets (the
// enemy is always one of the run's own records here).
inline bool attackable(const RuntimeState&, const Value* e) { return e && hero_ai::attackable(*e); }

inline const Value* enemy_for(const RuntimeState& m, const Value& unit) {
  const Value& e = Dungeon::enemy_for(m, unit);
  return e.is_object() && !e.empty() ? &e : nullptr;
}

// Writable form: the list entry when there is a list; after changing it
// call `Dungeon::sync_monster`.
inline Value* enemy_for(RuntimeState& m, const Value& unit) {
  const Value* e = enemy_for(static_cast<const RuntimeState&>(m), unit);
  return e ? Dungeon::enemy_by_uid(m, get_int(*e, "uid")) : nullptr;
}

inline double aim_position_x(const RuntimeState& m, const Value& unit) { return Dungeon::aim_position_x(m, unit); }
inline void remember_aim(const RuntimeState& m, Value& unit) { Dungeon::remember_aim(m, unit); }
inline std::vector<const Value*> selection_pool(const RuntimeState& m) { return Dungeon::selection_pool(m); }

}  // namespace tovel::battle_links
