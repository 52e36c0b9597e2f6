#pragma once
// One member's history, cut from the message log, the current battle log
// or the training log.
#include <array>
#include <cstdint>

#include "base/Value.hpp"

namespace tovel {
class RuntimeState;
}

namespace tovel::MemberRecords {

inline constexpr std::array<const char*, 3> LABELS = {"长期事件", "本次战斗", "本次训练"};

// Copies of the entries about `uid` in source order: category 0 the
// message log, 1 the dungeon run's log, 2 the training log (as teacher or
// student). Empty for a uid of 0 or less or an unknown category.
Value rows(const RuntimeState& m, int64_t uid, int64_t category);

}  // namespace tovel::MemberRecords
