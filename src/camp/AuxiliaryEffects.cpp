/*
 * Keeps short-lived visual effects in the model's auxiliary record, which holds a clock, the next
 * id and the list of objects. spawn stamps a new object with its birth on that clock; advance
 * moves the clock and drops objects past their lifetime. picture and canvas_point leave the list
 * alone and work on a copy whose age is computed from the clock. level and sleeping decide when
 * and where to call spawn.
 */
#include "camp/AuxiliaryEffects.hpp"

#include <algorithm>
#include <cmath>

#include "base/Rng.hpp"
#include "camp/CampActors.hpp"
#include "camp/TrainingActions.hpp"
#include "model/RecordChecks.hpp"
#include "model/RuntimeState.hpp"

namespace tovel::AuxiliaryEffects {

namespace {

constexpr double EPS = 0.000001;
constexpr double CAMP_ORIGIN_X = 270.0;

double round_nano(double v) { return std::round(v * 1e9) / 1e9; }

bool in_session(const RuntimeState& m, int64_t uid) {
  for (const Value& s : get_array(m.training, "students"))
    if (as_int(s) == uid) return true;
  return false;
}

// The object as drawn: the stored age is always 0, the real one is the
// effect clock less the birth.
Value aged(const RuntimeState& m, const Value& object) {
  Value o = object;
  o["age"] = std::max(0.0, get_real(m.auxiliary, "clock") - get_real(object, "born_at"));
  return o;
}

}  // namespace

void spawn(RuntimeState& m, int64_t actor, int64_t owner, Vec2 point, double dx, double dy, double age) {
  // An actor the contract gives no look (or rise range) cannot be drawn,
  // and the save would refuse its rise.
  const VisualActor* spec = BattleVisuals::contracts(m.data()).find(actor);
  if (!spec || !spec->auxiliary) return;
  if (!m.auxiliary.is_object() || m.auxiliary.empty()) {
    m.auxiliary = {{"clock", 0.0}, {"next_id", 1}, {"objects", Value::array()}};
  }
  const int64_t id = std::max<int64_t>(1, get_int(m.auxiliary, "next_id", 1));
  // The rise is drawn from a local generator, not from m.rng. The id is part of the seed, so two
  // effects of one owner and actor start from different seeds.
  const uint64_t seed = m.rng.seed() ^ (static_cast<uint64_t>(owner) * 131u) ^
                        (static_cast<uint64_t>(id + 1) * 982451653u) ^ static_cast<uint64_t>(9300 + actor);
  Rng own(seed);
  const int64_t lo = to_int(spec->rise_min), hi = to_int(spec->rise_max);
  const double rise = lo == hi ? spec->rise_min : static_cast<double>(own.randi_range(lo, hi));
  const double clock = get_real(m.auxiliary, "clock");
  // An effect older than the clock would claim a birth before the record.
  const double born = std::max(0.0, clock - (std::isfinite(age) ? age : 0.0));
  Value& objects = m.auxiliary["objects"];
  if (!objects.is_array()) objects = Value::array();
  // The y axis is flipped here: a foot y of 634 with dy 0 is stored as 739, and dy is added after
  // the flip. canvas_point flips back when drawing.
  objects.push_back({{"id", id},
                     {"actor", actor},
                     {"owner", owner},
                     {"kind", "burst"},
                     {"facing", 1},
                     {"origin_x", point.x + dx},
                     {"origin_y", 1373.0 - point.y + dy},
                     {"age", 0},
                     {"rise", rise},
                     {"born_at", born}});
  m.auxiliary["next_id"] = id + 1;
  if (actor == BURST) {
    m.queue_presentation({{"kind", "actor_spawn_sound"}, {"actor", actor}, {"x", point.x}, {"owner", owner}});
  }
}

void level(RuntimeState& m, const Value& member) {
  if (m.run_active()) return;
  const int64_t uid = get_int(member, "uid");
  // A member outside the running session is still in the camp, so the burst goes to the camp
  // figure.
  const Vec2 at = m.training_running() && in_session(m, uid) ? student_point(m, uid) : camp_point(m, uid);
  spawn(m, BURST, uid, at);
}

void advance(RuntimeState& m, double delta) {
  if (!(delta > 0) || !std::isfinite(delta)) return;
  Value* objects = find(m.auxiliary, "objects");
  // With no effects the clock stands still, which is harmless as births are only measured against
  // it.
  if (!objects || !objects->is_array() || objects->empty()) return;
  const double clock = round_nano(get_real(m.auxiliary, "clock") + delta);
  m.auxiliary["clock"] = clock;
  const BattleContracts& c = BattleVisuals::contracts(m.data());
  Value kept = Value::array();
  for (Value& o : *objects) {
    // EPS drops an effect that rounding leaves just short of its end: with a lifetime of 1, an age
    // of 0.9999995 already counts as over.
    if (clock - get_real(o, "born_at") + EPS < BattleVisuals::effect_lifetime(c, get_int(o, "actor"))) {
      kept.push_back(std::move(o));
    }
  }
  *objects = std::move(kept);
}

void sleeping(RuntimeState& m, double step) {
  if (!m.training_running()) return;
  const double elapsed = get_real(m.training, "elapsed");
  const Value& actions = get(m.training, "actions");
  for (const Value& s : get_array(m.training, "students")) {
    const int64_t uid = as_int(s);
    const Value& unit = get(actions, std::to_string(uid));
    if (get_text(unit, "phase") != "sleep" || m.member_index(uid) < 0) continue;
    const double age = std::max(0.0, elapsed - get_real(unit, "start"));
    const double previous = std::max(0.0, age - step);
    // The elapsed time already includes this step, so a puff is due when a whole second lies
    // between the two ages. Age 3.1 after a step of 0.2 gives floors 3 and 2, hence a puff;
    // falling asleep at age 0 gives none.
    if (std::floor(age + EPS) > std::floor(previous + EPS)) spawn(m, PUFF, uid, student_point(m, uid), 20, 20);
  }
}

BattleVisuals::Picture picture(const RuntimeState& m, const Value& object, double extra) {
  // The picture's image lives in the contract, which outlives the copy.
  return BattleVisuals::picture(BattleVisuals::contracts(m.data()), aged(m, object), extra);
}

Vec2 canvas_point(const RuntimeState& m, const Value& object, double camera, double extra) {
  const BattleVisuals::Point p = BattleVisuals::position_at(BattleVisuals::contracts(m.data()), aged(m, object), extra);
  return {p.x - camera, 1337.0 - p.y};
}

bool valid(const Value& state, const Value& visual_contract) { return RecordChecks::auxiliary(state, visual_contract); }

Vec2 camp_point(RuntimeState& m, int64_t uid) {
  Vec2 p = CampActors::point(m, uid);
  // An unknown uid gets the camp origin from CampActors::point, which becomes x 0 here.
  p.x -= CAMP_ORIGIN_X;
  return p;
}

Vec2 student_point(RuntimeState& m, int64_t uid) {
  const int64_t at = m.member_index(uid);
  if (at < 0 || !m.training_running()) return TrainingMotion::student_position(m, uid);
  // A copy, so the record stays intact whatever happens to m.members during the call.
  const Value member = m.members[static_cast<size_t>(at)];
  return TrainingActions::student_sample(m, member, get_real(m.training, "elapsed")).point;
}

}  // namespace tovel::AuxiliaryEffects
