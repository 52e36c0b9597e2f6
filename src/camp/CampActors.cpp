#include "camp/CampActors.hpp"

#include "model/RuntimeState.hpp"

namespace tovel {

void CampActors::advance(RuntimeState&, double, bool, const std::vector<int64_t>&) {}
void CampActors::scatter_warriors(RuntimeState&) { poses = Value::object(); }
void CampActors::reset_warriors(RuntimeState&) { poses = Value::object(); }
Vec2 CampActors::point(const RuntimeState&, int64_t) const { return Vec2{CANVAS_ORIGIN, 0.0}; }

}  // namespace tovel
