#pragma once
// How battle visual objects look: the parsed visual, birth and collision
// contracts (data/battle_visual_contract.json, battle_birth_contract.json,
// source_collision_contract.json), where an object is at its age, what it
// shows and how long an actor lives. Nothing here holds battle state: the
// save check, the camp's effects and the duel view share these functions
// and the one parsed copy the loaded data keeps.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/Value.hpp"
#include "model/DataCheck.hpp"

namespace tovel {

class DataTables;

struct VisualClip {
  int64_t sequence = 0;
  std::vector<std::string> frames;
  double fps = 10.0;
  bool loop = false;
};

// One actor entry, read once: every key the look and the step read.
struct VisualActor {
  int64_t id = 0;
  Value entry = Value::object();  // as the contract writes it
  std::string image;
  double width = 0, height = 0;
  bool flip_x = false, flip_y = false;
  int64_t blend_mode = 0;
  std::vector<VisualClip> clips;

  bool auxiliary = false;
  double rise_min = 0, rise_max = 0, dx = 0, aux_duration = 1, ttl = 0;
  bool target_size = false;
  double target_width = 0, target_height = 0;
  bool aux_fade = false;
  double aux_fade_duration = 1;
  int64_t fade_easing = 0;

  bool float_fade = false;
  double float_duration = 1, float_rise = 0, float_fade_delay = 0, float_fade_duration = 1;

  bool frame_end = false;
  double frame_end_seconds = 0;

  double vx = 0, vy = 0, ay = 0;  // the motion list, folded

  bool projectile_contact = false;
  std::string collision, gate;
  bool destroy_on_hit = false, destroy_on_miss = false;

  bool projectile_fade = false;
  double fade_at = 0, fade_length = 1;

  bool floor_explosion = false;
  int64_t explosion_actor = 0;
  double explosion_x = 0, explosion_y = 0;
  bool marker_on_floor = false;

  bool child_effect = false;
  int64_t child_actor = 0;
  double child_at = 0, child_x = 0, child_y = 0;

  int64_t shake_on_spawn = 0;  // 0: none
  double collision_inset = 0;
  int64_t collision_shape = 0;

  double lifetime = 0.06;  // effect_lifetime
};

struct BirthRoute {
  int64_t actor = 0;
  std::string x_basis, y_basis;
  double x_offset = 0, y_offset = 0;
  bool random_x = false;
  int64_t random_low = 0, random_high = 0;
  double random_sign = 1;
};

// A shape of the collision contract: polygons as flat x, y lists.
struct CollisionActor {
  double width = 0, height = 0, collision_inset = 0;
  int64_t collision_shape = 0;
  std::vector<std::vector<double>> polygons;
};

struct BattleContracts {
  Value visual = Value::object();
  Value birth = Value::object();
  Value collision = Value::object();
  std::unordered_map<int64_t, VisualActor> actors;
  std::vector<int64_t> direct_impact_skills;
  double boss_collision_inset = 0;
  double floor_x = 0, floor_width = 0, floor_top = 0;
  int64_t span_constant = 0, amount_constant = 0;
  double motion_duration = 0.15;
  // Skill -> {left, right}; a side the contract leaves out has actor 0.
  std::unordered_map<int64_t, std::pair<BirthRoute, BirthRoute>> routes;
  std::unordered_map<int64_t, CollisionActor> shapes;

  const VisualActor* find(int64_t id) const;
  bool direct_impact(int64_t skill) const;

  static BattleContracts parse(const Value& visual, const Value& birth, const Value& collision);
};

namespace BattleVisuals {

inline constexpr const char* FILE = "battle_visual_contract.json";
inline constexpr const char* BIRTH_FILE = "battle_birth_contract.json";
inline constexpr const char* COLLISION_FILE = "source_collision_contract.json";

// The actor ids the rules spawn by number.
inline constexpr int64_t HIT_MARKER = 9;
inline constexpr int64_t DEBRIS = 12;
inline constexpr int64_t DUST = 15;
inline constexpr int64_t LEVEL_UP = 80;
inline constexpr int64_t SLEEP_PUFF = 82;
inline constexpr int64_t REVIVE_SPARKLE = 103;
inline constexpr int64_t REVIVE_LIGHT = 104;
inline constexpr int64_t PET = 184;
inline constexpr int64_t WHALE_HINT = 187;
inline constexpr int64_t HEART = 199;
inline constexpr int64_t FADING_SHOT = 205;
inline constexpr int64_t HERO_SHAPE = 18;

// The contracts of this data, parsed on first use and kept with it.
const BattleContracts& contracts(const DataTables& data);

// The entry of actor `id` in a parsed visual contract (its "actors" object,
// keyed by the id as decimal text), or an empty record when there is none.
const Value& actor(const Value& contract, int64_t id);
const Value& actor(const DataTables& data, int64_t id);

struct Point {
  double x = 0, y = 0;
};
struct Motion {
  double vx = 0, vy = 0, ay = 0;
};
struct Tint {
  double r = 1, g = 1, b = 1, a = 1;
};

// What to draw; `image` points into the contract or the object, so it lives
// as long as both.
struct Picture {
  std::string_view image;
  Point point;
  double width = 0, height = 0;
  Tint tint;
  std::string_view primitive;  // "" draws the image, "rect" a filled square
  double rotation = 0;         // radians
  int facing = 1;
  int flip_y = 1;
  int64_t blend_mode = 0;
};

Motion kinematics(const Value& entry);
double effect_lifetime(const BattleContracts& c, int64_t actor_id);
Point position_at(const BattleContracts& c, const Value& object, double extra = 0);
Picture picture(const BattleContracts& c, const Value& object, double extra = 0);
// The route of `skill` for a cast facing left (< 0) or right; nullptr when
// the contract has none (nothing is shown).
const BirthRoute* birth_spec(const BattleContracts& c, int64_t skill, int facing);

// The data check of the three contracts (registered by the world).
void add_data_needs(DataCheck::Registry& registry);
DataCheck::Faults check(const DataTables& data);

}  // namespace BattleVisuals
}  // namespace tovel
