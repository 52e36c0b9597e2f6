#pragma once
// What the tavern's screens read from the tables: the sign and speaker of
// every tavern level, the trait chips' rows, a guest limit the selection
// dots can show, the help topics, and the texts and notices the panel, the
// guest card, the lists and the help book show.
#include <cstdint>

#include "model/DataCheck.hpp"

namespace tovel::TavernScreenDataCheck {

inline constexpr const char* COORDINATES = "1_坐标配置表_Table";
inline constexpr const char* TAVERN_LEVELS = "3_酒吧等级配置表_Table";
inline constexpr const char* HELP = "1_帮助配表_Table";
inline constexpr int64_t LEVELS = 10;
inline constexpr int64_t SIGN_ROW = 4;
inline constexpr int64_t SPEAKER_ROW = 5;
inline constexpr int64_t FIRST_CHIP_ROW = 26;
inline constexpr int64_t CHIPS = 8;
inline constexpr int64_t HELP_TOPICS = 16;
// One selection dot per guest, and the dots stop at twenty.
inline constexpr int64_t MAX_GUESTS = 20;

void add_needs(DataCheck::Registry& r);

}  // namespace tovel::TavernScreenDataCheck
