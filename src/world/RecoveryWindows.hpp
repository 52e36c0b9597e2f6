#pragma once
// What the player reads of an offline report: the dialog's title, body and
// text colour, the reward cells and the fixed rectangles of the two windows'
// confirm buttons. Pure readings of the model and a report.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/Value.hpp"
#include "platform/Geometry.hpp"

namespace tovel {
class RuntimeState;
}

namespace tovel::RecoveryWindows {

inline constexpr Rect TEACHER_CONFIRM{284.5, 716.5, 181, 55};
inline constexpr Rect OFFLINE_CONFIRM{144.5, 789.5, 461, 55};
inline constexpr Color LOST_COLOR = Color::rgb8(146, 35, 41);
inline constexpr Color FOUND_COLOR = Color::rgb8(154, 140, 117);
inline constexpr Color NORMAL_COLOR = Color::rgb8(90, 82, 68);

// Layout of the two windows: characters a line, lines and cells a page.
inline constexpr int64_t OFFLINE_LINE_CHARS = 15;
inline constexpr int64_t TEACHER_LINE_CHARS = 11;
inline constexpr int64_t LINES_PER_PAGE = 4;
inline constexpr int64_t CELLS_PER_PAGE = 7;

// Outcome classes of `result`.
inline constexpr int64_t LOST = 0;
inline constexpr int64_t NORMAL = 1;
inline constexpr int64_t FOUND = 2;
inline constexpr int64_t AT_BOTTOM = 3;

// Consecutive pieces of `count` code points, the last one shorter.
std::vector<std::string> chunks(std::string_view text, int64_t count);
int64_t floor_id(const RuntimeState& m, const Value& report);
int64_t result(const RuntimeState& m, const Value& report);
std::string title(const RuntimeState& m, const Value& report);
std::string description(const RuntimeState& m, const Value& report);
Color color(const RuntimeState& m, const Value& report);
// Experience and gold cells, then every item still waiting.
Value rewards(const RuntimeState& m, const Value& report);
Rect reward_rect(int64_t index);
// Pages of the offline window: text pages and reward pages side by side.
int64_t offline_pages(int64_t lines, int64_t cells);

}  // namespace tovel::RecoveryWindows
