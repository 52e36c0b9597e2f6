#pragma once
// The wish shrine: wish for a seen material, pay for it in materials of the
// same stage (held in escrow), then earn it by victories.
#include <cstdint>

#include "base/Value.hpp"

namespace tovel::Sanctuary {

// Largest count a shrine counter may hold: the last whole number that a
// double still tells apart from its neighbours, less one.
inline constexpr int64_t MAX_COUNTER = 9007199254740990;

// Whether a saved `progression.sanctuary` record is acceptable under the
// shrine rules (the `sanctuary` section of the rules file).
bool valid(const Value& state, const Value& rules);

}  // namespace tovel::Sanctuary
