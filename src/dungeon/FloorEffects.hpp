#pragma once
// What the floor does to the heroes over time and on contact: erosion and
// hypnosis every few seconds, burning, gear regeneration, and the hazards'
// hits (dodge, burn, freeze or damage). Both steps run inside the fixed
// battle step.
#include <cstdint>

#include "base/Value.hpp"

namespace tovel {
class RuntimeState;
}

namespace tovel::Dungeon {

inline constexpr double EROSION_INTERVAL = 10.0;
inline constexpr double HYPNOSIS_INTERVAL = 20.0;
inline constexpr double BURN_INTERVAL = 3.0;
inline constexpr double REGEN_INTERVAL = 30.0;
inline constexpr double BURN_SECONDS = 15.0;
inline constexpr double FREEZE_SECONDS = 15.0;

// Erosion, hypnosis, burn and regeneration ticks of one step.
bool periodic_step(RuntimeState& m);
// The hazards' step, then each contact in order.
bool hazards_step(RuntimeState& m);
// One hazard hit before the hero's reductions (one draw).
double hazard_base(RuntimeState& m, int64_t affix);
void hazard_contact(RuntimeState& m, Value& unit, int64_t affix);

}  // namespace tovel::Dungeon
