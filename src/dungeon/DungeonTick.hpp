#pragma once
// The run's clock as the model tick drives it. Still missing (the battle
// step lands separately): tick only counts fixed 0.02 s steps into the
// run's `elapsed` meanwhile.
namespace tovel {
class RuntimeState;
}

namespace tovel::Dungeon {

inline constexpr double STEP = 0.02;

// Nothing unless a run is active and delta > 0.
void tick(RuntimeState& m, double delta);

}  // namespace tovel::Dungeon
