#include "dungeon/BattleClock.hpp"

namespace tovel::BattleClock {

void initialize(RuntimeState&, bool) {}

}  // namespace tovel::BattleClock
