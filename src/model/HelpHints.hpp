#pragma once
// Which of the help topics the player has read, and which topic a screen
// opens by itself. The flags live in the saved table "保存_帮助配表_Table".
#include <cstdint>
#include <string_view>

#include "base/Value.hpp"

namespace tovel {
class RuntimeState;
}

namespace tovel::HelpHints {

inline constexpr const char* FLAGS = "保存_帮助配表_Table";
inline constexpr int64_t TOPICS = 16;
inline constexpr const char* UNKNOWN_TOPIC = "帮助内容不存在";

// Topic within 1..16 and its flag above 0.
bool seen(const RuntimeState& m, int64_t topic);
// The topic the screen `context` opens by itself, or 0. `member` is the
// member a "party" card shows and `parent` the screen it came from.
int64_t pending(const RuntimeState& m, std::string_view context, const Value& member = Value::object(),
                std::string_view parent = {}, bool from_tavern = false);
// Marks a topic read with a "help_read" commit; true without a commit when
// it was read already.
bool opened(RuntimeState& m, int64_t topic);

}  // namespace tovel::HelpHints
