#pragma once
// Achievements: the catalogue (data/achievements.json), the model's
// `achievement_state`, and the hooks the model runs on commit and save.
// Unlocks come from three places: observe_commit for events only visible
// at that moment, reconcile before every save for conditions readable from
// the state, and the battle's pending ids, unlocked when the finished run is
// committed. Unlocks only add; the first time stays.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/Value.hpp"

namespace tovel {
class RuntimeState;
}

namespace tovel::Achievements {

// The catalogue, in file order (data/achievements.json, read with the
// tables at start-up); an empty list when the file is absent.
const Value& entries(const RuntimeState& m);
// The tower floors whose first clear earns an award of its own.
inline constexpr std::pair<int64_t, const char*> TOWER_MILESTONES[] = {{10, "D02"}, {50, "D03"}, {100, "D04"}, {300, "D05"}};
Value fresh();
// Records the first unlock time; an unlocked id keeps its first time.
void unlock(RuntimeState& m, const std::string& id);
bool unlocked(const RuntimeState& m, const std::string& id);
// For a loaded save without achievement state: the tower milestones
// already earned by the tower floor.
void migrate_tower(RuntimeState& m);
// The member's traits (first min(8, cell 14) slots) with id > 0 and level
// >= minimum_level: negative ones (category 3) or positive ones (1, 2).
Value traits(const RuntimeState& m, const Value& raw, bool negative = false, int64_t minimum_level = 1);
// The commit observer, last of all; never commits, never fails.
void observe_commit(RuntimeState& m, const Value& before, const std::string& event, const Value& details);
// Unlocks what the current state meets; run by every checkpoint.
void reconcile(RuntimeState& m);
// Achievement id -> step count for the store platform: the full target
// once unlocked, else floor(progress / step_unit) up to the target.
Value platform_steps(RuntimeState& m);
// The best battle record's value of `metric`, 0 when none.
double best_battle_value(const RuntimeState& m, const std::string& metric);

// ---- progress counters (the `progress` record of the state) ----
// The counters; created from wine_sales when missing (a save is then due).
Value& state(RuntimeState& m);
// Ignored unless amount > 0.
void add(RuntimeState& m, const std::string& key, double amount);
// The counters plus values read from the model now.
Value values(RuntimeState& m);
void observe(RuntimeState& m, const Value& before, const std::string& event, const Value& details);
// Trait levels gained by warriors of `before` that still exist; new traits add nothing.
int64_t skill_gains(RuntimeState& m, const Value& before);
// An encounter's damage record completed: team damage and kills, the
// leaderboard delta, and the deep tower awards left pending on the run.
void clear(RuntimeState& m, const Value& record);
// Route awards of a quest won by victory; tracks the routes won in one board batch.
Value quest_won(RuntimeState& m);

}  // namespace tovel::Achievements

namespace tovel::Achievements {
inline constexpr const char* CATALOGUE_FILE = "achievements.json";
// Every problem of a catalogue, one line each: each rule id of the game
// present once, known progress keys and metrics with numeric thresholds,
// whole step targets and step units of at least 1.
std::vector<std::string> check_catalogue(const Value& catalogue);
}  // namespace tovel::Achievements

namespace tovel::DataCheck {
class Registry;
}
namespace tovel {
class Files;
}
namespace tovel::Achievements {
// Adds the catalogue to the start-up data check (read through `files`).
void add_needs(DataCheck::Registry& registry, Files& files);
// The same check on the catalogue the tables were loaded with (the world's
// data needs); a refused or absent catalogue is empty and fails it.
void add_data_needs(DataCheck::Registry& registry);
}  // namespace tovel::Achievements
