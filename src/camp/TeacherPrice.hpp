#pragma once
// The hiring price of a teacher guest, part of the training rules: what a
// teacher costs follows what it brings to lessons and expeditions.
#include <cstdint>

#include "base/Value.hpp"

namespace tovel {
class RuntimeState;
}

namespace tovel::Training {

// Gold for the teacher whose raw record is `raw`; a negative factor takes
// the price factor from the fixed-character or teacher table.
int64_t teacher_price(const RuntimeState& m, const Value& raw, double factor_override = -1.0);

}  // namespace tovel::Training
