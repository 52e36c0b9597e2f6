#include "camp/CampActors.hpp"

#include "model/RuntimeState.hpp"

namespace tovel::CampActors {

void advance(RuntimeState&, double, bool, const std::vector<int64_t>&) {}
void scatter_warriors(RuntimeState& m) { m.camp_actors.poses = Value::object(); }
void reset_warriors(RuntimeState& m) { m.camp_actors.poses = Value::object(); }
Vec2 point(const RuntimeState&, int64_t) { return Vec2{CANVAS_ORIGIN, 0.0}; }

}  // namespace tovel::CampActors
