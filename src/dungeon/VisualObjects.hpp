#pragma once
// The battle's visual objects (skill bursts, projectiles, the pet, the
// whale, debris, markers, hearts, sparkles): small records in the run's
// `visuals` store, spawned by the battle rules and advanced by its fixed
// step. Every function works on a host: the live model, or the post-battle
// replay that offers the same members.
#include <cstdint>
#include <string>
#include <string_view>

#include "base/Rng.hpp"
#include "base/Value.hpp"
#include "dungeon/BattleHost.hpp"
#include "dungeon/BattleVisuals.hpp"

namespace tovel {

class RuntimeState;
class DataTables;

using Dungeon::BattleHost;
using Dungeon::ModelHost;

namespace VisualObjects {

using Point = BattleVisuals::Point;

// Called at the start of every fixed step, before any record of the run is
// held: makes the visual store and spares the run record room for the keys
// a step may add (the shake, the fight records). A record grown past its
// room copies every record inside it, so without this a unit or enemy a
// caller holds would not survive the first shake.
void prepare(BattleHost& host);

const BattleContracts& contracts(const BattleHost& host);

void initialize(BattleHost& host);
// A generator for presentation randomness: the model generator's seed mixed
// with the owner, the store's next serial and a salt; never the model's own.
Rng presentation_rng(BattleHost& host, int64_t owner, int64_t salt = 0);
// Adds an object and returns it; the reference lives until the next spawn
// or removal.
Value& spawn(BattleHost& host, int64_t id, double x, double y, int64_t owner = 0, int64_t target = 0, int facing = 1,
             std::string_view kind = "burst");
Value& hint(BattleHost& host, int64_t id, const Value& unit, double dx = 0, double dy = 0);
// The tap's canvas point -> the heart (screen space).
Value& heart(BattleHost& host, Point tap);
Point heart_origin(Point tap, Rng& generator);
Value& revival_dot(BattleHost& host, const Value& unit);
Value& fragment(BattleHost& host, int64_t id, double x, double y, double degrees, Rng& generator);
// The spawn point of a birth route; a "random_x" route draws from the
// model's generator (part of the game's sequence).
Point birth_position(BattleHost& host, const Value& unit, const BirthRoute& route, double aim);

struct FloorImpact {
  bool found = false;
  Point point;
  double at = 0;
  double age = 0;  // how long ago it landed
};
FloorImpact floor_impact(const BattleContracts& c, const Value& object);

// The camera offset the stage draws the run with (manual, else following).
double camera_offset(const BattleHost& host);
Point canvas_point(BattleHost& host, const Value& object, double extra = 0);
void clear(BattleHost& host);

// For callers that hold the model.
inline Value& spawn(RuntimeState& m, int64_t id, double x, double y, int64_t owner = 0, int64_t target = 0,
                    int facing = 1, std::string_view kind = "burst") {
  ModelHost host(m);
  return spawn(host, id, x, y, owner, target, facing, kind);
}
inline Value& hint(RuntimeState& m, int64_t id, const Value& unit, double dx = 0, double dy = 0) {
  ModelHost host(m);
  return hint(host, id, unit, dx, dy);
}
inline Value& revival_dot(RuntimeState& m, const Value& unit) {
  ModelHost host(m);
  return revival_dot(host, unit);
}

}  // namespace VisualObjects
}  // namespace tovel
