#pragma once
// What the battle screens read from the tables: the selection dots' rows of
// the coordinate table (present and on screen for every count), and the
// texts and notices the entry, HUD and result screens show.
#include "model/DataCheck.hpp"

namespace tovel::BattleScreenDataCheck {

inline constexpr const char* COORDINATES = "1_坐标配置表_Table";
inline constexpr int64_t FIRST_DOT_ROW = 6;
inline constexpr int64_t MAX_DOTS = 20;

void add_needs(DataCheck::Registry& r);

}  // namespace tovel::BattleScreenDataCheck
