#pragma once
// Tavern visitors: who a visit brings and the guest record made for them.
// Every draw comes from the model's generator in a fixed order, so a saved
// generator state replays the same guests.
#include <cstdint>
#include <limits>

#include "base/Value.hpp"

namespace tovel {
class RuntimeState;
}

namespace tovel::Recruitment {

inline constexpr int64_t ATTEMPTS = 10;

// {fixed, kind, role, music, factor}; empty for an id in no range.
Value descriptor(const RuntimeState& m, int64_t candidate);
// {allowed false, reason} or {allowed true, weight, descriptor}.
Value eligibility(const RuntimeState& m, int64_t candidate);
double roll_boost(RuntimeState& m);
// Replaces the guests; no commit.
Value roll_visitors(RuntimeState& m);
// False at once with nothing on sale; else commits "visitor".
bool visit(RuntimeState& m);
// Rolls extra traits into a new warrior's raw record; {positive, negative,
// attempts}, the starting counts included.
Value traits(RuntimeState& m, Value& raw, int64_t attempts = 6);
// A new guest, or an empty record for an unknown candidate or drink.
Value generate(RuntimeState& m, int64_t candidate, int64_t drink_index,
               double boost = std::numeric_limits<double>::quiet_NaN());
// Hiring price of a new warrior.
int64_t warrior_price(const RuntimeState& m, const Value& raw, int64_t positive, double factor);

}  // namespace tovel::Recruitment
