#pragma once
// What the achievements need to know of how a battle was fought: who was in
// the tower boss fight and how its damage was shared, who fell or came back,
// the damage of each encounter and the run's best records. Kept in the run
// record; the achievement observer unlocks the pending ids and keeps the
// best records when the finished run is committed.
#include <cstdint>
#include <string>
#include <vector>

#include "base/Value.hpp"

namespace tovel {
class RuntimeState;
}

namespace tovel::BattleRecords {

// The enemy's fall began: opens the boss participation record (tower
// mode, the main enemy only).
void begin(RuntimeState& m, const Value& enemy);
bool present(const Value& unit);
bool formation_and_auras(const RuntimeState& m);
// flag: "downed" or "revived".
void record_unit(RuntimeState& m, int64_t uid, const std::string& flag);
// After every change of an enemy's hp by a hero (owner 0: the death blast).
void damage(RuntimeState& m, const Value& enemy, double previous_hp, int64_t owner_uid,
            const std::string& damage_type = "");
std::vector<std::string> evaluate(const RuntimeState& m, const Value& boss);
void defeated(RuntimeState& m, const Value& enemy);
void begin_record(RuntimeState& m);
void complete_record(RuntimeState& m);
void store_best(Value& best, const std::string& metric, double value, const std::string& mode, const Value& target,
                double seconds, int64_t hero_uid);

}  // namespace tovel::BattleRecords
