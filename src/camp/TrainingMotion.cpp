/*
 * Works out where teachers and students stand, walk and strike as a function of session time. A
 * teacher's walk is a chain of random clips whose seed comes from the session and its uid, so any
 * moment can be worked out again without saving the walk. teacher_sample follows the chain to the
 * asked time and keeps the last clip in a memo per thread; camera_offset, teacher_position and
 * plan build on it. A student's visit is instead a small record made by plan and read back by
 * sample. Rest places follow from the order of the roster and of the student list.
 */
#include "camp/TrainingMotion.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "base/Rng.hpp"
#include "base/StageBounds.hpp"
#include "dungeon/RoleActorParameters.hpp"
#include "model/RuntimeState.hpp"

namespace tovel::TrainingMotion {

namespace {

constexpr double EPS = 0.000001;
// Bounds the work of one walk. The count travels with the memoised walk, so it covers the whole
// course and not a single call.
constexpr int64_t MAX_CLIPS = 10000;

// FNV-1a 64: the same seed text gives the same teacher on every build.
uint64_t fnv1a(std::string_view text) {
  uint64_t h = 14695981039346656037ull;
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

double lerp(double a, double b, double t) { return a + (b - a) * t; }

// What a teacher's walk depends on; equal keys walk alike.
struct WalkKey {
  int64_t session = 0;
  int64_t uid = 0;
  // The walk starts here, and a roster change can shift it, so a walk memoised for the old place
  // no longer matches.
  double rest = 0;
  double speed = 0;
  // Seconds for one pass of the attack clip.
  double attack_play = 0;
  bool operator==(const WalkKey&) const = default;
};

// A teacher's walk through its clips, standing at the start of one.
struct Walk {
  // Copied along with the walk, so a resumed walk draws the same numbers as one replayed from the
  // start.
  Rng rng;
  const char* clip = "stand";
  double start = 0, duration = 0, facing = 1, x = 0, target = 0;
  int64_t clips = 0;

  static Walk begin(const WalkKey& key) {
    // Large enough: 15 characters of prefix, two numbers of up to 20, a colon and the end mark
    // make 57.
    char seed[64];
    std::snprintf(seed, sizeof seed, "teacher-motion:%lld:%lld", static_cast<long long>(key.session),
                  static_cast<long long>(key.uid));
    Walk w;
    w.rng = Rng(fnv1a(seed));
    w.x = w.target = key.rest;
    // The order of draws here and in next is part of the result: swapping two of them gives every
    // teacher a different course.
    w.duration = static_cast<double>(w.rng.randi_range(80, 120)) / 100.0;
    w.facing = w.rng.randi_range(0, 1) == 0 ? 1.0 : -1.0;
    return w;
  }

  // The clip has ended: draw the next one.
  void next(const WalkKey& key) {
    // The old target becomes the new x. Clips without movement leave target alone, so x and target
    // stay equal until the next move.
    x = target;
    start += duration;
    // Picks up to 2000 attack, 2001 to 4000 walk, and the rest stand. At speed 0 the walking share
    // falls to standing, which also avoids dividing by zero.
    const int64_t pick = rng.randi_range(1, 10000);
    if (pick <= 2000) {
      clip = "attack";
      facing = rng.randi_range(0, 1) == 0 ? 1.0 : -1.0;
      // Whole passes of the clip: 6 frames at 0.2 seconds last 1.2, so the attack runs from 1.2 to
      // 6 seconds.
      duration = key.attack_play * static_cast<double>(rng.randi_range(1, 5));
    } else if (pick <= 4000 && key.speed > 0) {
      clip = "move";
      target = static_cast<double>(rng.randi_range(200, 1300));
      facing = target >= x ? 1.0 : -1.0;
      duration = std::max(0.01, std::fabs(target - x) / key.speed);
    } else {
      clip = "stand";
      duration = static_cast<double>(rng.randi_range(80, 120)) / 100.0;
    }
  }
};

// The last clip reached per teacher, a few teachers deep; a plain memo of a
// pure function, so it never changes what a call returns.
struct WalkCache {
  struct Entry {
    WalkKey key;
    Walk walk;
    bool used = false;
  };
  std::array<Entry, 16> entries{};
  size_t next_slot = 0;

  Entry* find(const WalkKey& key) {
    for (Entry& e : entries)
      if (e.used && e.key == key) return &e;
    return nullptr;
  }
  void store(const WalkKey& key, const Walk& walk) {
    Entry* e = find(key);
    if (!e) {
      e = &entries[next_slot];
      // A full memo gives up its slots in turn. A teacher pushed out only costs a replay from its
      // first clip.
      next_slot = (next_slot + 1) % entries.size();
    }
    *e = {key, walk, true};
  }
};

WalkCache& walk_cache() {
  // One memo per thread, so callers on different threads need no lock.
  thread_local WalkCache cache;
  return cache;
}

const Value* member_of(const RuntimeState& m, int64_t uid) {
  for (const Value& member : m.members)
    if (get_int(member, "uid") == uid) return &member;
  return nullptr;
}

bool listed(const Value& list, int64_t uid) {
  if (!list.is_array()) return false;
  for (const Value& v : list)
    if (as_int(v) == uid) return true;
  return false;
}

// Counts every teacher in the roster, in the session or not, because teacher_start_x gives each of
// them a place.
int64_t roster_teachers(const RuntimeState& m) {
  int64_t n = 0;
  for (const Value& member : m.members)
    if (get_int(member, "kind") == 2) ++n;
  return n;
}

}  // namespace

double teacher_start_x(const RuntimeState& m, int64_t uid) {
  int64_t index = 0;
  for (const Value& member : m.members) {
    if (get_int(member, "kind") != 2) continue;
    // Places go by roster order among teachers, so the third teacher stands two spacings to the
    // right of the first. An unknown uid gets the first place.
    if (get_int(member, "uid") == uid) return TEACHER_START_X + static_cast<double>(index) * TEACHER_SPACING;
    ++index;
  }
  return TEACHER_START_X;
}

Vec2 teacher_position(const RuntimeState& m, int64_t uid) {
  if (!m.training_running()) return {teacher_start_x(m, uid), FOOT_Y};
  // sim_fraction adds the time since the last fixed step, so the position moves smoothly between
  // steps.
  const double now = get_real(m.training, "elapsed") + get_real(m.training, "sim_fraction");
  return teacher_sample(m, uid, now).point;
}

TeacherPose teacher_sample(const RuntimeState& m, int64_t uid, double now) {
  TeacherPose pose;
  const double rest = teacher_start_x(m, uid);
  now = std::isfinite(now) ? std::max(0.0, now) : 0.0;
  pose.point = {rest, FOOT_Y};
  const Value* member = member_of(m, uid);
  // A teacher outside the session stands at its rest place, with the pose's other fields left at
  // their defaults.
  if (!member || get_int(*member, "kind") != 2 || !listed(get(m.training, "teachers"), uid)) {
    pose.clip_age = now;
    return pose;
  }
  const int64_t job = get_int(*member, "role");
  const WalkKey key{get_int(m.training, "session"), uid, rest, std::max(0.0, m.number(TEACHER_JOBS, job, 5)),
                    std::max(0.2, m.number(TEACHER_ANIMATIONS, job, 2) * 0.2)};
  const double speed = key.speed;

  // Screens sample later and later times, so the walk resumes from the clip
  // the last call stopped in rather than replaying the whole course.
  Walk walk;
  WalkCache& cache = walk_cache();
  WalkCache::Entry* entry = cache.find(key);
  // A walk can only go forward, so a time before the memoised clip starts again from the first
  // clip.
  if (entry && entry->walk.start <= now) {
    walk = entry->walk;
  } else {
    walk = Walk::begin(key);
  }
  for (; walk.clips < MAX_CLIPS; ++walk.clips) {
    // A time within EPS of the end already belongs to the next clip. That clip may then start a
    // hair after now, which is why the age below is held to 0.
    if (now < walk.start + walk.duration - EPS) {
      cache.store(key, walk);
      const double age = std::max(0.0, now - walk.start);
      // Only "move" among the three clip names begins with m.
      const bool moving = walk.clip[0] == 'm';
      pose.point = {moving ? lerp(walk.x, walk.target, std::clamp(age / walk.duration, 0.0, 1.0)) : walk.x, FOOT_Y};
      pose.clip = walk.clip;
      pose.facing = walk.facing;
      pose.clip_age = age;
      pose.phase_start = walk.start;
      pose.until = walk.start + walk.duration;
      pose.speed = speed;
      return pose;
    }
    walk.next(key);
  }
  // Past the clip limit the teacher stands at its last target for good; until is set a second
  // ahead of whatever time is asked.
  pose.point = {walk.target, FOOT_Y};
  pose.clip = "stand";
  pose.facing = walk.facing;
  pose.clip_age = 0.0;
  pose.phase_start = now;
  pose.until = now + 1.0;
  pose.speed = speed;
  return pose;
}

double camera_offset(const RuntimeState& m) {
  double offset = 0.0;
  // A finite offset set by the view wins. Otherwise the camera follows the last listed teacher,
  // and outside a session it rests at 0 before the bounds apply.
  if (std::isfinite(m.view_camera_offset)) {
    offset = m.view_camera_offset;
  } else if (m.training_running()) {
    const Value& teachers = get(m.training, "teachers");
    if (teachers.is_array() && !teachers.empty()) {
      const double now = get_real(m.training, "elapsed") + get_real(m.training, "sim_fraction");
      offset = teacher_sample(m, as_int(teachers.back()), now).point.x - TEACHER_START_X;
    }
  }
  return StageBounds::constrain(offset, m.view_visible_width);
}

std::string teacher_frame(const RuntimeState& m, int64_t role, std::string_view clip, double age) {
  const bool attack = clip == "attack";
  const int64_t column = attack ? 2 : clip == "move" ? 3 : 1;
  const int64_t count = std::max<int64_t>(1, to_int(m.number(TEACHER_ANIMATIONS, role, column)));
  const double fps = attack ? 5.0 : 4.0;
  const double a = std::isfinite(age) ? std::max(0.0, age) : 0.0;
  // Frames count from 1 and wrap: age 1.3 in a 4-frame attack gives trunc(6.5) = 6, 6 % 4 = 2, so
  // frame 3.
  const int64_t frame = to_int(std::trunc(a * fps)) % count + 1;
  const char* name = attack ? "attack" : column == 3 ? "move" : "stand";
  return "teacher" + std::to_string(role) + "_" + name + "_" + std::to_string(frame);
}

double rest_x(int64_t index, int64_t teachers) {
  if (index < LEFT_STUDENTS) return 160.0 + static_cast<double>(index) * STUDENT_SPACING;
  // The teachers' row lies between the two groups. With 3 teachers the first student on the right
  // stands one teacher spacing after the third.
  return TEACHER_START_X + static_cast<double>(teachers) * TEACHER_SPACING +
         static_cast<double>(index - LEFT_STUDENTS) * STUDENT_SPACING;
}

Vec2 student_position(const RuntimeState& m, int64_t uid) {
  // A uid not in the list keeps index 0 and so shares the first student's place.
  int64_t index = 0;
  const Value& students = get(m.training, "students");
  if (students.is_array()) {
    for (size_t i = 0; i < students.size(); ++i) {
      if (as_int(students[i]) == uid) {
        index = static_cast<int64_t>(i);
        break;
      }
    }
  }
  return {rest_x(index, roster_teachers(m)), FOOT_Y};
}

Value plan(RuntimeState& m, const Value& student, int64_t teacher_uid, double now) {
  const int64_t uid = get_int(student, "uid");
  const Vec2 from = student_position(m, uid);
  const Vec2 target = teacher_position(m, teacher_uid);
  const double facing = target.x >= from.x ? 1.0 : -1.0;
  const int64_t job = get_int(student, "role");
  const double reach = m.number(WARRIOR_JOBS, job, 13);
  // A student already within reach strikes from where it stands. Otherwise it stops at reach: from
  // 160 to a teacher at 900 with reach 100, attack_x is 800.
  const double attack_x = std::fabs(target.x - from.x) <= reach ? from.x : target.x - facing * reach;
  const double speed = std::max(1.0, RoleActorParameters::value(m, student));
  const double travel = std::max(0.01, std::fabs(attack_x - from.x) / speed);
  const double strike = std::max(0.3, m.number(WARRIOR_ANIMATIONS, job, 2) * 0.06);
  // until covers the way there, the strike and the way back. At speed 80 those 640 take 8 seconds,
  // and 10 frames strike for 0.6, so the visit ends 16.6 seconds after now.
  return {{"teacher", teacher_uid}, {"start", now},         {"from_x", from.x}, {"from_y", from.y},
          {"attack_x", attack_x},   {"travel", travel},     {"strike", strike}, {"facing", facing},
          {"until", now + 2 * travel + strike}};
}

Pose sample(const Value& pose, double now) {
  Pose p;
  // The phase follows from age alone. With travel 8 and strike 0.6 from x 160 to 800, age 4 is at
  // 480 going in, 8.3 is striking, 12.6 is at 480 again going back, and from 16.6 on the student
  // stands at 160. A time before the start counts as age 0.
  const double age = std::max(0.0, now - get_real(pose, "start"));
  const double travel = std::max(0.01, get_real(pose, "travel", 0.01));
  const double strike = get_real(pose, "strike");
  const double from = get_real(pose, "from_x");
  const double attack_x = get_real(pose, "attack_x", from);
  const double facing = get_real(pose, "facing", 1.0) < 0 ? -1.0 : 1.0;
  p.facing = facing;
  if (age < travel - EPS) {
    p.point.x = lerp(from, attack_x, age / travel);
    p.clip = "move";
    p.clip_age = age;
  } else if (age < travel + strike - EPS) {
    p.point.x = attack_x;
    p.clip = "attack";
    p.clip_age = age - travel;
  } else if (age < 2 * travel + strike - EPS) {
    p.point.x = lerp(attack_x, from, std::clamp((age - travel - strike) / travel, 0.0, 1.0));
    p.clip = "move";
    // The way back is walked facing away from the teacher; on standing again the student faces it
    // once more.
    p.facing = -facing;
    p.clip_age = age - travel - strike;
  } else {
    p.point.x = from;
    p.clip = "stand";
    p.clip_age = age - 2 * travel - strike;
  }
  p.point.y = FOOT_Y;
  return p;
}

}  // namespace tovel::TrainingMotion
