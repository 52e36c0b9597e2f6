/*
 * Turns the three visual data files into typed contracts and, from them and a battle object's
 * record, works out where the object stands and how it looks at a given age. contracts() parses on
 * first use and keeps the result with the data tables; position_at() and picture() then read those
 * contracts and compute from age with closed formulas, changing no state. Both take an extra time
 * on top of the stored age, so an object can be drawn between two steps. check() reads the raw
 * files as well as the parsed contracts and reports faults, among them durations that the formulas
 * divide by.
 */
#include "dungeon/BattleVisuals.hpp"

#include <algorithm>
#include <charconv>
#include <optional>
#include <cmath>
#include <memory>
#include <numbers>
#include <set>

#include "dungeon/StrikePresentation.hpp"
#include "model/DataCheck.hpp"
#include "model/DataTables.hpp"
#include "model/RecordChecks.hpp"

namespace tovel {

namespace {

// Reals are what these records mostly hold: read one without the call the
// general conversion costs.
double real_value(const Value& v) {
  // get_ptr yields null unless the value is stored as a real, so whole numbers take the as_real
  // path.
  const double* d = v.get_ptr<const double*>();
  return d ? *d : as_real(v);
}

// A missing key and a value that is not a number both give `def`; a number written as text is not
// converted.
double real_of(const Value& v, std::string_view key, double def = 0.0) {
  const Value* x = find(v, key);
  return x && is_number(*x) ? real_value(*x) : def;
}

// The view points into the record's own string, so it must not outlive `v` or a change to that
// field. Missing or non-text fields give an empty view.
std::string_view text_view(const Value& v, std::string_view key) {
  const Value* x = find(v, key);
  if (!x || !x->is_string()) return {};
  return known<std::string>(*x);
}

double clamp01(double t) { return std::clamp(t, 0.0, 1.0); }
// Fast start, slow end: t = 0.5 gives 0.75. It needs t in 0..1, since the curve turns back after 1
// (t = 2 gives 0 again), hence the clamp01 around callers' times.
double ease_out(double t) { return 1.0 - (1.0 - t) * (1.0 - t); }
constexpr double DEG = std::numbers::pi / 180.0;

// Flattens one actor entry into plain members so that drawing needs no key look-ups. Each optional
// block sets a flag beside its numbers, and the flag, not a zero value, tells later code whether
// the block exists. The lifetime comes last because it is derived from the members filled before
// it.
VisualActor parse_actor(int64_t id, const Value& e) {
  VisualActor a;
  a.id = id;
  // The raw entry stays with the parsed form because actor(data, id) hands it out.
  a.entry = e;
  a.image = get_text(e, "image");
  a.width = real_of(e, "width");
  a.height = real_of(e, "height");
  a.flip_x = get_bool(e, "flip_x");
  a.flip_y = get_bool(e, "flip_y");
  a.blend_mode = get_int(e, "blend_mode");
  for (const Value& c : get_array(e, "animations")) {
    VisualClip clip;
    clip.sequence = get_int(c, "sequence");
    for (const Value& f : get_array(c, "frames")) clip.frames.push_back(as_text(f));
    // The default covers a missing rate; an explicit 0 stays 0 and then gives no clip-based
    // lifetime below.
    clip.fps = real_of(c, "fps", 10.0);
    clip.loop = get_bool(c, "loop");
    a.clips.push_back(std::move(clip));
  }
  if (const Value* aux = find(e, "auxiliary"); aux && aux->is_object()) {
    a.auxiliary = true;
    a.rise_min = real_of(*aux, "rise_min");
    a.rise_max = real_of(*aux, "rise_max");
    a.dx = real_of(*aux, "dx");
    // position_at() and picture() divide by this, so a missing duration becomes 1 rather than 0.
    // An explicit 0 is kept here and reported by check().
    a.aux_duration = real_of(*aux, "duration", 1.0);
    a.ttl = real_of(*aux, "ttl");
    // With fewer than two entries the flag stays off and the picture keeps its plain width and
    // height.
    const Value& size = get_array(*aux, "target_size");
    if (size.size() >= 2) {
      a.target_size = true;
      a.target_width = as_real(size[0]);
      a.target_height = as_real(size[1]);
    }
    // The mere presence of the key switches the fade on; without it the actor stays opaque until
    // its ttl ends.
    if (has(*aux, "fade_duration")) {
      a.aux_fade = true;
      a.aux_fade_duration = real_of(*aux, "fade_duration", 1.0);
      a.fade_easing = get_int(*aux, "fade_easing");
    }
  }
  if (const Value* f = find(e, "float_fade"); f && f->is_object()) {
    a.float_fade = true;
    a.float_duration = real_of(*f, "duration", 1.0);
    a.float_rise = real_of(*f, "rise");
    a.float_fade_delay = real_of(*f, "fade_delay");
    a.float_fade_duration = real_of(*f, "fade_duration", 1.0);
  }
  if (const Value* f = find(e, "frame_end"); f && f->is_object()) {
    a.frame_end = true;
    a.frame_end_seconds = real_of(*f, "seconds");
  }
  // Direction and speed become x and y parts once, here, sparing the sine and cosine for each
  // position.
  BattleVisuals::Motion m = BattleVisuals::kinematics(e);
  a.vx = m.vx;
  a.vy = m.vy;
  a.ay = m.ay;
  if (const Value* p = find(e, "projectile_contact"); p && p->is_object()) {
    a.projectile_contact = true;
    a.collision = get_text(*p, "collision");
    a.gate = get_text(*p, "gate");
    a.destroy_on_hit = get_bool(*p, "destroy_on_hit");
    a.destroy_on_miss = get_bool(*p, "destroy_on_miss");
  }
  if (const Value* p = find(e, "projectile_fade"); p && p->is_object()) {
    a.projectile_fade = true;
    a.fade_at = real_of(*p, "at");
    a.fade_length = real_of(*p, "duration", 1.0);
  }
  if (const Value* p = find(e, "floor_explosion"); p && p->is_object()) {
    a.floor_explosion = true;
    a.explosion_actor = get_int(*p, "actor");
    a.explosion_x = real_of(*p, "x");
    a.explosion_y = real_of(*p, "y");
    a.marker_on_floor = get_bool(*p, "marker_on_floor");
  }
  if (const Value* p = find(e, "child_effect"); p && p->is_object()) {
    a.child_effect = true;
    a.child_actor = get_int(*p, "actor");
    a.child_at = real_of(*p, "at");
    a.child_x = real_of(*p, "x");
    a.child_y = real_of(*p, "y");
  }
  a.shake_on_spawn = get_int(e, "shake_on_spawn");
  a.collision_inset = real_of(e, "collision_inset");
  a.collision_shape = get_int(e, "collision_shape");

  // The first matching rule decides, so an auxiliary actor lives for its ttl even if it also has
  // clips or a float fade. An actor that matches none keeps the member's default lifetime.
  if (a.auxiliary) {
    a.lifetime = a.ttl;
  } else if (a.float_fade) {
    // Ends when the fade is complete, whatever the float duration: a delay of 0.5 and a fade of
    // 1.0 give 1.5 s.
    a.lifetime = a.float_fade_delay + a.float_fade_duration;
  } else if (a.frame_end) {
    a.lifetime = a.frame_end_seconds;
  } else if (id == BattleVisuals::REVIVE_LIGHT) {
    // Matches the closing phase in picture(), which starts at 1.8 s and takes 0.3 s.
    a.lifetime = 2.1;
  } else if (id == 85 || id == 86 || id == BattleVisuals::REVIVE_SPARKLE) {
    a.lifetime = 1.0;
  } else if (!a.clips.empty() && a.clips[0].fps > 0) {
    // n frames span n - 1 intervals: 7 frames at 10 fps give 0.6 s. One frame or none would give
    // zero or less, which the 0.06 floor lifts.
    const double n = static_cast<double>(a.clips[0].frames.size());
    a.lifetime = std::max(0.06, (n - 1) / a.clips[0].fps);
  }
  return a;
}

// A side that is not an object comes back as a default route; birth_spec() treats a route whose
// actor is 0 as no route.
BirthRoute parse_route(const Value& r) {
  BirthRoute out;
  if (!r.is_object()) return out;
  out.actor = get_int(r, "actor");
  out.x_basis = get_text(r, "x_basis");
  out.y_basis = get_text(r, "y_basis");
  out.x_offset = real_of(r, "x_offset");
  out.y_offset = real_of(r, "y_offset");
  // The sign belongs to the random span and is read only along with it; a shorter list leaves the
  // route without a random offset.
  const Value& span = get_array(r, "random_x");
  if (span.size() >= 2) {
    out.random_x = true;
    out.random_low = as_int(span[0]);
    out.random_high = as_int(span[1]);
    out.random_sign = real_of(r, "random_sign", 1.0);
  }
  return out;
}

// An actor or skill id written as decimal text.
std::optional<int64_t> id_of(const std::string& key) {
  int64_t id = 0;
  // The whole text must be used up: "12a", "+5" and " 5" are refused, as is a number too large for
  // 64 bits, while "-5" passes.
  auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), id);
  if (ec != std::errc() || end != key.data() + key.size() || key.empty()) return std::nullopt;
  return id;
}

// The clip a picture plays: a pet's by its phase (the last match wins),
// any other object's first.
const VisualClip* clip_for(const VisualActor& a, const Value& object, bool pet) {
  if (a.clips.empty()) return nullptr;
  if (!pet) return &a.clips[0];
  std::string_view phase = text_view(object, "phase");
  // A phase other than these three, a missing one included, plays sequence 26. check() demands the
  // same four sequences of the pet, so change both together.
  const int64_t wanted = phase == "run" ? 34 : phase == "disappear" ? 11 : phase == "appear" ? 16 : 26;
  const VisualClip* found = nullptr;
  for (const VisualClip& c : a.clips)
    if (c.sequence == wanted) found = &c;
  // Null when the actor has no clip of that sequence; picture() then shows the actor's still
  // image.
  return found;
}

}  // namespace

// The pointer leads into the map and is good only as long as these contracts live.
const VisualActor* BattleContracts::find(int64_t id) const {
  auto it = actors.find(id);
  return it == actors.end() ? nullptr : &it->second;
}

bool BattleContracts::direct_impact(int64_t skill) const {
  return std::find(direct_impact_skills.begin(), direct_impact_skills.end(), skill) != direct_impact_skills.end();
}

// Builds the contracts without reporting anything: unusable keys and entries are skipped and
// missing numbers take defaults. Telling the data's author about them is left to check().
BattleContracts BattleContracts::parse(const Value& visual, const Value& birth, const Value& collision) {
  BattleContracts c;
  // A file that is not an object is replaced by an empty one, so the look-ups below find nothing
  // and fall to their defaults.
  c.visual = visual.is_object() ? visual : Value::object();
  c.birth = birth.is_object() ? birth : Value::object();
  c.collision = collision.is_object() ? collision : Value::object();
  for (auto it = get_object(c.visual, "actors").begin(); it != get_object(c.visual, "actors").end(); ++it) {
    auto id = id_of(it.key());
    // emplace keeps the first entry when two keys give the same id, as "7" and "07" do.
    if (id && it.value().is_object()) c.actors.emplace(*id, parse_actor(*id, it.value()));
  }
  for (const Value& s : get_array(c.visual, "direct_impact_skills")) c.direct_impact_skills.push_back(as_int(s));
  c.boss_collision_inset = real_of(c.visual, "boss_collision_inset");
  const Value& floor = get_object(c.visual, "floor_collider");
  c.floor_x = real_of(floor, "x");
  c.floor_width = real_of(floor, "width");
  c.floor_top = real_of(floor, "top");
  const Value& lunge = get_object(c.visual, "attack_motion");
  // These two are row numbers in the constant table, counted from 1, not the span and amount
  // themselves.
  c.span_constant = get_int(lunge, "span_constant");
  c.amount_constant = get_int(lunge, "amount_constant");
  c.motion_duration = real_of(lunge, "duration", 0.15);
  const Value& routes = get_object(c.birth, "routes");
  for (auto it = routes.begin(); it != routes.end(); ++it) {
    auto id = id_of(it.key());
    if (!id) continue;
    // The pair is ordered left, then right; birth_spec() depends on that order.
    c.routes.emplace(*id, std::make_pair(parse_route(get(it.value(), "left")), parse_route(get(it.value(), "right"))));
  }
  const Value& shapes = get_object(c.collision, "actors");
  for (auto it = shapes.begin(); it != shapes.end(); ++it) {
    auto id = id_of(it.key());
    if (!id || !it.value().is_object()) continue;
    CollisionActor s;
    s.width = real_of(it.value(), "width");
    s.height = real_of(it.value(), "height");
    s.collision_inset = real_of(it.value(), "collision_inset");
    s.collision_shape = get_int(it.value(), "collision_shape");
    for (const Value& poly : get_array(it.value(), "polygons")) {
      std::vector<double> flat;
      // Coordinates stay in one flat list per polygon. Its length is not tested here; check()
      // wants an even count of at least 6.
      for (const Value& n : poly) flat.push_back(as_real(n));
      s.polygons.push_back(std::move(flat));
    }
    c.shapes.emplace(*id, std::move(s));
  }
  return c;
}

namespace BattleVisuals {

// Parses on the first call and stores the result in `data`, so the three files must be loaded
// before that call. The reference is good while `data` keeps those contracts.
const BattleContracts& contracts(const DataTables& data) {
  if (!data.battle_contracts()) {
    data.set_battle_contracts(std::make_shared<const BattleContracts>(
        BattleContracts::parse(data.file(FILE), data.file(BIRTH_FILE), data.file(COLLISION_FILE))));
  }
  return *data.battle_contracts();
}

const Value& actor(const Value& contract, int64_t id) { return RecordChecks::visual_actor(contract, id); }

const Value& actor(const DataTables& data, int64_t id) {
  // Static, so the reference returned for an unknown id stays valid after the call.
  static const Value empty = Value::object();
  const VisualActor* a = contracts(data).find(id);
  return a ? a->entry : empty;
}

// Steps are taken in list order and a later velocity replaces an earlier one instead of adding to
// it. Directions are in degrees: direction 90 with speed 200 gives vx about 0 and vy 200.
Motion kinematics(const Value& entry) {
  Motion m;
  for (const Value& step : get_array(entry, "motion")) {
    std::string_view cls = text_view(step, "class");
    const double dir = real_of(step, "direction") * DEG;
    if (cls == "MoveBehavior" || cls == "ChangeVelocityAction") {
      const double speed = real_of(step, "speed");
      m.vx = std::cos(dir) * speed;
      m.vy = std::sin(dir) * speed;
    } else if (cls == "AccelerateBehavior") {
      // Only the vertical part of an acceleration is kept; position_at() has no horizontal one.
      m.ay = std::sin(dir) * real_of(step, "acceleration");
    }
  }
  return m;
}

// An actor the contract lacks still gets a lifetime by id. The numbers repeat those in
// parse_actor() and must be changed together with them.
double effect_lifetime(const BattleContracts& c, int64_t actor_id) {
  const VisualActor* a = c.find(actor_id);
  if (a) return a->lifetime;
  if (actor_id == REVIVE_LIGHT) return 2.1;
  if (actor_id == 85 || actor_id == 86 || actor_id == REVIVE_SPARKLE) return 1.0;
  return 0.06;
}

namespace {

// Where VisualObjects::spawn puts the keys every object is read by (a
// fragment adds vx and vy right after); an object read from a save keeps
// them there too, and a look-up finds them anywhere else.
namespace place {
// Places count from 0. Readers compare the key found there before using it, so a place that no
// longer fits costs a search but gives no wrong value.
constexpr size_t ACTOR = 1, KIND = 5, X = 6, Y = 7, ORIGIN_X = 8, ORIGIN_Y = 9, AGE = 10, VX = 14, VY = 15;
}

double number_or(const Value* v, double def = 0.0) { return v && is_number(*v) ? real_value(*v) : def; }

// The members of an object, or nullptr for anything else.
const Value::object_t* fields_of(const Value& object) { return object.get_ptr<const Value::object_t*>(); }

// Tries the expected place first and falls back to a search by key when the record is shorter or
// holds another key there.
const Value* field(const Value::object_t* fields, const Value& object, size_t at, std::string_view key) {
  if (fields && at < fields->size()) {
    const auto& e = *(fields->begin() + static_cast<std::ptrdiff_t>(at));
    if (same_text(e.first, key)) return &e.second;
  }
  return find(object, key);
}

// A number kept at its usual place, read there without a call when it is
// a real; anything else goes the general way.
double number_at(const Value::object_t* fields, const Value& object, size_t at, std::string_view key) {
  if (fields && at < fields->size()) {
    const auto& e = *(fields->begin() + static_cast<std::ptrdiff_t>(at));
    if (same_text(e.first, key)) {
      if (const double* d = e.second.get_ptr<const double*>()) return *d;
      // The key matched but the value is not a real: a whole number is converted, anything else
      // counts as 0.
      return number_or(&e.second);
    }
  }
  return number_or(find(object, key));
}

}  // namespace

// Computes the place from origin and age instead of adding up small moves, so the result does not
// depend on step length. The order of the tests matters: an actor's auxiliary or float_fade block
// decides before the object's kind is looked at.
Point position_at(const BattleContracts& c, const Value& object, double extra) {
  const Value::object_t* fields = fields_of(object);
  const Value* actor = field(fields, object, place::ACTOR, "actor");
  const int64_t id = actor ? as_int(*actor) : 0;
  const VisualActor* e = c.find(id);
  const double a = number_at(fields, object, place::AGE, "age") + extra;
  const double ox = number_at(fields, object, place::ORIGIN_X, "origin_x");
  const double oy = number_at(fields, object, place::ORIGIN_Y, "origin_y");
  if (e && e->auxiliary) {
    // The object's own "rise" wins over the actor's rise_min. With dx 40 and duration 1, age 0.5
    // gives k = 0.75 and a shift of 30.
    const double t = clamp01(a / e->aux_duration), k = ease_out(t);
    return {ox + e->dx * k, oy + real_of(object, "rise", e->rise_min) * k};
  }
  if (e && e->float_fade) return {ox, oy + e->float_rise * ease_out(clamp01(a / e->float_duration))};
  const Value* kind_field = field(fields, object, place::KIND, "kind");
  const std::string_view kind = kind_field && kind_field->is_string()
                                    ? std::string_view(known<std::string>(*kind_field))
                                    : std::string_view();
  if (kind == "fragment") {
    // y grows upward, so gravity is subtracted. With vy 300 and g 1500 a fragment peaks 0.2 s
    // after birth, 30 above its origin.
    const double g = id == DEBRIS ? 1000.0 : 1500.0;
    const double y = oy + number_at(fields, object, place::VY, "vy") * a - g * a * a / 2;
    // 702 is the lowest y a fragment reaches; x is not stopped there, so a landed piece keeps
    // sliding sideways.
    return {ox + number_at(fields, object, place::VX, "vx") * a, std::max(702.0, y)};
  }
  if (id == REVIVE_SPARKLE) return {ox, oy + a * real_of(object, "rise_speed", 250.0)};
  if (kind == "projectile") {
    // These two fly out for one second and back for another. From ox 100 to aim_x 500, x is 400 at
    // 0.5 s, 500 at 1 s, 400 again at 1.5 s and 100 at 2 s, where the clamp holds it.
    if (id == 251 || id == 252) {
      const double t = std::clamp(a, 0.0, 2.0);
      const double aim = real_of(object, "aim_x", ox);
      if (t < 1) return {ox + (aim - ox) * ease_out(t), oy};
      // The way back starts from return_x; without one it starts at the aim, so the two halves
      // join.
      const double r = real_of(object, "return_x", aim);
      return {r + (ox - r) * (t - 1) * (t - 1), oy};
    }
    // A projectile whose actor is unknown has no velocity and rests at its origin.
    const double vx = e ? e->vx : 0, vy = e ? e->vy : 0, ay = e ? e->ay : 0;
    return {ox + vx * a, oy + vy * a + ay * a * a / 2};
  }
  if (kind == "whale") return {ox + real_of(object, "facing", 1.0) * 300.0 * a, oy};
  if (kind == "item") return {ox, oy + 50.0 * ease_out(clamp01(a))};
  // Any other object is placed by its stored x and y, and age and `extra` do not move it.
  return {number_at(fields, object, place::X, "x"), number_at(fields, object, place::Y, "y")};
}

// Starts from the actor's image, size and tint and lets more specific rules overwrite them, so the
// order of the blocks below decides which one wins. The point comes from position_at() with the
// same `extra`, which keeps look and place at the same moment.
Picture picture(const BattleContracts& c, const Value& object, double extra) {
  // Stands in for an unknown actor, so the code below needs no null tests.
  static const VisualActor none;
  const int64_t id = get_int(object, "actor");
  const VisualActor* found = c.find(id);
  const VisualActor& e = found ? *found : none;
  const double a = real_of(object, "age") + extra;
  std::string_view kind = text_view(object, "kind");
  const bool pet = kind == "pet";
  Picture p;

  const VisualClip* clip = clip_for(e, object, pet);
  if (!clip || clip->frames.empty()) {
    p.image = e.image;
  } else {
    const double fps = clip->fps;
    // The tiny addition keeps an age that rounding left a hair under a frame boundary from showing
    // the previous frame. A negative age shows frame 0.
    const int64_t i = std::max<int64_t>(0, to_int(std::floor((a + 0.000000001) * fps)));
    const int64_t n = static_cast<int64_t>(clip->frames.size());
    // With 8 frames, index 9 wraps to frame 1 in a looping clip and stays on frame 7 in any other.
    p.image = clip->frames[static_cast<size_t>(clip->loop ? i % n : std::min(i, n - 1))];
  }
  if (kind == "item" || id == HEART) {
    std::string_view own = text_view(object, "image");
    // The object's own image wins. The actor's image is used only if the key is absent; a key that
    // is present but empty leaves the picture without an image.
    p.image = own.empty() && !has(object, "image") ? std::string_view(e.image) : own;
  }
  p.width = e.width;
  p.height = e.height;

  if (e.auxiliary) {
    const double k = ease_out(clamp01(a / e.aux_duration));
    if (e.target_size) {
      p.width = e.width + (e.target_width - e.width) * k;
      p.height = e.height + (e.target_height - e.height) * k;
    }
    if (e.aux_fade) {
      const double f = clamp01(a / e.aux_fade_duration);
      // Easing 2 squares the remaining part, so halfway through the fade the alpha is 0.25 instead
      // of 0.5.
      p.tint.a = e.fade_easing == 2 ? (1 - f) * (1 - f) : 1 - f;
    }
  }
  // Opaque until the delay has passed, then linear to 0; the clamp holds both ends.
  if (e.float_fade) p.tint.a = 1 - clamp01((a - e.float_fade_delay) / e.float_fade_duration);
  if (e.projectile_fade) p.tint.a = 1 - clamp01((a - e.fade_at) / e.fade_length);
  if (kind == "fragment") {
    // One number serves as both the wait and the shrink time: debris keeps its size for 1 s and is
    // gone at 2 s, other fragments do so at 0.5 s and 1 s. A fragment of size 8 that is not debris
    // measures 4 at 0.75 s.
    const double delay = id == DEBRIS ? 1.0 : 0.5;
    const double side = real_of(object, "initial_size") * (1 - clamp01((a - delay) / delay));
    const double t = clamp01(a / 2);
    p.primitive = "rect";
    p.width = p.height = side;
    // The colour runs over 2 s for both sorts, so a fragment that is not debris vanishes halfway
    // through the change.
    p.tint = {(222 + (107 - 222) * t) / 255, (201 + (97 - 201) * t) / 255, (168 + (81 - 168) * t) / 255, 1};
  }
  if (id == REVIVE_SPARKLE) {
    const double from = real_of(object, "initial_size", 5.0);
    const double side = from + (real_of(object, "final_size", 0.0) - from) * clamp01(a);
    p.primitive = "rect";
    p.width = p.height = side;
    // Full alpha up to 0.8 s, then down to 0 at 1 s: at 0.9 s it is 0.5.
    p.tint = {0.97, 0.88, 0.74, clamp01((1 - a) / 0.2)};
  }
  // Fades over the same second in which position_at() lifts the item by 50.
  if (kind == "item") p.tint.a = clamp01(1 - a);
  if (id == REVIVE_LIGHT) {
    // Opens in 0.3 s, holds, then closes from 1.8 s to 2.1 s. At 1.95 s the ratio is 0.25, giving
    // width 44.5 and alpha 0.15.
    const double ratio = a < 1.8 ? ease_out(clamp01(a / 0.3)) : std::pow(1 - clamp01((a - 1.8) / 0.3), 2);
    p.width = 178 * ratio;
    p.tint.a = 0.6 * ratio;
  }
  p.point = position_at(c, object, extra);
  // "spin" is in degrees per second and the rotation in radians.
  p.rotation = real_of(object, "spin") * a * DEG;
  // A pet turns with its own facing, where 0 counts as right; other pictures mirror by the actor's
  // flip_x, whatever the object's facing.
  p.facing = pet ? (real_of(object, "facing", 1.0) < 0 ? -1 : 1) : (e.flip_x ? -1 : 1);
  p.flip_y = e.flip_y ? -1 : 1;
  p.blend_mode = e.blend_mode;
  return p;
}

// Null means there is nothing to spawn: either the skill has no route or that side names no actor.
// A facing of 0 uses the right side.
const BirthRoute* birth_spec(const BattleContracts& c, int64_t skill, int facing) {
  auto it = c.routes.find(skill);
  if (it == c.routes.end()) return nullptr;
  const BirthRoute& r = facing < 0 ? it->second.first : it->second.second;
  return r.actor != 0 ? &r : nullptr;
}

// ---- data check ----

namespace {

// A missing key is a fault only when `required`; a key that is present must hold a good value
// either way.
void need_positive(std::vector<std::string>& out, const Value& record, const char* key, const std::string& where,
                   bool required = false) {
  const Value* v = find(record, key);
  if (!v) {
    if (required) out.push_back(where + " has no \"" + key + "\"");
    return;
  }
  // Written as !(x > 0) so that NaN fails too; infinity is caught by isfinite.
  if (!is_number(*v) || !(as_real(*v) > 0) || !std::isfinite(as_real(*v)))
    out.push_back(where + " \"" + key + "\" must be a number above 0");
}

bool known_shake(int64_t kind) { return kind == 1 || kind == 2 || kind == 4 || kind == 5; }

}  // namespace

// Gathers every fault instead of stopping at the first, in one list per file so that each is
// reported under the file it concerns.
DataCheck::Faults check(const DataTables& data) {
  std::vector<std::string> out, birth_out, shape_out;
  const Value& visual = data.file(FILE);
  const Value& actors = get_object(visual, "actors");
  auto where = [](int64_t id) { return "actor " + std::to_string(id); };
  // Filled by the first loop and read by must_exist, so references are tested in a later pass: an
  // actor may name one that comes after it.
  std::set<int64_t> present;
  for (auto it = actors.begin(); it != actors.end(); ++it) {
    auto id = id_of(it.key());
    const Value& e = it.value();
    if (!id || !e.is_object()) {
      out.push_back("\"actors\" key \"" + it.key() + "\" is not an actor id with an entry");
      continue;
    }
    present.insert(*id);
    const std::string w = where(*id);
    if (!get(e, "name").is_string() || get_text(e, "name").empty()) out.push_back(w + " has no \"name\"");
    // The rate may be left out, since parse_actor() then uses 10; a rate that is given must be
    // above 0.
    for (const Value& clip : get_array(e, "animations")) need_positive(out, clip, "fps", w + " clip");
    if (const Value* aux = find(e, "auxiliary"); aux && aux->is_object()) {
      need_positive(out, *aux, "duration", w + " auxiliary", true);
      need_positive(out, *aux, "ttl", w + " auxiliary", true);
      need_positive(out, *aux, "fade_duration", w + " auxiliary");
      // Equal ends are allowed; the negated comparison also refuses NaN.
      const Value& lo = get(*aux, "rise_min");
      const Value& hi = get(*aux, "rise_max");
      if (!is_number(lo) || !is_number(hi) || !(as_real(lo) <= as_real(hi)))
        out.push_back(w + " auxiliary needs \"rise_min\" <= \"rise_max\"");
    }
    if (const Value* f = find(e, "float_fade"); f && f->is_object()) {
      need_positive(out, *f, "duration", w + " float_fade", true);
      need_positive(out, *f, "fade_duration", w + " float_fade", true);
    }
    if (const Value* f = find(e, "frame_end"); f && f->is_object()) need_positive(out, *f, "seconds", w + " frame_end", true);
    if (const Value* f = find(e, "projectile_fade"); f && f->is_object())
      need_positive(out, *f, "duration", w + " projectile_fade", true);
    if (const Value* s = find(e, "shake_on_spawn"); s && (!is_whole(*s) || !known_shake(as_int(*s))))
      out.push_back(w + " \"shake_on_spawn\" must be a shake kind 1, 2, 4 or 5");
  }
  auto must_exist = [&](int64_t id, const std::string& who, std::vector<std::string>& to) {
    if (!present.count(id)) to.push_back(who + " names actor " + std::to_string(id) + ", which the contract lacks");
  };
  for (int64_t id : {9, 12, 15, 80, 82, 85, 86, 103, 104, 157, 158, 159, 160, 161, 162, 184, 187, 199, 205, 214, 215,
                     251, 252})
    must_exist(id, "the battle rules", out);
  for (auto it = actors.begin(); it != actors.end(); ++it) {
    auto id = id_of(it.key());
    if (!id) continue;
    if (const Value* f = find(it.value(), "floor_explosion"); f && f->is_object())
      must_exist(get_int(*f, "actor"), where(*id) + " floor_explosion", out);
    if (const Value* f = find(it.value(), "child_effect"); f && f->is_object())
      must_exist(get_int(*f, "actor"), where(*id) + " child_effect", out);
  }
  // contracts() parses here if nothing has yet, so running the check also fills the stored
  // contracts.
  if (const VisualActor* pet = contracts(data).find(PET)) {
    // The four sequences clip_for() can ask for, each needing a clip with at least one frame.
    for (int64_t seq : {16, 26, 34, 11}) {
      bool found = false;
      for (const VisualClip& c : pet->clips) found = found || (c.sequence == seq && !c.frames.empty());
      if (!found) out.push_back("actor 184 (the pet) has no clip of sequence " + std::to_string(seq));
    }
  }
  const Value& lunge = get_object(visual, "attack_motion");
  need_positive(out, lunge, "duration", "\"attack_motion\"", true);
  // Rows count from 1, so 0, which a missing key gives, is refused as well.
  for (const char* key : {"span_constant", "amount_constant"}) {
    const int64_t row = get_int(lunge, key);
    const Value& rows = data.table("1_常量配置表_Table");
    if (row < 1 || row > static_cast<int64_t>(rows.size()))
      out.push_back(std::string("\"attack_motion\" \"") + key + "\" names no row of the constant table");
  }
  const Value& floor = get_object(visual, "floor_collider");
  for (const char* key : {"x", "width", "top"})
    if (!is_number(get(floor, key))) out.push_back(std::string("\"floor_collider\" has no number \"") + key + "\"");

  // Birth routes: the actors they name exist; the casts the rules show have both sides.
  const Value& routes = get_object(data.file(BIRTH_FILE), "routes");
  for (auto it = routes.begin(); it != routes.end(); ++it) {
    for (const char* side : {"left", "right"}) {
      const Value& r = get(it.value(), side);
      // A missing side is passed over here; the skills that need both sides are tested further
      // down.
      if (!r.is_object()) continue;
      must_exist(get_int(r, "actor"), "route " + it.key() + " " + side, birth_out);
      // No span is fine, but one that is given must have exactly two entries, stricter than
      // parse_route(), which ignores extra ones.
      const Value& span = get(r, "random_x");
      if (!span.is_null() && (!span.is_array() || span.size() != 2 || !is_whole(span[0]) || !is_whole(span[1])))
        birth_out.push_back("route " + it.key() + " " + side + " \"random_x\" must be two whole numbers");
    }
  }
  // The projectile skills, two fixed ones and the skill in column 18 of every job row; the set
  // drops repeats, so a skill shared by jobs is reported once.
  std::set<int64_t> needed(StrikePresentation::PROJECTILES.begin(), StrikePresentation::PROJECTILES.end());
  needed.insert({107, 116});
  const Value& jobs = data.table("2_职业配置表_Table");
  for (size_t row = 1; row <= jobs.size(); ++row) needed.insert(to_int(data.number("2_职业配置表_Table", static_cast<int64_t>(row), 18)));
  for (int64_t skill : needed) {
    const Value& r = get(routes, std::to_string(skill));
    for (const char* side : {"left", "right"})
      if (!get(r, side).is_object()) birth_out.push_back("skill " + std::to_string(skill) + " has no " + side + " route");
  }
  // Tests only the sides that exist, as the loop above has already reported missing ones.
  if (const Value& pet_route = get(routes, "116"); pet_route.is_object()) {
    for (const char* side : {"left", "right"})
      if (get(pet_route, side).is_object() && get_int(get(pet_route, side), "actor") != PET)
        birth_out.push_back("skill 116 must summon actor 184 on its " + std::string(side) + " side");
  }

  // Collision shapes: the hero and every whale the whale skill sends.
  const Value& shapes = get_object(data.file(COLLISION_FILE), "actors");
  std::set<int64_t> shaped;
  for (auto it = shapes.begin(); it != shapes.end(); ++it) {
    auto id = id_of(it.key());
    if (!id || !it.value().is_object()) {
      shape_out.push_back("collision key \"" + it.key() + "\" is not an actor id with an entry");
      continue;
    }
    shaped.insert(*id);
    for (const Value& poly : get_array(it.value(), "polygons")) {
      // Six numbers are three corners, the least a polygon can have; an odd count would leave a
      // corner without its second coordinate.
      bool numbers = poly.is_array() && std::all_of(poly.begin(), poly.end(), [](const Value& v) { return is_number(v); });
      if (!numbers || poly.size() < 6 || poly.size() % 2 != 0)
        shape_out.push_back("collision actor " + it.key() + " has a polygon that is not an even list of at least 6 numbers");
    }
  }
  // The whale actors are taken from route 107 itself, so a route changed to another actor asks for
  // that actor's shape without a change here.
  std::set<int64_t> shapes_needed = {HERO_SHAPE};
  const Value& whale = get(routes, "107");
  for (const char* side : {"left", "right"})
    if (get(whale, side).is_object()) shapes_needed.insert(get_int(get(whale, side), "actor"));
  for (int64_t id : shapes_needed)
    if (!shaped.count(id)) shape_out.push_back("the collision contract has no shape for actor " + std::to_string(id));
  DataCheck::Faults faults;
  // The pairs hold pointers to the lists, so the texts can be moved out of them; the lists are
  // spent afterwards.
  for (auto [file, list] : {std::pair{FILE, &out}, std::pair{BIRTH_FILE, &birth_out}, std::pair{COLLISION_FILE, &shape_out}})
    for (std::string& what : *list) faults.push_back({file, std::move(what)});
  return faults;
}

// Registers both halves: the three files as required, and the check that runs once they are
// loaded.
void add_data_needs(DataCheck::Registry& r) {
  for (const char* file : {FILE, BIRTH_FILE, COLLISION_FILE}) r.require_file(file);
  r.add_check("battle visual contracts", [](const DataTables& d, DataCheck::Faults& out) {
    // Not loaded by a table-only check; start-up loads them before checking.
    if (!d.has_file(FILE) || !d.has_file(BIRTH_FILE) || !d.has_file(COLLISION_FILE)) return;
    for (DataCheck::Fault& f : check(d)) out.push_back(std::move(f));
  });
}

}  // namespace BattleVisuals
}  // namespace tovel
