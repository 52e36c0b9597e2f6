#pragma once
// Where the warriors stand in the camp and how they are posed (the model's
// `camp_actors`, not saved). Still missing (the camp figures module lands
// separately): advance does not move anyone yet and point gives the origin.
#include <cstdint>
#include <vector>

#include "platform/Geometry.hpp"

namespace tovel {
class RuntimeState;
}

namespace tovel::CampActors {

inline constexpr double CANVAS_ORIGIN = 270.0;

void advance(RuntimeState& m, double delta, bool wander, const std::vector<int64_t>& held);
void scatter_warriors(RuntimeState& m);
void reset_warriors(RuntimeState& m);
Vec2 point(const RuntimeState& m, int64_t uid);

}  // namespace tovel::CampActors
