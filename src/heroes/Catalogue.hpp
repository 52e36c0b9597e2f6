#pragma once
// Read-only texts of the settings menu: the codex of jobs, teacher roles and
// bosses (opened as the player meets them), the help pages and the ten play
// statistics.
#include <cstdint>

#include "base/Value.hpp"

namespace tovel {
class RuntimeState;
}

namespace tovel::Catalogue {

inline constexpr int64_t JOBS = 0;
inline constexpr int64_t TEACHERS = 1;
inline constexpr int64_t BOSSES = 2;
inline constexpr const char* UNLOCK_TABLE = "保存_解锁表_Table";
inline constexpr const char* HELP_TABLE = "1_帮助配表_Table";

// Rows of the category's table; the category is held to 0..2.
int64_t size(const RuntimeState& m, int64_t category);
// {category, row, unlocked, name, text, skills}; the index is held to the table.
Value entry(const RuntimeState& m, int64_t category, int64_t index);
// {name, image, text} of a help page; the index is held to the table.
Value help(const RuntimeState& m, int64_t page);
// Ten {name, value, display}, from data rows 53..62.
Value statistics(const RuntimeState& m);

}  // namespace tovel::Catalogue
