#pragma once
// The frontline dispatch (the model's `dispatch`), with its daily roll and
// its loot-mail expiry as the world clock and the model tick call them.
// Built here: initialize, project, expire_loot, deliver_loot. Still missing (the dispatch
// module lands separately): send, letters and loot mail; daily_internal
// only notes the day meanwhile (no delivery hour, quiet day or frontline
// rolls).
#include <cstdint>

#include "base/Value.hpp"

namespace tovel {
class RuntimeState;
}

namespace tovel::Dispatch {

void initialize(RuntimeState& m);
// Active frontline units and unclaimed plain letters into their tables.
void project(RuntimeState& m);
// Once per local day key; no commit of its own. True when the day was new.
bool daily_internal(RuntimeState& m, int64_t now, int64_t offset);
// Drops loot letters whose time has passed by the mail clock; commits
// "loot_mail_expire" when any went. True when something was removed.
bool expire_loot(RuntimeState& m);
inline constexpr int64_t LOOT_MAIL_LIFETIME = 7 * 86400;
// Puts a loot mail holding `items` at the front of the letters; nothing
// for an empty list. No commit of its own.
void deliver_loot(RuntimeState& m, const Value& items, bool quest_victory = false);

}  // namespace tovel::Dispatch
