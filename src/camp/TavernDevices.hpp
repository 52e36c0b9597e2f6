#pragma once
// Tavern lamps: up to three lamps on the ceiling, slid left and right,
// switched and (once the crystal analyser is in) coloured. All state lives in
// the legacy data table of the save, so lamps travel with every old save.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Geometry.hpp"

namespace tovel {
class RuntimeState;
namespace DataCheck {
class Registry;
}
}

namespace tovel::TavernDevices {

inline constexpr int64_t MAX_LAMPS = 3;
inline constexpr int64_t LAMP_SLOTS = MAX_LAMPS;
inline constexpr int64_t COLOURS = 8;
inline constexpr double LAMP_WIDTH = 36.0;  // also the least distance between two lamp centres
inline constexpr double LAMP_HEIGHT = 57.0;
inline constexpr double WALL_LEFT = 18.0;
inline constexpr double WALL_RIGHT = 732.0;
inline constexpr double CEILING_Y = 64.0;
inline constexpr const char* LIGHTS = "3_灯光配置表_Table";
inline constexpr const char* COORDINATES = "1_坐标配置表_Table";

struct Lamp {
  int64_t slot = 0;
  bool installed = false;
  bool on = false;
  int64_t color_id = 0;
  friend bool operator==(const Lamp&, const Lamp&) = default;
};

// Colour channels in 0..255 and default lamp centres on the wall.
void add_data_needs(DataCheck::Registry& r);

int64_t count(const RuntimeState& m);
bool regulator(const RuntimeState& m);
bool unlocked(const RuntimeState& m, int64_t color_id);
// An empty record for a slot outside 0..2.
Lamp lamp(const RuntimeState& m, int64_t slot);
// The colour of the id clamped to 1..8.
Color color(const RuntimeState& m, int64_t color_id);
// Shown centres of the installed lamps, left to right: each stored x is only
// a wish, held at least a lamp apart and leaving room for the lamps after it.
std::vector<double> positions(const RuntimeState& m);
double x(const RuntimeState& m, int64_t slot);
// `desired` held between the neighbours of an installed slot.
double clamp_x(const RuntimeState& m, int64_t slot, double desired);
// Stores a new centre and commits "lamp_move"; a bad slot or a non-finite
// x refuses without a message.
bool move(RuntimeState& m, int64_t slot, double desired);
// Three digits in slot order: the colour of a lit lamp, else 0.
std::string combination(const RuntimeState& m);
// Whether the lit lamps meet a requirement of three colour ids: a first id
// of 0 needs nothing; otherwise the colours of the installed, lit slots (0
// for the others), sorted, must equal the ids sorted.
bool matches(const RuntimeState& m, const std::vector<int64_t>& ids);
// Lamp slot from 0, colour number from 1; lights the lamp, commits "lamp_color".
bool set_color(RuntimeState& m, int64_t slot, int64_t color_id);
// Switches a lamp (keeping its colour), commits "lamp_toggle".
bool toggle(RuntimeState& m, int64_t slot);

}  // namespace tovel::TavernDevices
