#pragma once
// The frontline dispatch (the model's `dispatch`): warriors sent away for
// good, the daily roll that writes their letters, and loot mail that waits
// seven days for room in storage. No state of its own; refusals set the
// model's last error and return false.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/Value.hpp"

namespace tovel {
class RuntimeState;
class Rng;
namespace DataCheck {
class Registry;
}
}

namespace tovel::Dispatch {

inline constexpr int64_t LOOT_MAIL_LIFETIME = 7 * 86400;
inline constexpr const char* RANKS = "3_功勋配置表_Table";
inline constexpr const char* UI_TEXT = "1_翻译文本表_Table";
inline constexpr int64_t EXPERIENCE_ITEM_ROW = 1551;
inline constexpr size_t HISTORY_LIMIT = 200;
// Count columns of the two phrase pools in the interface-text table.
inline constexpr int64_t MERIT_POOL = 33;
inline constexpr int64_t INJURY_POOL = 36;

// What the roll and the letters read: seven ranks with positive rates and
// caps, the score constants, the experience orb and the letter wording.
void add_data_needs(DataCheck::Registry& r);

void initialize(RuntimeState& m);
// Departure scores {attack, defense, remaining} of a member now.
Value scores(const RuntimeState& m, const Value& member);
// Sends a warrior to the frontline for good; commits "dispatch_send".
bool send(RuntimeState& m, int64_t uid);
// Active frontline units and unclaimed plain letters into their tables.
void project(RuntimeState& m);
// A random phrase of the pool whose count column is `count_column`; "" for an empty pool.
std::string letter_phrase(const RuntimeState& m, Rng& rng, int64_t count_column);
// The letter body; drawn from its own generator so the game's sequence is untouched.
std::string letter_text(const RuntimeState& m, const std::string& day, int64_t uid, bool merit, bool promotion,
                        bool injured, bool died);
// Once per local day key; no commit of its own. True when the day was rolled.
bool daily_internal(RuntimeState& m, int64_t now, int64_t offset);
Value unclaimed(const RuntimeState& m);
// Puts a loot mail holding `items` at the front of the letters; nothing
// for an empty list. No commit of its own.
void deliver_loot(RuntimeState& m, const Value& items, bool quest_victory = false);
bool loot_expired(const Value& letter, int64_t now);
// A loot mail not yet expired at the mail clock exists.
bool has_loot_mail(const RuntimeState& m);
// Drops loot letters whose time has passed by the mail clock; commits
// "loot_mail_expire" when any went. True when something was removed.
bool expire_loot(RuntimeState& m);
bool claim_loot(RuntimeState& m, int64_t id);
// Unclaimed letters due now: loot at the mail clock, letters at the device
// clock unless `now` and `offset` are given. Asked every frame, so it hands
// out the stored letters themselves, valid until the next change.
std::vector<const Value*> arrived(const RuntimeState& m, std::optional<int64_t> now = std::nullopt,
                                  std::optional<int64_t> offset = std::nullopt);
// Whether anything has arrived, stopping at the first due letter (asked by
// the camp's mailbox every frame).
bool any_arrived(const RuntimeState& m);
bool read_letter(RuntimeState& m, int64_t id);
// Claims arrived plain letters; id 0 claims all of them.
bool claim(RuntimeState& m, int64_t id = 0);

}  // namespace tovel::Dispatch
