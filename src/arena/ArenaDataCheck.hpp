#pragma once
// What the arena duel needs of the shipped data: an animation row for every
// role, numeric duel columns, and a numeric force and stamina cost for every
// skill a role names. A duel on broken tables would stop the resolver and
// split practice peers, so the data check refuses them up front.
#include "model/DataCheck.hpp"

namespace tovel::ArenaDataCheck {

void add_needs(DataCheck::Registry& r);

}  // namespace tovel::ArenaDataCheck
