/*
 * Runs two timed scenes from clocks the caller moves on: party members running in, and loot chests
 * falling. For the run-in, begin() fixes each runner's path and speed, advance() moves the age and
 * sounds the footsteps, and positions, camera and frames are computed from time. The chest view
 * matches its slots to the dungeon's loot in sync(), which step() and rows() call themselves, and
 * derives each fall from the slot's birth time. Neither part changes the loot or the members it
 * reads.
 */
#include "shell/BattleCompanions.hpp"

#include <algorithm>
#include <cmath>

#include "camp/CampActors.hpp"
#include "dungeon/RoleActorParameters.hpp"
#include "model/RuntimeState.hpp"

namespace tovel {

namespace {

constexpr const char* JOBS = "2_职业配置表_Table";
constexpr const char* ANIMATIONS = "2_角色动画配置表_Table";
constexpr double FRAME_EPSILON = 0.000001;

// The small addition keeps a time of exactly n intervals on frame n when the division comes out a
// hair below it.
int64_t frame_at(double t) { return static_cast<int64_t>(std::floor(t / BattleApproach::FRAME_INTERVAL + FRAME_EPSILON)); }

// C++ keeps the sign of the left side in %, so -1 over 4 gives -1; adding n and reducing again
// gives 3. n must be positive.
int64_t positive_mod(int64_t a, int64_t n) { return ((a % n) + n) % n; }

}  // namespace

// ---------------------------------------------------------------- run-in

void BattleApproach::clear() {
  age = 0;
  duration = 0;
  runners.clear();
}

void BattleApproach::begin(RuntimeState& m, double camera_origin, double visible_right) {
  clear();
  origin = camera_origin;
  for (const Value& member : m.members) {
    if (as_int(get(member, "kind")) != 1) continue;
    const int64_t uid = as_int(get(member, "uid"));
    Runner r;
    r.role = as_int(get(member, "role"));
    r.start = CampActors::point(m, uid);
    double speed = RoleActorParameters::value(m, member);
    // Written as a negation so that NaN takes the table's speed too. The floor of 1 keeps the
    // arrival division finite.
    if (!(speed > 0)) speed = std::max(1.0, m.number(JOBS, r.role, 3));
    // Never left of the start, so a member already past the edge gets distance 0 and arrives at
    // once.
    r.end_x = std::max(r.start.x, std::max(END_X, visible_right + SPRITE_MARGIN));
    const double distance = r.end_x - r.start.x;
    // Nobody takes longer than a reference run at their own pace.
    r.speed = speed * std::max(1.0, distance / REFERENCE_RUN);
    // The speed grows with distance beyond REFERENCE_RUN: over twice that run it is doubled, and
    // the arrival time equals that of a single reference run.
    r.arrival = distance / r.speed;
    // At least one frame, because the frame count is the divisor in positive_mod.
    r.frames = std::max<int64_t>(1, to_int(m.number(ANIMATIONS, r.role, 7)));
    // The table counts frames from 1 and the steps from 0. An entry of 0 becomes -1, which no step
    // matches, so that foot stays silent.
    r.feet[0] = to_int(m.number(ANIMATIONS, r.role, 10)) - 1;
    r.feet[1] = to_int(m.number(ANIMATIONS, r.role, 11)) - 1;
    duration = std::max(duration, r.arrival);
    runners.emplace_back(uid, r);
  }
}

double BattleApproach::camera(double at) const {
  const double r = 1 - std::clamp(at / CAMERA_DURATION, 0.0, 1.0);
  return origin + (CAMERA_X - origin) * (1 - r * r);
}

Vec2 BattleApproach::point(const Runner& runner, double at) const {
  return {std::min(runner.end_x, runner.start.x + at * runner.speed), runner.start.y};
}

std::string BattleApproach::frame_key(const Runner& runner) const {
  const int64_t f = frame_at(age);
  return "role" + std::to_string(runner.role) + "_move_" + std::to_string(1 + positive_mod(f, runner.frames));
}

const BattleApproach::Runner* BattleApproach::runner(int64_t uid) const {
  for (const auto& [id, r] : runners) {
    if (id == uid) return &r;
  }
  return nullptr;
}

// Returns the time the run-in did not need, for the caller to spend on what follows: a delta of
// 0.5 with 0.2 left returns 0.3. A delta that is not positive changes nothing and returns 0.
double BattleApproach::advance(double delta, const FootstepSink& footsteps) {
  if (!(delta > 0)) return std::max(0.0, delta);
  const double previous = age;
  const double used = std::max(0.0, std::min(delta, duration - age));
  age = std::min(duration, age + used);
  if (footsteps) {
    for (const auto& [uid, r] : runners) {
      (void)uid;
      const double stop = std::min(age, r.arrival);
      // This runner had already arrived before this call, so it has no steps left to sound.
      if (previous >= stop) continue;
      // Starts after the frame reached last time, so no step sounds twice; only the very first
      // call includes frame 0.
      const int64_t first = previous > 0 ? frame_at(previous) + 1 : 0;
      const int64_t last = frame_at(stop);
      int sounded = 0;
      // A long frame only looks back two cycles, so it never floods the audio.
      for (int64_t n = std::max(first, last - 2 * r.frames + 1); n <= last && sounded < 2; ++n) {
        const int64_t step = positive_mod(n, r.frames);
        if (step != r.feet[0] && step != r.feet[1]) continue;
        const double t = static_cast<double>(n) * FRAME_INTERVAL;
        if (t >= r.arrival) break;
        // Position and camera are taken at the step's own time, not at the end of the delta, so
        // the sound comes from where the foot fell.
        footsteps(FOOTSTEP, point(r, t).x, camera(t));
        ++sounded;
      }
    }
  }
  return delta - used;
}

// ---------------------------------------------------------------- chests

bool QuestChestView::eligible(const RuntimeState& m) {
  if (get_text(m.dungeon, "state") != "finished") return false;
  const std::string reason = get_text(m.dungeon, "reason");
  return reason == "victory" || reason == "completed" || reason == "defeated" || reason == "timeout";
}

void QuestChestView::clear() {
  age = 0;
  slots.clear();
  opened.clear();
}

// Keeps the slots of loot still shown, so a chest holds its lane and fall when others are taken. A
// run that is no longer eligible drops everything, including the clock.
void QuestChestView::sync(const RuntimeState& m) {
  if (!eligible(m)) {
    clear();
    return;
  }
  const Value& loot = get_array(m.dungeon, "loot");
  std::vector<int64_t> visible;
  for (size_t i = 0; i < loot.size() && i < static_cast<size_t>(LANE_COUNT); ++i) visible.push_back(get_int(loot[i], "iid"));
  // Removal comes before placing, so lanes of taken chests are free again for the new ones.
  std::erase_if(slots, [&](const auto& entry) {
    return std::find(visible.begin(), visible.end(), entry.first) == visible.end();
  });
  for (int64_t iid : visible) {
    if (slots.count(iid)) continue;
    int64_t lane = positive_mod(iid - 1, LANE_COUNT);
    auto taken = [&](int64_t l) {
      return std::any_of(slots.begin(), slots.end(), [&](const auto& s) { return s.second.lane == l; });
    };
    // Tries the next lane, wrapping round, until one is free. There are no more visible chests
    // than lanes and stale slots are gone, so a free one exists.
    for (int64_t tries = 0; tries < LANE_COUNT && taken(lane); ++tries) lane = (lane + 1) % LANE_COUNT;
    Slot s;
    s.lane = lane;
    s.x = std::min(LANE_X_CAP, 50.0 * static_cast<double>(lane + 1));
    // The first chests start at 1.0, 1.1, 1.2 seconds and so on. One that shows up later starts no
    // earlier than the present age, so it falls from the top instead of appearing part way down.
    s.born = std::max(age, 1.0 + 0.1 * static_cast<double>(slots.size()));
    slots[iid] = s;
  }
}

bool QuestChestView::step(const RuntimeState& m, double delta) {
  sync(m);
  // Counted after sync, so removed loot does not look like a landing; the result is true only when
  // a chest reached the ground in this step.
  const int64_t before = landed_count(m);
  const double d = std::max(0.0, delta);
  age += d;
  for (Opened& o : opened) o.age += d;
  std::erase_if(opened, [](const Opened& o) { return o.age >= 1.0; });
  return landed_count(m) != before;
}

Vec2 QuestChestView::point(int64_t iid) const {
  auto it = slots.find(iid);
  const double x = it != slots.end() ? it->second.x : 375.0;
  const double born = it != slots.end() ? it->second.born : 0.0;
  const double t = std::max(0.0, age - born);
  // Starts at -63 and speeds up: after 0.1 seconds y is -63 + 100 + 20 = 57. GROUND_Y stops the
  // fall, which makes the >= test in landed_count and rows exact.
  return {x, std::min(GROUND_Y, -63 + 1000 * t + 2000 * t * t)};
}

int64_t QuestChestView::landed_count(const RuntimeState& m) const {
  if (!eligible(m)) return 0;
  int64_t n = 0;
  for (const Value& item : get_array(m.dungeon, "loot")) {
    const int64_t iid = get_int(item, "iid");
    if (slots.count(iid) && point(iid).y >= GROUND_Y) ++n;
  }
  return n;
}

std::vector<QuestChestView::Row> QuestChestView::rows(const RuntimeState& m) {
  std::vector<Row> out;
  if (!eligible(m)) return out;
  sync(m);
  for (const Value& item : get_array(m.dungeon, "loot")) {
    const int64_t iid = get_int(item, "iid");
    auto it = slots.find(iid);
    // Skips loot beyond the lanes, which has no slot, and chests whose fall has not begun.
    if (it == slots.end() || it->second.born > age) continue;
    Row r;
    r.iid = iid;
    r.point = point(iid);
    r.item = item;
    r.landed = r.point.y >= GROUND_Y;
    out.push_back(std::move(r));
  }
  return out;
}

// Holds its own copy of the point and icon, so the effect goes on after the loot's slot is gone.
// step() ages it and drops it after one second.
void QuestChestView::show_open(int64_t iid, Vec2 chest_point, const std::string& icon) {
  opened.push_back({iid, chest_point, icon, 0.0});
}

}  // namespace tovel
