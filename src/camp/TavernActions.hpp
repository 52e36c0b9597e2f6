#pragma once
// Tavern operations that need other rules than the model's own: expanding
// the room (the economy's licence requirement against the permit level)
// and dismissing a teacher (the roster's removal). Public face of the camp
// for the shell.
#include <cstdint>

namespace tovel {
class RuntimeState;
}

namespace tovel::TavernActions {

// Raises the tavern one level for its price; refuses at the top level,
// below the licence the next expansion needs, or short of gold.
bool expand(RuntimeState& m);
// Removes a teacher from the party; nothing is refunded.
bool dismiss_staff(RuntimeState& m, int64_t uid);

}  // namespace tovel::TavernActions
