#pragma once
// The battle's fixed 0.02 s step: each frame's time is cut into whole steps,
// and each step advances the whole run record in one fixed order, drawing
// only from the model's generator, so the same generator state and frame
// times replay the same fight. Also the per-frame look-ups the battle
// screens use to place and animate a hero between two steps.
#include <string>

#include "base/Value.hpp"

namespace tovel {
class RuntimeState;
}

namespace tovel::BattleStep {

inline constexpr double STEP = 0.02;
inline constexpr double FINISH_DELAY = 2.0;
inline constexpr double LANDING_SECONDS = 0.2;
inline constexpr double JUMP_Y = 583.0;

struct Point {
  double x = 0.0;
  double y = 0.0;
};

// Runs the whole steps the frame time holds; nothing for a non-finite,
// zero or negative time or without a running run.
void tick(RuntimeState& m, double frame_time);
// One step; false only when its commit fails. Without the protocol (a
// benchmark of the rules alone) it takes no snapshot and commits nothing.
bool step(RuntimeState& m, bool protocol = true);

double pose_rate(const RuntimeState& m, const Value& unit);
double visual_age(const RuntimeState& m, const Value& unit);
std::string frame_key(const RuntimeState& m, const Value& unit);
std::string monster_frame(const RuntimeState& m, const Value& enemy, double extra = 0.0);
double landing_y(const Value& unit, double extra = 0.0);
bool vertical_step(Value& unit);
Point visual_point(RuntimeState& m, const Value& unit);
int visual_facing(const RuntimeState& m, const Value& unit);
void cancel_action(Value& unit);
void finish_attack(RuntimeState& m, Value& unit, const Value& member);

}  // namespace tovel::BattleStep
