#pragma once
// The layer above the rule modules: what calls them, in the game's order.
// Opening a game (the balance set, the slot, the migrations by revision,
// every module filling what is missing, offline progress), the frame tick,
// and the steps the model runs at apply, snapshot, commit and save. Each
// order is one list in one file:
//   world/Construction.cpp  initialisers, migrations, restore and projection
//   world/Observers.cpp     the commit observers and the save steps
//   world/Tick.cpp          the tick's steps
// A new rule module adds its line to the list it belongs in.
#include <memory>
#include <string>
#include <vector>

#include "base/Value.hpp"
#include "model/DataCheck.hpp"
#include "model/ModelRules.hpp"
#include "model/RuntimeState.hpp"

namespace tovel {

// How a game is opened. The live game uses the defaults with
// defer_offline_progress true; scratch models pass load_existing false.
struct ModelOptions {
  bool load_existing = true;
  bool process_offline = true;
  // The balance switch set; null means LIVE_BALANCE.
  Value candidate;
  bool defer_offline_progress = false;
};

namespace World {

// The steps every live model runs for the rule modules' records.
const ModelRules& rules();

// The tables, rules and data files read at start-up, checked with the
// model's needs and every rule module's (RuntimeState::load_data with the
// world's list of module needs); the registry of those needs.
bool load_data(Files& files, DataTables& out, std::string* error);
DataCheck::Registry data_registry();
// Whether a new game built from `data` (a scratch model: never loads, never
// writes, fixed time) passes the save check.
DataCheck::Faults check_new_game(const DataTables& data, const SaveCheckData& check_data);

// A model on `tables` with the world's rules, opened as `options` say: the
// slot loaded and migrated (or a new game begun and saved), every record
// filled, offline progress paid.
std::unique_ptr<RuntimeState> open(DataTables tables, std::unique_ptr<SaveBackend> store, Clock& clock,
                                   Files& files, ModelOptions options = {});

// One frame of the model: play time, the once-a-second wall-clock tasks,
// training, the dungeon run (by `dungeon_delta` when given), drink sales
// and visitors.
void tick(RuntimeState& m, double delta, double dungeon_delta = -1.0);
// Guests arriving over `delta` seconds of open tavern.
void advance_visitors(RuntimeState& m, double delta);

// The names of each list, in order (pinned by tests).
std::vector<std::string> initialiser_names();
std::vector<std::string> observer_names();
std::vector<std::string> tick_step_names();

}  // namespace World

}  // namespace tovel
