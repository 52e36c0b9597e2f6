#pragma once
// The shape tests of the heroes' strikes: an actor's box (or circle)
// against an enemy's box, and the polygon shapes of the collision contract
// (data/source_collision_contract.json) against each other.
#include <cstdint>
#include <vector>

#include "dungeon/BattleVisuals.hpp"

namespace tovel::SourceCollision {

using Point = BattleVisuals::Point;
using Polygon = std::vector<Point>;

// The size and inset an actor is tested with; shape 1 is a circle.
struct Box {
  double width = 0, height = 0, inset = 0;
  int64_t shape = 0;
};
Box box_of(const VisualActor& actor);

bool against_rect(const Box& config, Point centre, Point other_centre, Point other_size, double other_inset = 0);
// The collision contract's entry of `id`, or nullptr.
const CollisionActor* actor(const BattleContracts& c, int64_t id);
// The actor's polygons placed at `centre`; none for an actor the contract
// lacks. Both coordinates scale by the width.
std::vector<Polygon> polygons(const BattleContracts& c, int64_t id, Point centre);
bool separated(const Polygon& a, const Polygon& b, Point axis);
bool convex_overlap(const Polygon& a, const Polygon& b);
bool overlap(const BattleContracts& c, int64_t id_a, Point centre_a, int64_t id_b, Point centre_b);

}  // namespace tovel::SourceCollision
