#pragma once
// The heart of the party during a dungeon run: the player's cheering taps
// (encouragement and likes), the heroes' courage and collapse rolls, the
// panic stand and the flight off the field, and the trait and aura nudges
// at entry, on the move, every mood tick and at the end of the run. All
// state lives in the run record (`mood`, `likes`, unit fields) and the
// member cells; the draws come from the model's generator in a fixed order.
#include <cstdint>

#include "base/Value.hpp"

namespace tovel {
class RuntimeState;
}

namespace tovel::BattleMood {

inline constexpr double FLEE_WAIT = 2.0;
inline constexpr double FOCUS_TIME = 1.5;
inline constexpr double FOCUS_DELAY = 0.03;
inline constexpr double FLEE_SPEED = 1.5;
inline constexpr double ENCOURAGEMENT_CAP = 220.0;
inline constexpr double ENCOURAGEMENT_PER_TAP = 15.0;

// Creates `mood` and the mood fields of every unit lacking `mood_due` (two
// draws per such unit). Nothing unless a run is running.
void initialize(RuntimeState& m);
// The player's tap in battle at canvas point (x, y); a point off the
// battlefield (or not finite) cheers without a heart. False with the
// reason as the last error when refused.
bool encourage(RuntimeState& m, double x = -1.0, double y = -1.0);
double encouragement(const RuntimeState& m);
int64_t like_count(const RuntimeState& m);
double aura(const RuntimeState& m, int64_t id);
// Member cell 7 moved by `amount`, kept within 0 .. constant 23.
void courage(RuntimeState& m, Value& member, double amount);
// Entry effects at run start (draws).
void entered(RuntimeState& m);
double threshold(const RuntimeState& m, const Value& unit);
// The panic: the hero stands shaking with the camera on it.
void collapse(RuntimeState& m, Value& unit);
// A hero was sent walking.
void moved(RuntimeState& m, Value& unit, const Value& member);
// A non-direct hit shrinks the collapse range by trait 40.
void got_hit(RuntimeState& m, Value& unit, const Value& member);
// The hero in panic focus, or nullptr.
const Value* focus_unit(const RuntimeState& m);
// Height in pixels of the panic hop drawn above a hero in "flee_wait".
double jump_height(const Value& unit, double extra = 0.0);
// One fixed step; true when something the screens show changed.
bool step(RuntimeState& m, double delta);
// Courage changes at the end of the run.
void result(RuntimeState& m, bool won);
void clear(RuntimeState& m);

}  // namespace tovel::BattleMood
