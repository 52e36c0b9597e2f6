#pragma once
// The data check of the numbered notifications: every notification the game
// shows or logs has a well-formed entry in data/notification_contract.json,
// its text row exists and takes no more values than the game fills in, and
// every sound it names is an event of data/audio_contract.json (an empty
// sound list marks a silent notice).
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/Value.hpp"
#include "model/DataCheck.hpp"

namespace tovel {

class DataTables;
class Files;

namespace NotificationCheck {

// A notification the game uses, with the most values it fills in.
struct Use {
  int64_t id;
  int64_t values;
};
std::span<const Use> uses();
// Notifications that audio plays by id; they must not be silent.
std::span<const int64_t> sounded();

// Every problem found, one line each; empty when the contract holds.
std::vector<std::string> check(const Value& contract, const Value& audio_contract, const DataTables& tables);
// The same on the shipped files of the data folder; a file that is missing
// or not JSON is a problem of its own.
std::vector<std::string> check_files(Files& files, const DataTables& tables);

// Adds the contracts to the data check: both files must be readable JSON
// objects, and the notification contract must hold against the tables.
// The registry's table checks see no files, so the contracts are read here,
// through the same data folder the check runs on.
void add_needs(DataCheck::Registry& registry, Files& files);

}  // namespace NotificationCheck
}  // namespace tovel
