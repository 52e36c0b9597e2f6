#pragma once
// Where the warriors stand in the camp and how they are posed. Not saved.
// Still missing (the camp figures module lands separately): advance does
// not move anyone yet and point gives the origin.
#include <cstdint>
#include <utility>
#include <vector>

#include "base/Value.hpp"
#include "platform/Geometry.hpp"

namespace tovel {

class RuntimeState;

class CampActors {
 public:
  static constexpr double CANVAS_ORIGIN = 270.0;
  std::pair<double, double> wander_range{0.0, 750.0};
  // Poses by member uid text.
  Value poses = Value::object();

  void advance(RuntimeState& m, double delta, bool wander, const std::vector<int64_t>& held);
  void scatter_warriors(RuntimeState& m);
  void reset_warriors(RuntimeState& m);
  Vec2 point(const RuntimeState& m, int64_t uid) const;
};

}  // namespace tovel
