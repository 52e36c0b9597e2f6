#pragma once
// What the model asks of the layer above it (src/world) at the four moments
// its change protocol shares with the rule modules: taking a payload back,
// projecting a snapshot, running the observers of a commit and writing a
// save. The model calls these and nothing else of the rules; a model built
// without them (its own tests) keeps only its own records.
#include <cstdint>
#include <string>
#include <vector>

#include "base/Value.hpp"

namespace tovel {

class RuntimeState;

// What the observers of one commit share.
struct CommitContext {
  const Value& before;
  const std::string& event;
  // The details the later observers and the event log see; an observer that
  // adds to them writes the copy into `amended` and points here.
  const Value* details;
  Value amended;
  // Battle likes and damage settled into the leaderboards by this commit.
  int64_t likes = 0;
  int64_t damage = 0;
};

struct CommitObserver {
  const char* name;
  void (*run)(RuntimeState&, CommitContext&);
};

struct ModelRules {
  // After `apply` restored the model's own fields: the modules' records get
  // their defaults and links, and an old payload its migrations.
  void (*restore)(RuntimeState&, const Value& payload) = nullptr;
  // Before a snapshot copies the state, the modules write their saved
  // tables; `full` is false for a battle-step snapshot. `tables` is false
  // for a battle-step snapshot that copies no saved table but the data
  // table: the modules then write only what the payload copies or a step
  // reads (the records, the members' cells, the data and equipment tables),
  // and the next snapshot that copies tables writes the rest.
  void (*project)(RuntimeState&, bool full, bool tables) = nullptr;
  // Run in this order by every commit, before its event is logged.
  std::vector<CommitObserver> observers;
  // After a commit stood, before the change is announced.
  void (*committed)(RuntimeState&, const std::string& event) = nullptr;
  // Around a save write: settling before, publishing after it succeeded.
  void (*before_save)(RuntimeState&) = nullptr;
  void (*after_save)(RuntimeState&) = nullptr;
  // The names the message log gives items: a table row's and an item's.
  std::string (*template_name)(const RuntimeState&, int64_t row) = nullptr;
  std::string (*item_name)(const RuntimeState&, const Value& item) = nullptr;
};

}  // namespace tovel
