#pragma once
// What the dungeon rules need of the shipped data: the enemy, affix, pool,
// interval and chest tables they index by number, and the constants their
// formulas divide by or loop on.
#include "model/DataCheck.hpp"

namespace tovel::DungeonDataCheck {

void add_needs(DataCheck::Registry& r);

}  // namespace tovel::DungeonDataCheck
