#pragma once
// Achievements: the catalogue (data/achievements.json), the model's
// `achievement_state`, and the hooks the model runs on commit and save.
// Built here: entries, fresh, unlock, unlocked, migrate_tower.
// Still missing (the achievement rules land with their own module):
// the per-event unlocks and progress counters of observe_commit, the state
// checks of reconcile, and the step counts of platform_steps.
#include <string>

#include "base/Value.hpp"

namespace tovel {
class RuntimeState;
}

namespace tovel::Achievements {

// The catalogue, in file order; an empty list when the file is absent.
// Parsed on first use and kept (parsed again while the cache is empty).
const Value& entries(RuntimeState& m);
Value fresh();
// Records the first unlock time; an unlocked id keeps its first time.
void unlock(RuntimeState& m, const std::string& id);
bool unlocked(const RuntimeState& m, const std::string& id);
// For a loaded save without achievement state: the tower milestones
// already earned by the tower floor.
void migrate_tower(RuntimeState& m);
// The commit observer, last of all; never commits, never fails.
void observe_commit(RuntimeState& m, const Value& before, const std::string& event, const Value& details);
// Unlocks what the current state meets; run by every checkpoint.
void reconcile(RuntimeState& m);
// Achievement id -> step count for the store platform.
Value platform_steps(RuntimeState& m);

}  // namespace tovel::Achievements
