/*
 * Answers whether two battle shapes touch, either as a box or circle against a box, or as sets of
 * convex polygons placed around a centre. The polygon path goes from the contract's entry through
 * the placed polygons to a separating-axis test of each pair. Nothing is stored between calls, and
 * the distance tests lean by EPS towards touching.
 */
#include "dungeon/SourceCollision.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tovel::SourceCollision {

namespace {
constexpr double EPS = 0.000001;
}

Box box_of(const VisualActor& actor) { return {actor.width, actor.height, actor.collision_inset, actor.collision_shape}; }

bool against_rect(const Box& config, Point centre, Point other_centre, Point other_size, double other_inset) {
  // An inset shrinks the box, but a half side stays at least 0.5: a width of 40 with an inset of
  // 25 gives 0.5 instead of -5.
  const double half_w = std::max(0.5, config.width / 2 - config.inset);
  const double half_h = std::max(0.5, config.height / 2 - config.inset);
  const double other_w = std::max(0.5, other_size.x / 2 - other_inset);
  const double other_h = std::max(0.5, other_size.y / 2 - other_inset);
  const double dx = std::fabs(centre.x - other_centre.x) - other_w;
  const double dy = std::fabs(centre.y - other_centre.y) - other_h;
  if (config.shape == 1) {
    const double r = std::min(half_w, half_h);
    // A negative gap means the centre already lies within the other box's span on that axis, so it
    // adds nothing to the circle's distance.
    const double px = std::max(0.0, dx), py = std::max(0.0, dy);
    return px * px + py * py <= r * r + EPS;
  }
  return dx <= half_w + EPS && dy <= half_h + EPS;
}

const CollisionActor* actor(const BattleContracts& c, int64_t id) {
  auto it = c.shapes.find(id);
  return it == c.shapes.end() ? nullptr : &it->second;
}

std::vector<Polygon> polygons(const BattleContracts& c, int64_t id, Point centre) {
  std::vector<Polygon> out;
  const CollisionActor* a = actor(c, id);
  if (!a) return out;
  for (const std::vector<double>& flat : a->polygons) {
    Polygon p;
    // A last number without a partner is dropped. With width 100 and height 50 the vertex (0.5,
    // 0.25) lands exactly on the centre.
    for (size_t k = 0; k + 1 < flat.size(); k += 2)
      p.push_back({centre.x + flat[k] * a->width - a->width / 2, centre.y + flat[k + 1] * a->width - a->height / 2});
    out.push_back(std::move(p));
  }
  return out;
}

bool separated(const Polygon& a, const Polygon& b, Point axis) {
  auto project = [&](const Polygon& p, double& low, double& high) {
    low = std::numeric_limits<double>::infinity();
    high = -low;
    for (const Point& v : p) {
      const double d = v.x * axis.x + v.y * axis.y;
      low = std::min(low, d);
      high = std::max(high, d);
    }
  };
  double a_low, a_high, b_low, b_high;
  project(a, a_low, a_high);
  project(b, b_low, b_high);
  return a_high < b_low - EPS || b_high < a_low - EPS;
}

bool convex_overlap(const Polygon& a, const Polygon& b) {
  for (const Polygon* p : {&a, &b}) {
    const size_t n = p->size();
    for (size_t i = 0; i < n; ++i) {
      const Point& from = (*p)[i];
      const Point& to = (*p)[(i + 1) % n];
      const double ex = to.x - from.x, ey = to.y - from.y;
      const double length = std::sqrt(ex * ex + ey * ey);
      // Two equal corners in a row span no edge, and the axis would need a division by zero.
      if (length == 0) continue;
      if (separated(a, b, {-ey / length, ex / length})) return false;
    }
  }
  // Finding no separating edge proves an overlap only for convex polygons, and fewer than three
  // corners enclose nothing.
  return a.size() >= 3 && b.size() >= 3;
}

bool overlap(const BattleContracts& c, int64_t id_a, Point centre_a, int64_t id_b, Point centre_b) {
  const std::vector<Polygon> first = polygons(c, id_a, centre_a);
  if (first.empty()) return false;
  const std::vector<Polygon> second = polygons(c, id_b, centre_b);
  for (const Polygon& p : first)
    for (const Polygon& q : second)
      if (convex_overlap(p, q)) return true;
  return false;
}

}  // namespace tovel::SourceCollision
