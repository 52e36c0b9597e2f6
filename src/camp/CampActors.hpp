#pragma once
// The camp figures: one pose per member walking the foot line, turning now
// and then and resting (warriors sleep, teachers stand). Presentation only,
// never saved. The model holds the camp's set (`camp_actors`); the battle
// result makes a set of its own for the heroes strolling on the field.
#include <cstdint>
#include <vector>

#include "base/Value.hpp"
#include "platform/Geometry.hpp"

namespace tovel {
class RuntimeState;
struct CampActorState;
}  // namespace tovel

namespace tovel::CampActors {

inline constexpr double CANVAS_ORIGIN = 270.0;
inline constexpr double FOOT_Y = 634.0;
inline constexpr double SPAWN_SPACING = 26.0;
inline constexpr double SLEEP_SPACING = 34.0;
inline constexpr double MOVE_SECONDS[2] = {12.0, 28.0};
inline constexpr double DIRECTION_SECONDS[2] = {5.0, 11.0};
inline constexpr double SLEEP_SECONDS[2] = {3.0, 7.0};

// A set of its own with a randomly seeded generator.
CampActorState make();
// Seeds the set's generator at random the first time.
void ensure_seeded(CampActorState& set);

// Poses for members without one (in roster order), none for members gone.
void sync(const RuntimeState& m, CampActorState& set);
void sync(RuntimeState& m);
Value& pose(RuntimeState& m, int64_t uid);
Vec2 point(RuntimeState& m, int64_t uid);
// Warriors get fresh poses at the next sync (back from a battle).
void reset_warriors(RuntimeState& m);
// Reset, then sync at once (the title opens the camp).
void scatter_warriors(RuntimeState& m);
// Warriors (all, or those listed) in a row from right_edge + 46, walking left.
void begin_battle_return(RuntimeState& m, double right_edge, const std::vector<int64_t>& warrior_ids = {});
// Syncs, then moves every figure not in held (when wander).
void advance(RuntimeState& m, double delta, bool wander = true, const std::vector<int64_t>& held = {});
// One figure's walk.
void advance_wanderer(CampActorState& set, int64_t uid, Value& pose, double delta);
// Distance from x to the nearest other figure (infinite when alone).
double clearance(const CampActorState& set, int64_t uid, double x);
double spawn_position(CampActorState& set, int64_t uid);
double direction_duration(CampActorState& set);

}  // namespace tovel::CampActors
