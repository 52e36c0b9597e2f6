/*
 * Drives each warrior student through think, move, attack and back to think, with sleep as a side
 * branch. The state is one record per warrior under the training record's "actions", and its "due"
 * field tells when the next transition falls. step creates missing records, then runs the
 * transitions that are due at the session's elapsed time; the random draws and rule effects of the
 * machine happen there. sample turns a record into a pose without changing it, so drawing at any
 * rate leaves the course alone. due lets a caller learn beforehand whether a step would have work.
 */
#include "camp/TrainingActions.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "dungeon/RoleActorParameters.hpp"
#include "heroes/Growth.hpp"
#include "heroes/GrowthTraining.hpp"
#include "model/RuntimeState.hpp"

namespace tovel::TrainingActions {

using TrainingMotion::FOOT_Y;

namespace {

constexpr double EPS = 0.000001;

Value* unit_of(RuntimeState& m, int64_t uid) {
  Value* actions = find(m.training, "actions");
  if (!actions || !actions->is_object()) return nullptr;
  Value* unit = find(*actions, std::to_string(uid));
  return unit && unit->is_object() ? unit : nullptr;
}

// Appends to the behaviour log, making it anew if it is absent or not an array. The phase recorded
// is the one after the transition, so callers change the unit first.
void trace(RuntimeState& m, const Value& unit, const char* kind) {
  Value* log = find(m.training, "behavior_log");
  if (!log || !log->is_array()) {
    m.training["behavior_log"] = Value::array();
    log = find(m.training, "behavior_log");
  }
  log->push_back({{"time", get_real(m.training, "elapsed")},
                  {"uid", get_int(unit, "uid")},
                  {"teacher", get_int(unit, "teacher")},
                  {"kind", kind},
                  {"phase", get(unit, "phase")}});
  // The oldest entries go first: at 2001 entries one is dropped, so the saved log stays within
  // TRACE_LIMIT.
  if (log->size() > TRACE_LIMIT) log->erase(log->begin(), log->begin() + static_cast<long>(log->size() - TRACE_LIMIT));
}

// Takes one random draw through think_time, so moving this call among the other draws changes
// everything drawn after it.
void go_idle(RuntimeState& m, Value& unit, const Value& member, double now) {
  unit["phase"] = "think";
  unit["start"] = now;
  unit["due"] = now + think_time(m, member);
}

double hero_trait(const RuntimeState& m, const Value& member, int64_t id) {
  return Growth::trait_value(m, get(member, "raw"), id);
}

// Returns whether the step must be committed.
bool choose(RuntimeState& m, Value& unit, const Value& member, double now) {
  std::vector<int64_t> teachers;
  // Students of the session may outlive a teacher's place in the roster, so teachers no longer
  // among the members are left out before the draw.
  for (const Value& t : get_array(m.training, "teachers")) {
    const int64_t uid = as_int(t);
    if (m.member_index(uid) >= 0) teachers.push_back(uid);
  }
  if (teachers.empty()) {
    go_idle(m, unit, member, now);
    return false;
  }
  const int64_t teacher = teachers[static_cast<size_t>(m.rng.randi_range(0, static_cast<int64_t>(teachers.size()) - 1))];
  unit["teacher"] = teacher;
  const int64_t uid = get_int(unit, "uid");
  // Trait 65 scales trait 38 down: at 0.25 three quarters of the chance to doze off remain, at 1
  // none.
  if (Growth::chance(m, hero_trait(m, member, 38) * (1.0 - hero_trait(m, member, 65)))) {
    unit["phase"] = "sleep";
    unit["start"] = now;
    unit["due"] = now + static_cast<double>(m.rng.randi_range(5, 15));
    m.queue_sound_id(6);
    Growth::behavior_internal(m, uid, 2);
    trace(m, unit, "sleep");
    return true;
  }
  if (!Growth::chance(m, 8000)) {
    go_idle(m, unit, member, now);
    const bool lost = Growth::behavior_internal(m, uid, 1);
    trace(m, unit, "idle");
    return lost;
  }
  // The teacher is sampled once, at the moment of choosing. The warrior walks to that spot even if
  // the teacher moves on meanwhile.
  const double target = TrainingMotion::teacher_sample(m, teacher, now).point.x;
  const int64_t job = get_int(member, "role");
  const double reach = std::max(1.0, m.number(TrainingMotion::WARRIOR_JOBS, job, 13));
  const double x = get_real(unit, "x");
  const double facing = target >= x ? 1.0 : -1.0;
  // The stopping distance is a whole number from half the reach up to the full reach: reach 75
  // draws from 38 to 75. The floor of 1 on reach keeps near from exceeding far, since reach 1
  // gives 1 and 1.
  const int64_t near = to_int(std::ceil(reach * 0.5));
  const int64_t far = std::max<int64_t>(1, to_int(std::floor(reach)));
  const double gap = static_cast<double>(m.rng.randi_range(near, far));
  unit["facing"] = facing;
  unit["from_x"] = x;
  // Stops on the warrior's own side of the teacher: from x 300 towards 900 with gap 50 the target
  // is 850. The clamp keeps it well inside the floor the save accepts.
  unit["target_x"] = std::clamp(target - facing * gap, 100.0, 1400.0);
  const double speed = std::max(0.0, RoleActorParameters::value(m, member));
  // Comes before the division by speed below. The facing already written still shows, while from_x
  // and target_x have no effect on a thinking unit's pose.
  if (!(speed > 0)) {
    go_idle(m, unit, member, now);
    trace(m, unit, "immobile");
    return false;
  }
  const double walk = std::max(0.01, std::fabs(get_real(unit, "target_x") - x) / speed);
  unit["move_duration"] = walk;
  unit["phase"] = "move";
  unit["start"] = now;
  unit["due"] = now + walk;
  trace(m, unit, "move");
  return false;
}

// The arrival fixes x at the target, which until then sample only worked out from from_x and
// target_x.
void attack(RuntimeState& m, Value& unit, const Value& member, double now) {
  unit["x"] = get_real(unit, "target_x");
  unit["phase"] = "attack";
  unit["start"] = now;
  unit["hit_done"] = false;
  const int64_t job = get_int(member, "role");
  const int64_t frames = std::max<int64_t>(1, to_int(m.number(TrainingMotion::WARRIOR_ANIMATIONS, job, 2)));
  // Column 8 is a frame number counted from 1, hence the - 1. With 10 frames and a strike on frame
  // 6 at time 12, the strike falls at 12.30 and the end at 12.60.
  const double strike = std::max(0.0, (m.number(TrainingMotion::WARRIOR_ANIMATIONS, job, 8) - 1) * FRAME_SECONDS);
  const double length = static_cast<double>(frames) * FRAME_SECONDS;
  const double finish = now + length;
  // A strike frame beyond the clip is pulled to just before its end, so the strike still precedes
  // the recovery.
  const double strike_at = now + std::min(strike, std::max(0.0, length - 0.000001));
  unit["finish_at"] = finish;
  unit["strike_at"] = strike_at;
  // The first due time is the strike; after it, step moves due on to finish_at and the same phase
  // runs out from there.
  unit["due"] = std::min(strike_at, finish);
  trace(m, unit, "attack");
}

}  // namespace

double think_time(RuntimeState& m, const Value& member) {
  const double iq = as_real(get(get(member, "raw"), 6));
  const double cap = std::max(1.0, m.constant(55));
  // A higher iq narrows the draw. At half the cap, floor(100 + 5 * 0.5) is 102, so the draw is
  // 1.00 to 1.02; at the cap it is exactly 1.00, and at zero up to 1.05. Trait 37 then scales the
  // result, which is held to at least 0.1.
  const int64_t high = to_int(std::floor(100 + 5 * (1 - std::clamp(iq / cap, 0.0, 1.0))));
  const double draw = static_cast<double>(m.rng.randi_range(100, std::max<int64_t>(100, high))) / 100.0;
  return std::max(0.1, draw * (1 + hero_trait(m, member, 37)));
}

void initialize(RuntimeState& m) {
  // Once "actions" exists this does nothing, so step can call it every time without resetting
  // warriors in mid-course.
  if (!m.training_running() || has(m.training, "actions")) return;
  const double now = get_real(m.training, "elapsed");
  const Value& poses = get(m.training, "poses");
  Value actions = Value::object();
  for (const Value& student : get_array(m.training, "students")) {
    const int64_t uid = as_int(student);
    const int64_t at = m.member_index(uid);
    if (at < 0 || get_int(m.members[static_cast<size_t>(at)], "kind") != 1) continue;
    double x = TrainingMotion::student_position(m, uid).x;
    const Value& old = get(poses, std::to_string(uid));
    // A pose with a planned walk puts the warrior where that walk has brought it by now, so it
    // doesn't jump back to its rest point.
    if (old.is_object() && has(old, "travel")) x = TrainingMotion::sample(old, now).point.x;
    // An older pose may stand beyond the floor the save accepts.
    x = std::clamp(x, 0.0, 1500.0);
    actions[std::to_string(uid)] = {{"uid", uid},       {"phase", "think"}, {"x", x},
                                    {"y", FOOT_Y},      {"from_x", x},      {"target_x", x},
                                    {"start", now},     {"due", now + 0.1}, {"move_duration", 0.1},
                                    {"teacher", 0},     {"facing", 1.0},    {"hit_done", false},
                                    {"strike_at", 0.0}, {"finish_at", 0.0}};
  }
  m.training["actions"] = std::move(actions);
  m.training["behavior_log"] = Value::array();
}

bool due(const RuntimeState& m, double next_time) {
  if (!m.training_running()) return false;
  const Value* actions = find(m.training, "actions");
  // Without units there is work all the same, because step has to create them.
  if (!actions || !actions->is_object()) return true;
  for (const Value& unit : *actions)
    if (get_real(unit, "due") <= next_time + EPS) return true;
  return false;
}

bool step(RuntimeState& m) {
  if (!m.training_running()) return false;
  initialize(m);
  const double now = get_real(m.training, "elapsed");
  bool eventful = false;
  // Held as a local value, not a reference into the training record, because the transitions below
  // write to that record.
  const Value students = get_array(m.training, "students");
  for (const Value& s : students) {
    const int64_t uid = as_int(s);
    const int64_t at = m.member_index(uid);
    if (at < 0) continue;
    Value* unit = unit_of(m, uid);
    if (!unit) continue;
    // Some transitions follow at once: with strike frame 1, arrival, attack and hit all fall in
    // the same step. The limit bounds such chains, and a unit still due afterwards goes on in the
    // next step.
    for (int64_t i = 0; i < TRANSITIONS_PER_STEP; ++i) {
      if (get_real(*unit, "due") > now + EPS) break;
      // Members may be rewritten by the rules below; read the record afresh.
      const Value member = m.members[static_cast<size_t>(m.member_index(uid))];
      const std::string phase = get_text(*unit, "phase");
      if (phase == "think") {
        eventful = choose(m, *unit, member, now) || eventful;
      } else if (phase == "move") {
        attack(m, *unit, member, now);
      } else if (phase == "sleep") {
        go_idle(m, *unit, member, now);
        trace(m, *unit, "wake");
      } else if (phase == "attack" && !get_bool(*unit, "hit_done")) {
        (*unit)["hit_done"] = true;
        // Trait 43 is the chance to miss. Only a miss calls the rules here; a hit just goes into
        // the log.
        if (Growth::chance(m, hero_trait(m, member, 43))) {
          eventful = Growth::behavior_internal(m, uid, 3) || eventful;
          trace(m, *unit, "miss");
        } else {
          trace(m, *unit, "hit");
        }
        (*unit)["due"] = get_real(*unit, "finish_at");
      } else {
        // Reached when an attack has run out, and also for a phase text the machine doesn't know,
        // which returns such a unit to thinking.
        go_idle(m, *unit, member, now);
        trace(m, *unit, "recover");
      }
      // Fetched again after each transition, because that ran rule code with the whole model in
      // hand; the warrior's turn ends if its unit is gone.
      unit = unit_of(m, uid);
      if (!unit) break;
    }
  }
  return eventful;
}

TrainingMotion::Pose sample(const Value& unit, double now) {
  TrainingMotion::Pose p;
  const double start = get_real(unit, "start");
  const double age = std::max(0.0, now - start);
  const std::string phase = get_text(unit, "phase");
  double x = get_real(unit, "x");
  if (phase == "move") {
    // From 300 to 850 over 5 seconds, age 2 gives t 0.4 and x 520. The clamp holds an overdue
    // walker at its target until step begins the attack.
    const double t = std::clamp(age / std::max(0.01, get_real(unit, "move_duration", 0.1)), 0.0, 1.0);
    x = get_real(unit, "from_x") + (get_real(unit, "target_x") - get_real(unit, "from_x")) * t;
    p.clip = "move";
  } else if (phase == "attack") {
    p.clip = "attack";
  } else if (phase == "sleep") {
    p.clip = "sleep";
  } else {
    p.clip = "stand";
  }
  p.point = {x, FOOT_Y};
  p.clip_age = age;
  p.facing = get_real(unit, "facing", 1.0) < 0 ? -1.0 : 1.0;
  return p;
}

// Sources are tried from newest to oldest: the unit, a pose with a planned walk, a pose with only
// a start, and last the rest point.
TrainingMotion::Pose student_sample(RuntimeState& m, const Value& member, double now) {
  const int64_t uid = get_int(member, "uid");
  const std::string key = std::to_string(uid);
  const Value& unit = get(get(m.training, "actions"), key);
  if (unit.is_object() && !unit.empty()) return sample(unit, now);
  const Value& old = get(get(m.training, "poses"), key);
  if (old.is_object() && has(old, "travel")) return TrainingMotion::sample(old, now);
  if (old.is_object() && has(old, "start")) {
    // The plan is rebuilt at each call and not stored, so its target follows the teacher's present
    // place.
    return TrainingMotion::sample(TrainingMotion::plan(m, member, get_int(old, "teacher"), get_real(old, "start")), now);
  }
  TrainingMotion::Pose p;
  p.point = TrainingMotion::student_position(m, uid);
  p.clip_age = now;
  return p;
}

}  // namespace tovel::TrainingActions
