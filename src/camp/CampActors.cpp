/*
 * Moves the camp figures along one line, each figure being a pose record in set.poses. sync
 * matches the poses to the roster and has to run before a new member's pose can be used, so the
 * entry points that take the model call it when needed. advance then hands each free figure to
 * advance_wanderer, which switches it between walking and resting. Positions, turns and durations
 * are drawn from the set's own generator.
 */
#include "camp/CampActors.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "model/RuntimeState.hpp"

namespace tovel::CampActors {
namespace {

// Poses are keyed by the uid in decimal, 42 as "42". advance reads the key back with std::stoll,
// so no other kind of key may enter the record.
std::string key_of(int64_t uid) { return std::to_string(uid); }

bool is_warrior(const Value& member) { return as_int(get(member, "kind")) == 1; }

bool inside(const CampActorState& set, double x) {
  return x >= set.wander_range.first && x <= set.wander_range.second;
}

double draw(CampActorState& set, const double (&range)[2]) { return set.rng.randf_range(range[0], range[1]); }

Value new_pose(CampActorState& set, int64_t uid, bool teacher) {
  // Draw order: position, facing, turn, speed, walking time.
  const double x = spawn_position(set, uid);
  const double facing = set.rng.randi_range(0, 1) == 1 ? -1.0 : 1.0;
  const double turn = direction_duration(set);
  const double speed = set.rng.randf_range(82.0, 125.0);
  const double move_for = draw(set, MOVE_SECONDS);
  return {{"point", Value::array({x, FOOT_Y})},
          {"facing", facing},
          {"age", 0.0},
          {"direction_left", turn},
          {"teacher", teacher},
          {"state", "move"},
          {"speed", speed},
          {"move_for", move_for},
          {"sleep_for", 0.0}};
}

double pose_x(const Value& pose) { return as_real(get(get(pose, "point"), 0)); }

void set_x(Value& pose, double x) { pose["point"] = Value::array({x, FOOT_Y}); }

}  // namespace

void ensure_seeded(CampActorState& set) {
  if (set.seeded) return;
  std::random_device entropy;
  // Two draws fill the high and low halves of the seed. The cast comes before the shift, because
  // shifting a 32-bit value by 32 is undefined.
  set.rng.set_seed((static_cast<uint64_t>(entropy()) << 32) ^ entropy());
  set.seeded = true;
}

CampActorState make() {
  CampActorState set;
  ensure_seeded(set);
  return set;
}

double direction_duration(CampActorState& set) { return draw(set, DIRECTION_SECONDS); }

double clearance(const CampActorState& set, int64_t uid, double x) {
  // Starts at infinity, so a lone figure passes every spacing test. The figure's own pose is
  // skipped, or its distance to itself would be 0.
  double best = std::numeric_limits<double>::infinity();
  const std::string own = key_of(uid);
  for (const auto& [key, pose] : set.poses.items()) {
    if (key == own) continue;
    best = std::min(best, std::abs(pose_x(pose) - x));
  }
  return best;
}

// Takes the first of 18 random places with at least SPAWN_SPACING of room, else the roomiest one
// tried. With figures at 0, 40 and 80 in a range of 0 to 100 no place has more than 20, so the
// fallback decides.
double spawn_position(CampActorState& set, int64_t uid) {
  double best_x = set.wander_range.first, best_room = -1;
  for (int i = 0; i < 18; ++i) {
    const double x = set.rng.randf_range(set.wander_range.first, set.wander_range.second);
    const double room = clearance(set, uid, x);
    if (room >= SPAWN_SPACING) return x;
    if (room > best_room) {
      best_room = room;
      best_x = x;
    }
  }
  return best_x;
}

void sync(const RuntimeState& m, CampActorState& set) {
  ensure_seeded(set);
  Value kept = Value::object();
  for (const Value& member : m.members) {
    const std::string key = key_of(as_int(get(member, "uid")));
    if (const Value* p = find(set.poses, key)) kept[key] = *p;
  }
  // kept holds only keys found in poses, so equal sizes mean nobody left and the record stays as
  // it is, order included. Dropping comes before adding, so that departed figures take no room
  // from new ones.
  if (kept.size() != set.poses.size()) set.poses = std::move(kept);
  for (const Value& member : m.members) {
    const int64_t uid = as_int(get(member, "uid"));
    if (has(set.poses, key_of(uid))) continue;
    set.poses[key_of(uid)] = new_pose(set, uid, as_int(get(member, "kind")) == 2);
  }
}

void sync(RuntimeState& m) { sync(m, m.camp_actors); }

// The uid should be a member's, as sync adds poses for no others. The reference holds only until a
// pose is added or removed, since the pairs lie in one block that may move.
Value& pose(RuntimeState& m, int64_t uid) {
  if (!has(m.camp_actors.poses, key_of(uid))) sync(m);
  return m.camp_actors.poses[key_of(uid)];
}

Vec2 point(RuntimeState& m, int64_t uid) {
  if (!has(m.camp_actors.poses, key_of(uid))) sync(m);
  const Value* p = find(m.camp_actors.poses, key_of(uid));
  if (!p) return {CANVAS_ORIGIN, FOOT_Y};
  return {pose_x(*p), FOOT_Y};
}

void reset_warriors(RuntimeState& m) {
  for (const Value& member : m.members) {
    if (is_warrior(member)) m.camp_actors.poses.erase(key_of(as_int(get(member, "uid"))));
  }
}

void scatter_warriors(RuntimeState& m) {
  reset_warriors(m);
  sync(m);
}

void begin_battle_return(RuntimeState& m, double right_edge, const std::vector<int64_t>& warrior_ids) {
  CampActorState& set = m.camp_actors;
  sync(m);
  // With a right edge of 1000 the first warrior stands at 1046 and the second between 1076 and
  // 1095. Only warriors actually placed move x on, so those filtered out leave no gap.
  double x = right_edge + 46;
  for (auto& [key, p] : set.poses.items()) {
    const Value* member = nullptr;
    for (const Value& candidate : m.members) {
      if (key_of(as_int(get(candidate, "uid"))) == key) member = &candidate;
    }
    if (!member || !is_warrior(*member)) continue;
    const int64_t uid = as_int(get(*member, "uid"));
    if (!warrior_ids.empty() && std::find(warrior_ids.begin(), warrior_ids.end(), uid) == warrior_ids.end()) continue;
    set_x(p, x);
    p["state"] = "move";
    p["age"] = 0.0;
    p["facing"] = -1.0;
    p["direction_left"] = direction_duration(set);
    x += set.rng.randf_range(30.0, 49.0);
  }
}

void advance(RuntimeState& m, double delta, bool wander, const std::vector<int64_t>& held) {
  sync(m);
  if (!wander) return;
  CampActorState& set = m.camp_actors;
  for (auto& [key, p] : set.poses.items()) {
    const int64_t uid = std::stoll(key);
    // A held figure keeps its pose but does not age, so its walking or resting time is paused.
    if (std::find(held.begin(), held.end(), uid) != held.end()) continue;
    advance_wanderer(set, uid, p, delta);
  }
}

void advance_wanderer(CampActorState& set, int64_t uid, Value& p, double delta) {
  const double lo = set.wander_range.first, hi = set.wander_range.second;
  p["age"] = get_real(p, "age") + delta;
  double x = pose_x(p);
  const bool was_inside = inside(set, x);
  const std::string state = get_text(p, "state", "move");
  if (state != "move") {
    // Any state but "move" is a rest, and age counts the time spent in the current state. A figure
    // outside the range gets up at once, so it can walk back in.
    if (was_inside && get_real(p, "age") < get_real(p, "sleep_for")) return;
    p["state"] = "move";
    p["age"] = 0.0;
    p["move_for"] = draw(set, MOVE_SECONDS);
    p["direction_left"] = direction_duration(set);
  }
  // The turn timer runs only inside the range; otherwise a figure walking in from far off could
  // use it up before arriving.
  if (was_inside) p["direction_left"] = get_real(p, "direction_left") - delta;
  double facing = get_real(p, "facing", 1.0);
  const double before = facing;
  // The ends take precedence over the timer, so a figure at or beyond an end always faces inward.
  if (x <= lo) {
    facing = 1.0;
  } else if (x >= hi) {
    facing = -1.0;
  } else if (get_real(p, "direction_left") <= 0) {
    facing = -facing;
  }
  if (facing != before) p["direction_left"] = direction_duration(set);
  p["facing"] = facing;
  x += facing * get_real(p, "speed", 100.0) * delta;
  // Never past the end it walks toward.
  x = facing > 0 ? std::min(x, hi) : std::max(x, lo);
  // Only the end ahead limits x. A figure at hi - 20 that would step 50 to the right stops at hi,
  // while one returning from beyond hi walks in without being pulled to the edge.
  set_x(p, x);
  if (!was_inside || x - lo <= SPAWN_SPACING || hi - x <= SPAWN_SPACING) return;
  if (get_real(p, "age") < get_real(p, "move_for")) return;
  const double count = static_cast<double>(set.poses.size());
  // The spacing asked for shrinks as the camp fills, so figures can still lie down in a crowd. In
  // a range 600 wide, 10 figures give 40, capped to 34, and 28 figures give 16.
  const double wanted = std::min(SLEEP_SPACING, (hi - lo) / (count + 2) * 0.8);
  // Without enough room the figure walks on and tries again at the next step, as its age stays
  // past move_for.
  if (clearance(set, uid, x) < wanted) return;
  p["state"] = get_bool(p, "teacher") ? "rest" : "sleep";
  p["age"] = 0.0;
  p["sleep_for"] = draw(set, SLEEP_SECONDS);
}

}  // namespace tovel::CampActors
