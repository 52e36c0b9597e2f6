/*
 * Turns attack and defence into damage: 100 at fluctuation 1 against 100 gives 10000 / 200 = 50.
 */
#include "dungeon/BattleDamage.hpp"

#include <algorithm>

namespace tovel {

double damage_formula(double attack, double defense, double fluctuation) {
  double a = std::max(0.0, attack * fluctuation);
  return a * a / std::max(0.00001, a + std::max(0.0, defense));
}

}  // namespace tovel
