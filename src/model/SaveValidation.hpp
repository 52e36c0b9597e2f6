#pragma once
// Whether a save payload may be loaded or written. Every check answers only
// yes or no: it names no reason, repairs nothing and never changes the
// payload. The checks are structural and arithmetical; records that newer
// payload revisions added are checked only from their revision on, so the
// store also checks what the game makes of a loaded payload.
#include <cstdint>
#include <string>
#include <unordered_set>

#include "base/Value.hpp"

namespace tovel {

// Newest payload revision this program reads and writes.
inline constexpr int64_t MAX_PROFILE_REVISION = 23;

// Game data some checks read: the battle visual contract (actor entries and
// their rise ranges) and the wish shrine's rules.
struct SaveCheckData {
  Value visual_contract = Value::object();  // data/battle_visual_contract.json
  Value sanctuary_rules = Value::object();  // `sanctuary` of data/p1_rules.json
};

class Files;
struct JsonFileError;

// The check data of the shipped game: the visual contract from the data
// folder and the shrine rules from `rules`. False, with why, when the
// contract is missing or damaged.
bool load_check_data(Files& files, const Value& rules, SaveCheckData& out, JsonFileError* error = nullptr);

using MemberUids = std::unordered_set<int64_t>;

namespace SaveValidation {

// The payload's `profile_revision`, 1 when absent.
int64_t revision(const Value& payload);

bool valid_payload(const Value& payload, const SaveCheckData& data);
// Whether the model can take the payload back at all (the records it reads
// have their types, the generator texts parse); `step` for a battle-step
// snapshot, which leaves the inventory and the event log out. False, with
// why, when not; valid_payload asks it first.
bool usable(const Value& payload, bool step, std::string* error);
bool valid_arena(const Value& arena);
bool valid_training_actions(const Value& payload, const MemberUids& uids);

// Progress records.
bool valid_achievements(const Value& state);
bool valid_battle_records(const Value& records);
bool valid_messages(const Value& log);
bool valid_dispatch(const Value& payload, const MemberUids& uids);
bool valid_world_time(const Value& world_time);
bool valid_progression(const Value& payload);
bool valid_records(const Value& records, int64_t next_id);

// The dungeon run record.
bool valid_dungeon(const Value& payload, const MemberUids& uids, const SaveCheckData& data);
bool valid_clock(const Value& run);
bool valid_enemy(const Value& enemy);

}  // namespace SaveValidation

}  // namespace tovel
