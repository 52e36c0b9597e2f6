/*
 * Turns uneven deltas into whole 0.02 s steps of the run's `elapsed` and carries the rest in
 * `fraction`.
 */
#include "dungeon/DungeonTick.hpp"

#include <algorithm>
#include <cmath>

#include "dungeon/Dungeon.hpp"
#include "model/RuntimeState.hpp"

namespace tovel::Dungeon {

void tick(RuntimeState& m, double delta) {
  if (!active(m) || !(delta > 0) || !std::isfinite(delta)) return;
  double fraction = get_real(m.dungeon, "fraction") + delta;
  const double steps = std::floor((fraction + 0.000001) / STEP);
  fraction -= steps * STEP;
  // The tolerance can grant a step a hair early, which leaves the remainder just below zero.
  m.dungeon["fraction"] = std::max(0.0, fraction);
  m.dungeon["elapsed"] = get_real(m.dungeon, "elapsed") + steps * STEP;
}

}  // namespace tovel::Dungeon
