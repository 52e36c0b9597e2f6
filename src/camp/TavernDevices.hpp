#pragma once
// Tavern lamps as the model's light forward uses them. Still missing (the
// lamp module lands separately): set_color reports combination 0 (no
// colour combinations are worked out).
#include <cstdint>
#include <vector>

namespace tovel {
class RuntimeState;
}

namespace tovel::TavernDevices {

inline constexpr int64_t LAMP_SLOTS = 3;
inline constexpr int64_t COLOURS = 8;

// Whether the lit lamps meet a requirement of three colour ids: a first id
// of 0 needs nothing; otherwise the colours of the installed, lit slots (0
// for the others), sorted, must equal the ids sorted.
bool matches(const RuntimeState& m, const std::vector<int64_t>& ids);
// Lamp slot from 0, colour number from 1; commits "lamp_color".
bool set_color(RuntimeState& m, int64_t slot, int64_t colour);

}  // namespace tovel::TavernDevices
