#pragma once
// Small effects over members outside battle: the level-up burst and the
// sleep puffs of the training floor. They live in the model's `auxiliary`
// record and age with the model's clock, so an effect born inside a
// committed training step survives a reload and plays on.
#include <cstdint>

#include "base/Value.hpp"
#include "dungeon/BattleVisuals.hpp"
#include "platform/Geometry.hpp"

namespace tovel {
class RuntimeState;
}

namespace tovel::AuxiliaryEffects {

inline constexpr int64_t BURST = BattleVisuals::LEVEL_UP;
inline constexpr int64_t PUFF = BattleVisuals::SLEEP_PUFF;

// Adds an effect of `actor` at a world point (foot y), already `age` old.
void spawn(RuntimeState& m, int64_t actor, int64_t owner, Vec2 point, double dx = 0, double dy = 0, double age = 0);
// The level-up burst over a member who just levelled; none during a run.
void level(RuntimeState& m, const Value& member);
// Ages the effects and drops the ones whose lifetime is over.
void advance(RuntimeState& m, double delta);
// Sleep puffs: one per whole second a student sleeps, after the step.
void sleeping(RuntimeState& m, double step);

// What to draw for an effect `extra` seconds after the effect clock.
BattleVisuals::Picture picture(const RuntimeState& m, const Value& object, double extra = 0);
// The effect's point on the canvas under a camera at world x `camera`.
Vec2 canvas_point(const RuntimeState& m, const Value& object, double camera, double extra = 0);

// Whether a saved `auxiliary` record is acceptable. The rise of each effect
// must lie in its actor's range of the battle visual contract.
bool valid(const Value& state, const Value& visual_contract);

// A member's camp point in the camp canvas's x; a warrior's point on the
// training floor at the session clock.
Vec2 camp_point(RuntimeState& m, int64_t uid);
Vec2 student_point(RuntimeState& m, int64_t uid);

}  // namespace tovel::AuxiliaryEffects
