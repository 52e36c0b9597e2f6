#pragma once
// The floor hazards of a battle: the traps (spikes, rolling stone, blades,
// falling rocks) with their schedules, and the illusions that walk, charge
// and shoot. Records live in the run's `hazards` with one schedule per
// hazard affix in `hazard_schedule`. The parts the post-battle replay also
// runs (schedules, traps, shots) take a host; the rest needs the model's
// heroes. What a contact does to a hero is in FloorEffects.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/Value.hpp"
#include "dungeon/BattleHost.hpp"
#include "dungeon/SourceContract.hpp"

namespace tovel {

class RuntimeState;

namespace DungeonHazards {

using Dungeon::BattleHost;

inline constexpr double EPS = 0.000001;

struct TrapActor {
  int64_t affix = 0;
  int64_t actor = 0;
};
// Trap affix -> the actor it places.
inline constexpr TrapActor TRAPS[] = {{24, 107}, {25, 106}, {26, 108}, {27, 109}};
// Every affix with a schedule, in the order schedules are added.
inline constexpr int64_t HAZARD_AFFIXES[] = {19, 20, 21, 22, 24, 25, 26, 27, 29, 30, 31};
inline constexpr int64_t SPIKE = 107, STONE = 106, BLADE = 108, ROCK = 109, SHAMAN_SHOT = 140, BOOMERANG = 127;

bool is_trap(int64_t affix);
bool is_illusion(int64_t affix);

struct Contact {
  int64_t id = 0;  // affix
  int64_t uid = 0;
};
struct StepResult {
  bool dirty = false;
  std::vector<Contact> hits;  // in the order they happened
};

struct Point {
  double x = 0, y = 0;
};
using Polygon = std::vector<Point>;

// What the stage draws for a hazard; `image` points into the contract.
struct Picture {
  std::string_view image;
  Point point;
  double width = 0, height = 0;
  int facing = 1;
  double rotation = 0;  // radians
  bool tinted = false;  // illusions: white with `alpha`
  double alpha = 1;
};

const SourceContract& contract(const BattleHost& host);

// Brings hazards and schedules in line with the run's affixes; true when
// hazards were removed.
bool refresh(RuntimeState& m);
StepResult step(RuntimeState& m, double delta);
// The start rolls, blade batches and rock windows of one schedule.
bool generators(BattleHost& host, int64_t affix, Value& schedule, double delta);
// One step of a trap or shot; true means remove it.
bool advance_independent(BattleHost& host, Value& hazard, double delta);
// The run won: every illusion bursts and goes.
void victory(RuntimeState& m);
double party_trait(const RuntimeState& m, int64_t id);
bool enabled(const Value& run, int64_t id);
bool enabled(const RuntimeState& m, int64_t id);
bool truce(const Value& run);
bool truce(const RuntimeState& m);
bool behind_ground(const SourceContract& c, const Value& hazard);

// A new hazard record appended to the run's list; nullptr when the
// contract lacks the actor (nothing is placed).
Value* record(BattleHost& host, int64_t id, int64_t actor, double x, double y, const std::string& kind);

// ---- illusions and shots ----
void spawn_npc(RuntimeState& m, int64_t affix);
void update_npc(RuntimeState& m, Value& hazard, double delta);
void spawn_projectile(BattleHost& host, const Value& illusion);
Point position_at(const SourceContract& c, const Value& hazard, double extra = 0);
bool overlaps(const SourceContract& c, const Value& hazard, const Value& unit);
std::vector<Polygon> polygons(const SourceActor& actor, Point at);
Picture picture(const SourceContract& c, const Value& hazard, double extra = 0);
void retire(BattleHost& host, const Value& hazard);

// Whether two polygons (concave allowed) share any point.
bool polygons_meet(const Polygon& a, const Polygon& b);

}  // namespace DungeonHazards

// How an illusion animates, from its actor's `npc_motion`.
namespace NPCMotion {
const SourceClip* clip(const SourceActor& config, const std::string& kind);
double fire_at(const SourceActor& config);
double reverse_at(const SourceActor& config);
double end_at(const SourceActor& config);
std::string_view frame(const SourceActor& config, const Value& hazard, double extra = 0);
double tint(const SourceActor& config, const Value& hazard, double extra = 0);
int facing(const SourceActor& config, const Value& hazard);
}  // namespace NPCMotion

}  // namespace tovel
