/*
 * Keeps the run's `visuals` store, adds objects to it and works out where they are drawn. The
 * makers of hints, hearts, dots and fragments pick a position and go through spawn, which appends
 * a record under the next serial, queues its sound and may start a shake; some then add their own
 * fields to the returned reference. Random looks use a generator derived from the seed, while
 * birth_position draws from the host's own and so advances the game's sequence. Objects measure
 * height upward and units downward, so positions are flipped on the way in and again in
 * canvas_point.
 */
#include "dungeon/VisualObjects.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "dungeon/BattleUnits.hpp"
#include "dungeon/Dungeon.hpp"
#include "dungeon/EnemyEntry.hpp"
#include "dungeon/StrikePresentation.hpp"
#include "model/RuntimeState.hpp"

namespace tovel {

namespace VisualObjects {

namespace {

constexpr double DEG = std::numbers::pi / 180.0;

double real_of(const Value& v, std::string_view key, double def = 0.0) {
  const Value* x = find(v, key);
  return x && is_number(*x) ? as_real(*x) : def;
}

Value& store_of(BattleHost& host) {
  initialize(host);
  return slot(host.dungeon(), "visuals");
}


}  // namespace

const BattleContracts& contracts(const BattleHost& host) { return BattleVisuals::contracts(host.data()); }

void prepare(BattleHost& host) {
  Value& run = host.dungeon();
  if (!run.is_object()) return;
  auto& fields = run.get_ref<Value::object_t&>();
  // Growth happens while fewer than 16 slots are free: with 20 fields and a capacity of 30, 30 <
  // 36, so room for 52 is reserved.
  if (fields.capacity() < fields.size() + 16) fields.reserve(fields.size() + 32);
  initialize(host);
}

void initialize(BattleHost& host) {
  Value& run = host.dungeon();
  if (!run.is_object()) return;
  Value* store = find(run, "visuals");
  if (!store || !store->is_object()) {
    // A new store starts with no whale contacts; the overlap snapshot below is taken just for an
    // existing store that lacks the key.
    slot(run, "visuals") = {{"next_id", 1}, {"objects", Value::array()}, {"whale_contact", Value::object()}};
    return;
  }
  if (!has(*store, "whale_contact")) {
    // Units already inside a whale when the store is taken up get no hint.
    Value contact = StrikePresentation::whale_overlaps(host);
    run["visuals"]["whale_contact"] = std::move(contact);
  }
}

// Asking does not advance the serial, so two calls with the same owner and salt and no spawn
// between them give the same sequence. Distinct salts keep separate uses apart.
Rng presentation_rng(BattleHost& host, int64_t owner, int64_t salt) {
  initialize(host);
  const uint64_t next = static_cast<uint64_t>(get_int(get_object(host.dungeon(), "visuals"), "next_id", 1));
  const uint64_t seed = host.rng().seed() ^ (static_cast<uint64_t>(owner) * 131u) ^ (next * 982451653u) ^
                        static_cast<uint64_t>(salt);
  return Rng(seed);
}

Value& spawn(BattleHost& host, int64_t id, double x, double y, int64_t owner, int64_t target, int facing,
             std::string_view kind) {
  Value& store = store_of(host);
  const int64_t serial = get_int(store, "next_id", 1);
  // Built key by key: the brace form copies every pair through a temporary
  // list first, and objects spawn every few steps.
  Value object = Value::object();
  auto& fields = object.get_ref<Value::object_t&>();
  // The 14 fields below plus the four that fragment adds (vx, vy, initial_size, spin) make 18. The
  // append does not look for an existing key, so each name must be added once.
  fields.reserve(18);  // with room for what a fragment adds
  auto add = [&fields](const char* key, Value value) { fields.emplace_back(key, std::move(value)); };
  add("id", serial);
  add("actor", id);
  add("owner", owner);
  add("target", target);
  add("facing", facing < 0 ? -1 : 1);
  add("kind", std::string(kind));
  add("x", record_number(x));
  add("y", record_number(y));
  add("origin_x", record_number(x));
  add("origin_y", record_number(y));
  add("age", 0.0);
  add("hit", false);
  add("phase", "appear");
  add("clock", 0.0);
  // Advanced before the draws below, so they are seeded with the serial after this object's own.
  slot(store, "next_id") = serial + 1;
  Value& objects = slot(store, "objects");
  if (!objects.is_array()) objects = Value::array();
  objects.push_back(std::move(object));
  // An index stays valid where a reference would not, should the run record or the array be moved
  // by the calls below.
  const size_t index = objects.size() - 1;

  const BattleContracts& c = contracts(host);
  const VisualActor* e = c.find(id);
  const bool auxiliary = e && e->auxiliary;
  if (auxiliary) {
    const int64_t low = to_int(e->rise_min), high = to_int(e->rise_max);
    int64_t rise = low;
    // Equal bounds take no draw; the rise is then simply the lower one.
    if (e->rise_min != e->rise_max) {
      Rng g = presentation_rng(host, owner, 9200 + id);
      rise = g.randi_range(low, high);
    }
    objects[index]["rise"] = rise;
  }
  if (id == BattleVisuals::REVIVE_SPARKLE) {
    Rng g = presentation_rng(host, owner, BattleVisuals::REVIVE_SPARKLE);
    // Sizes come in fine steps: a draw of 73 gives 7.3 here, and 40 below gives a final size of 2.
    // The final size is at most 5 and the initial at least 5, so a sparkle never ends larger than
    // it began.
    const double initial = static_cast<double>(g.randi_range(50, 100)) / 10;
    const int64_t speed = g.randi_range(200, 300);
    const double final_size = 5.0 * static_cast<double>(g.randi_range(0, 100)) / 100;
    Value& o = objects[index];
    slot(o, "initial_size") = record_number(initial);
    slot(o, "rise_speed") = speed;
    slot(o, "final_size") = record_number(final_size);
  } else if (id == BattleVisuals::HIT_MARKER) {
    // An auxiliary actor is silent unless it is the level-up or the heart. An id without a
    // contract entry counts as not auxiliary and does queue a spawn sound.
    host.queue_presentation(battle_units::Fields().add("kind", "impact_sound").add("x", record_number(x)).record);
  } else if (!auxiliary || id == BattleVisuals::LEVEL_UP || id == BattleVisuals::HEART) {
    host.queue_presentation(battle_units::Fields()
                                .add("kind", "actor_spawn_sound")
                                .add("actor", id)
                                .add("x", record_number(x))
                                .add("owner", owner)
                                .record);
  }
  if (e && e->shake_on_spawn != 0) MonsterFeedback::shake(host, e->shake_on_spawn);
  // Found again: the sound and shake above may have grown the run record.
  return slot(slot(host.dungeon(), "visuals"), "objects")[index];
}

Value& hint(BattleHost& host, int64_t id, const Value& unit, double dx, double dy) {
  const double x = real_of(unit, "x") + dx;
  // A unit at y 1000 gives 373 here; a positive dy raises the hint.
  const double y = 1373.0 - real_of(unit, "y") + dy;
  const int64_t owner = get_int(unit, "uid");
  return spawn(host, id, x, y, owner);
}

Point heart_origin(Point tap, Rng& generator) {
  const double dx = static_cast<double>(generator.randi_range(-40, 40));
  const double dy = static_cast<double>(generator.randi_range(0, 30));
  // A tap at y 1000 gives 334 to 364, which canvas_point's 1334 - y turns back into 1000 to 970:
  // the heart starts on the tap or up to 30 above it.
  return {tap.x + dx, 1334.0 - tap.y + dy};
}

Value& heart(BattleHost& host, Point tap) {
  Rng g = presentation_rng(host, 0, 92199);
  const Point origin = heart_origin(tap, g);
  const bool warm = real_of(get_object(host.dungeon(), "mood"), "encouragement") >= 150;
  Value& o = spawn(host, BattleVisuals::HEART, origin.x, origin.y, 0);
  // Makes canvas_point leave out the camera offset and the shake.
  slot(o, "screen_space") = true;
  slot(o, "image") = warm ? "heart_2" : "heart";
  return o;
}

Value& revival_dot(BattleHost& host, const Value& unit) {
  const int64_t uid = get_int(unit, "uid");
  const bool left = real_of(unit, "death_facing", 1.0) < 0;
  const double ux = real_of(unit, "x");
  Rng g = presentation_rng(host, uid, 731);
  // The two ranges mirror each other, leaning to the right for a unit that died facing left. A
  // missing death_facing counts as facing right.
  const double x = ux + static_cast<double>(left ? g.randi_range(-20, 40) : g.randi_range(-40, 20));
  const double y = 739.0 + static_cast<double>(g.randi_range(-20, -10));
  return spawn(host, BattleVisuals::REVIVE_SPARKLE, x, y, uid);
}

// Debris takes two draws from the caller's generator (size, then spin) and other fragments one, so
// changing this shifts whatever the caller draws next. At 90 degrees debris gets vx near 0 and vy
// 400, straight up.
Value& fragment(BattleHost& host, int64_t id, double x, double y, double degrees, Rng& generator) {
  Value& o = spawn(host, id, x, y, 0, 0, 1, "fragment");
  const double speed = id == BattleVisuals::DEBRIS ? 400.0 : 350.0;
  slot(o, "vx") = record_number(std::cos(degrees * DEG) * speed);
  slot(o, "vy") = record_number(std::sin(degrees * DEG) * speed);
  slot(o, "initial_size") = generator.randi_range(5, 10);
  slot(o, "spin") = id == BattleVisuals::DEBRIS ? generator.randi_range(-100, 100) : 0;
  return o;
}

Point birth_position(BattleHost& host, const Value& unit, const BirthRoute& route, double aim) {
  // Any basis other than "aim" or "owner" counts from 0. With aim 300, offset 10, sign -1 and a
  // draw of 25, x is 285.
  double x = route.x_basis == "aim" ? aim : route.x_basis == "owner" ? real_of(unit, "x") : 0.0;
  x += route.x_offset;
  if (route.random_x)
    x += route.random_sign * static_cast<double>(host.rng().randi_range(route.random_low, route.random_high));
  const double y = (route.y_basis == "owner" ? 1373.0 - real_of(unit, "y") : 0.0) + route.y_offset;
  return {x, y};
}

// Solves the object's flight for the moment its centre is one radius above the floor, from its
// origin and age alone, so nothing is stored and repeated calls agree. The result stays not found
// until that moment has come.
FloorImpact floor_impact(const BattleContracts& c, const Value& object) {
  FloorImpact out;
  const VisualActor* e = c.find(get_int(object, "actor"));
  if (!e || !e->floor_explosion) return out;
  const double radius = std::max(0.5, std::min(e->width, e->height) / 2 - e->collision_inset);
  const double level = c.floor_top + radius;
  const double oy = real_of(object, "origin_y");
  const double d = e->vy * e->vy - 2 * e->ay * (oy - level);
  // Without downward acceleration this solution does not apply, and a negative d means the path
  // never reaches the level.
  if (e->ay >= 0 || d < 0) return out;
  // With ay negative this is the later root, the crossing on the way down. From 100 above the
  // level with vy 0 and ay -200, d is 40000 and the landing comes at 1.
  const double at = (-e->vy - std::sqrt(d)) / e->ay;
  const double age = real_of(object, "age");
  // The small tolerance accepts a landing that rounding puts just past the current age; the max
  // below then keeps the elapsed time from going negative.
  if (at < 0 || at > age + 0.0000001) return out;
  const double x = real_of(object, "origin_x") + e->vx * at;
  if (x < c.floor_x || x > c.floor_x + c.floor_width) return out;
  out.found = true;
  out.point = {x, level};
  out.at = at;
  out.age = std::max(0.0, age - at);
  return out;
}

double camera_offset(const BattleHost& host) { return Dungeon::camera_offset(host); }

Point canvas_point(BattleHost& host, const Value& object, double extra) {
  const Point p = BattleVisuals::position_at(contracts(host), object, extra);
  if (get_bool(object, "screen_space")) return {p.x, 1334.0 - p.y};
  return {p.x - VisualObjects::camera_offset(host), 1337.0 - p.y + MonsterFeedback::shake_y(host, extra)};
}

// The serial goes with the store, so the next initialize numbers objects from 1 again.
void clear(BattleHost& host) {
  if (host.dungeon().is_object()) host.dungeon().erase("visuals");
}

}  // namespace VisualObjects
}  // namespace tovel
