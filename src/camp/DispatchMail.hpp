#pragma once
// The frontline's daily roll and its loot-mail expiry, as the world clock
// and the model tick call them. Built here: expire_loot. Still missing (the
// dispatch module lands separately): daily_internal only notes the day
// meanwhile (no delivery hour, quiet day or frontline rolls).
#include <cstdint>

namespace tovel {
class RuntimeState;
}

namespace tovel::Dispatch {

// Once per local day key; no commit of its own. True when the day was new.
bool daily_internal(RuntimeState& m, int64_t now, int64_t offset);
// Drops loot letters whose time has passed by the mail clock; commits
// "loot_mail_expire" when any went. True when something was removed.
bool expire_loot(RuntimeState& m);

}  // namespace tovel::Dispatch
