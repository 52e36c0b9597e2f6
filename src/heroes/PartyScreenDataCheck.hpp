#pragma once
// What the party screens read from the tables: the texts and notices of the
// member card, the worn slots, the item-target screen, the team panel and
// the rune card, a rank name for every team level, and a roster capacity
// the selection dots can show.
#include <cstdint>

#include "model/DataCheck.hpp"

namespace tovel::PartyScreenDataCheck {

inline constexpr const char* TEAM_LEVELS = "2_战队配置表_Table";
// The card places at most twenty dots.
inline constexpr int64_t MAX_ROSTER = 20;

void add_needs(DataCheck::Registry& r);

}  // namespace tovel::PartyScreenDataCheck
