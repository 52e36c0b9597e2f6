/*
 * A running training session is checked here for what the player sees: where units stand and walk,
 * what warriors decide to do, and the short-lived effects above them. Motion computes a pose from
 * the session and a time, TrainingActions moves the warriors' records forward in fixed steps of
 * 0.1 s and writes a behaviour log, and AuxiliaryEffects keeps its objects in the model. The tests
 * share the Floor fixture: tables are patched first, then the model is built, the party set and
 * the session started. Several tests then write straight into the session to reach a state
 * quickly, and most end by asking whether the result can be saved.
 */
#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "camp/AuxiliaryEffects.hpp"
#include "camp/TrainingActions.hpp"
#include "camp/TrainingFixture.hpp"
#include "camp/TrainingMotion.hpp"

namespace tovel {
namespace {

using test::Floor;
namespace Motion = TrainingMotion;

// Column 3 of this table holds the walking speed, which one test below sets to 0 for job 1.
constexpr const char* WARRIOR_JOBS = "2_职业配置表_Table";

// The reference points into the session itself, so a test can write through it to force a phase.
// Fetch it again after a step.
Value& unit(RuntimeState& m, int64_t uid) { return m.training["actions"][std::to_string(uid)]; }

// Steps the session `n` times through the real fixed step.
void steps(RuntimeState& m, int n) {
  // A failed ASSERT leaves this helper alone, not the calling test. The loop also ends early when
  // the session does.
  for (int i = 0; i < n && m.training_running(); ++i) ASSERT_TRUE(Growth::tick_step(m));
}

TEST(TrainingMotion, RestPointsAndTheCamera) {
  Floor f;
  const std::vector<int64_t> uids = f.party(6, 2);
  RuntimeState& m = f.m();
  ASSERT_TRUE(Growth::start(m));
  // Warriors rest 70 apart from 160, so the fifth is at 160 + 4 * 70 = 440. The sixth goes past
  // the teachers, who stand 65 apart from 550: 550 + 2 * 65 = 680.
  EXPECT_EQ(Motion::student_position(m, uids[0]).x, 160);
  EXPECT_EQ(Motion::student_position(m, uids[4]).x, 440);
  EXPECT_EQ(Motion::student_position(m, uids[5]).x, 680);  // right of both teachers
  // An unknown uid gets the first warrior's place; likewise a warrior's uid asked for as a teacher
  // gets the first teacher's place.
  EXPECT_EQ(Motion::student_position(m, 9999).x, 160);
  EXPECT_EQ(Motion::teacher_start_x(m, uids[6]), 550);
  EXPECT_EQ(Motion::teacher_start_x(m, uids[7]), 615);
  EXPECT_EQ(Motion::teacher_start_x(m, uids[0]), 550);

  ASSERT_TRUE(Growth::stop(m));
  struct Case {
    double manual, width, offset;
  };
  const double nan = std::nan("");
  // NaN means that no manual offset is set. A view of 1000 is 250 wider than 750, and half of
  // that, 125, is both the default and the lowest manual value; 900 is cut to 750.
  for (const Case& c : {Case{nan, 750, 0}, Case{nan, 1000, 125}, Case{300, 750, 300}, Case{900, 750, 750},
                        Case{-5, 1000, 125}}) {
    m.view_camera_offset = c.manual;
    m.view_visible_width = c.width;
    EXPECT_EQ(Motion::camera_offset(m), c.offset) << c.manual << " on " << c.width;
  }
}

TEST(TrainingMotion, TeachersFollowTheirSeedAndTheirTables) {
  Floor f;
  test::set_cell(f.tables, Motion::TEACHER_ANIMATIONS, 2, 2, 3);  // three attack frames
  test::set_cell(f.tables, Motion::TEACHER_JOBS, 3, 5, 0);        // a teacher who never walks
  // Building copies the tables into the model, so both patches must come before it.
  f.build();
  const std::vector<int64_t> uids = f.party(1, 1);
  RuntimeState& m = f.m();
  // Added after party, which empties the roster, and before start, so that this teacher of role 3
  // belongs to the session.
  const int64_t still = f.add(2, 3);
  ASSERT_TRUE(Growth::start(m));
  const int64_t walker = uids[1];
  std::set<std::string> clips;
  std::set<long> attack_lengths;
  std::vector<std::pair<double, Motion::TeacherPose>> forward;
  for (double t = 0; t < 600; t += 0.37) {
    const Motion::TeacherPose a = Motion::teacher_sample(m, walker, t);
    forward.push_back({t, a});
    // A second sample at the same time must not move the walk on: drawing a frame twice has to
    // give one pose.
    const Motion::TeacherPose b = Motion::teacher_sample(m, walker, t);
    EXPECT_EQ(a.point, b.point);
    EXPECT_EQ(std::string(a.clip), b.clip);
    clips.insert(a.clip);
    if (std::string(a.clip) == "attack") attack_lengths.insert(std::lround((a.until - a.phase_start) * 10));
    EXPECT_GE(a.point.x, 200 - 1e-9);
    const Motion::TeacherPose s = Motion::teacher_sample(m, still, t);
    EXPECT_NE(std::string(s.clip), "move");
    EXPECT_EQ(s.point.x, Motion::teacher_start_x(m, still));
  }
  EXPECT_EQ(clips, (std::set<std::string>{"attack", "move", "stand"}));
  // Going back in time replays the walk from its seed: the same poses.
  for (auto it = forward.rbegin(); it != forward.rend(); ++it) {
    const Motion::TeacherPose p = Motion::teacher_sample(m, walker, it->first);
    ASSERT_EQ(p.point, it->second.point) << it->first;
    ASSERT_EQ(p.until, it->second.until) << it->first;
    ASSERT_EQ(p.facing, it->second.facing) << it->first;
  }
  // Three frames at 5 a second last 0.6 s, and an attack runs for one to five whole rounds, hence
  // 6 to 30 tenths in multiples of 6.
  for (long tenths : attack_lengths) EXPECT_TRUE(tenths % 6 == 0 && tenths >= 6 && tenths <= 30) << tenths;
  // Not in the session (a warrior's uid, a stranger): standing at rest.
  const Motion::TeacherPose rest = Motion::teacher_sample(m, uids[0], 42);
  EXPECT_EQ(std::string(rest.clip), "stand");
  EXPECT_EQ(rest.point.x, 550);
  // A resting pose has no phase of its own, so its age is simply the time asked for.
  EXPECT_EQ(rest.clip_age, 42);
  // 0.45 s at 5 frames a second is 2.25, the third frame.
  EXPECT_EQ(Motion::teacher_frame(m, 2, "attack", 0.45), "teacher2_attack_3");
  EXPECT_EQ(Motion::teacher_frame(m, 1, "move", 1.6), "teacher1_move_1");  // 6 frames at 4 a second wrap
  // An unknown clip falls back to standing, and a negative age to the first frame.
  EXPECT_EQ(Motion::teacher_frame(m, 1, "sleep", -1), "teacher1_stand_1");
}

TEST(TrainingActions, UnitsChooseInTheFirstStepAndTraceWhatTheyDo) {
  Floor f;
  const std::vector<int64_t> uids = f.party(4, 2);
  RuntimeState& m = f.m();
  ASSERT_TRUE(Growth::start(m));
  // Warriors are due at 0.1 s, which is the end of the first step, so none of them idles through
  // it.
  for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(get_real(unit(m, uids[i]), "due"), 0.1);
  EXPECT_TRUE(TrainingActions::due(m, 0.1));
  steps(m, 1);
  for (int i = 0; i < 4; ++i) {
    const Value& u = unit(m, uids[i]);
    EXPECT_GT(get_real(u, "due"), 0.1) << i;
    EXPECT_GT(get_int(u, "teacher"), 0) << i;
  }
  // One trace for each of the four warriors.
  EXPECT_EQ(get_array(m.training, "behavior_log").size(), 4u);
  // Over a whole session: sleeps end in 5 to 15 whole seconds, walks stay
  // on the floor, every trace is one of the machine's kinds.
  std::vector<std::vector<double>> asleep(8);
  double last_time = 0;
  while (m.training_running()) {
    steps(m, 1);
    for (const Value& e : get_array(m.training, "behavior_log")) {
      const double t = get_real(e, "time");
      // The log is read again after each step; entries up to the last seen time were handled
      // before.
      if (t <= last_time) continue;
      const std::string kind = get_text(e, "kind");
      const size_t who = static_cast<size_t>(get_int(e, "uid"));
      if (kind == "sleep") asleep[who % 8].push_back(t);
      if (kind == "wake") {
        ASSERT_FALSE(asleep[who % 8].empty());
        // Both times come from the log, so rounding in the steps' sum is allowed for by the small
        // tolerance.
        const double slept = t - asleep[who % 8].back();
        EXPECT_NEAR(slept, std::round(slept), 1e-6);
        EXPECT_GE(slept, 5 - 1e-6);
        EXPECT_LE(slept, 15 + 1e-6);
      }
    }
    const Value& log = get_array(m.training, "behavior_log");
    if (!log.empty()) last_time = get_real(log.back(), "time");
    for (int i = 0; i < 4; ++i) {
      const double x = get_real(unit(m, uids[i]), "target_x");
      EXPECT_TRUE(x >= 100 && x <= 1400) << x;
    }
  }
  EXPECT_TRUE(f.saveable());
}

TEST(TrainingActions, AOneFrameAttackStrikesAtOnce) {
  Floor f;
  test::set_cell(f.tables, Motion::WARRIOR_ANIMATIONS, 1, 2, 1);
  test::set_cell(f.tables, Motion::WARRIOR_ANIMATIONS, 1, 8, 1);
  f.build();
  const std::vector<int64_t> uids = f.party(1, 1);
  RuntimeState& m = f.m();
  ASSERT_TRUE(Growth::start(m));
  steps(m, 1);
  Value& u = unit(m, uids[0]);
  // Puts the warrior at the end of a walk to the teacher that falls due in the next step, at 0.2
  // s.
  u["phase"] = "move";
  u["teacher"] = uids[1];
  u["due"] = 0.2;
  steps(m, 1);
  const Value& after = unit(m, uids[0]);
  EXPECT_EQ(get_text(after, "phase"), "attack");
  // With a single frame there is no wind-up, so the strike falls at 0.2 s, the moment of arrival,
  // and is settled within the same step.
  EXPECT_TRUE(get_bool(after, "hit_done"));
  EXPECT_DOUBLE_EQ(get_real(after, "strike_at"), 0.2);
  EXPECT_NEAR(get_real(after, "finish_at"), 0.26, 1e-9);
  const Value& log = get_array(m.training, "behavior_log");
  const std::string last = get_text(log.back(), "kind");
  EXPECT_TRUE(last == "hit" || last == "miss") << last;
  // The attack finishes at 0.26 s, so the step to 0.3 s passes its end and the warrior is back to
  // choosing.
  steps(m, 1);
  EXPECT_EQ(get_text(get_array(m.training, "behavior_log").back(), "kind"), "recover");
  EXPECT_EQ(get_text(unit(m, uids[0]), "phase"), "think");
}

TEST(TrainingActions, StillWarriorsAndTeacherlessFloorsStayPut) {
  Floor f;
  test::set_cell(f.tables, WARRIOR_JOBS, 1, 3, 0);  // walking speed 0
  f.build();
  const std::vector<int64_t> uids = f.party(1, 1);
  RuntimeState& m = f.m();
  ASSERT_TRUE(Growth::start(m));
  const double rest = get_real(unit(m, uids[0]), "x");
  std::set<std::string> kinds;
  // 300 steps are 30 s, long enough for the warrior to choose several times.
  for (int i = 0; i < 300; ++i) {
    steps(m, 1);
    EXPECT_EQ(get_real(unit(m, uids[0]), "x"), rest);
  }
  for (const Value& e : get_array(m.training, "behavior_log")) kinds.insert(get_text(e, "kind"));
  EXPECT_TRUE(kinds.count("immobile"));
  EXPECT_FALSE(kinds.count("move"));

  // With the teacher gone (tolerated, though no control dismisses one
  // mid-session) every thinking warrior goes idle again.
  Value& u = unit(m, uids[0]);
  u["phase"] = "think";
  // Due exactly one step ahead, so the next step has to make a choice without a teacher to turn
  // to.
  u["due"] = get_real(m.training, "elapsed") + 0.1;
  m.members.erase(m.members.begin() + m.member_index(uids[1]));
  const size_t traced = get_array(m.training, "behavior_log").size();
  steps(m, 1);
  EXPECT_EQ(get_text(unit(m, uids[0]), "phase"), "think");
  EXPECT_GT(get_real(unit(m, uids[0]), "due"), get_real(m.training, "elapsed"));
  // Going idle for want of a teacher moves the due time on but leaves no trace in the log.
  EXPECT_EQ(get_array(m.training, "behavior_log").size(), traced);
}

TEST(TrainingActions, OlderPosesSeedTheUnits) {
  Floor f;
  const std::vector<int64_t> uids = f.party(2, 1);
  RuntimeState& m = f.m();
  ASSERT_TRUE(Growth::start(m));
  // Without the action records, the poses are the sole source for where the warriors are.
  m.training.erase("actions");
  m.training["elapsed"] = 1.0;
  // The full entry walks from 160 to 360 in 2.0 s, strikes for 0.3 s and walks back in 2.0 s,
  // which ends at 4.3. The second entry has just a teacher and a start.
  m.training["poses"] = {{std::to_string(uids[0]),
                          {{"teacher", uids[2]}, {"start", 0.0}, {"from_x", 160.0}, {"from_y", 634.0},
                           {"attack_x", 360.0}, {"travel", 2.0}, {"strike", 0.3}, {"facing", 1.0}, {"until", 4.3}}},
                         {std::to_string(uids[1]), {{"teacher", uids[2]}, {"start", 0.5}}}};
  const Motion::Pose short_pose = TrainingActions::student_sample(m, f.member(uids[1]), 1.0);
  EXPECT_EQ(std::string(short_pose.clip), "move");  // a short entry is planned on the spot
  TrainingActions::initialize(m);
  EXPECT_DOUBLE_EQ(get_real(unit(m, uids[0]), "x"), 260.0);  // half way out at 1.0 s
  EXPECT_DOUBLE_EQ(get_real(unit(m, uids[1]), "x"), 230.0);  // a short pose starts at rest
  struct Case {
    double at, x;
    const char* clip;
    double facing;
  };
  const Value& full = get(get(m.training, "poses"), std::to_string(uids[0]));
  // 2.1 s lies within the strike, between 2.0 and 2.3. At 3.3 s the way back is half done, so x is
  // 260 again but facing left. 9.0 s is past the end, so the warrior stands at rest, facing right.
  for (const Case& c : {Case{1.0, 260, "move", 1}, Case{2.1, 360, "attack", 1}, Case{3.3, 260, "move", -1},
                        Case{9.0, 160, "stand", 1}}) {
    const Motion::Pose p = Motion::sample(full, c.at);
    EXPECT_NEAR(p.point.x, c.x, 1e-9) << c.at;
    EXPECT_EQ(std::string(p.clip), c.clip) << c.at;
    EXPECT_EQ(p.facing, c.facing) << c.at;
  }
  EXPECT_TRUE(f.saveable());
}

TEST(CampEffects, BurstsAndPuffsLiveInTheModel) {
  Floor f;
  const std::vector<int64_t> uids = f.party(1, 1);
  RuntimeState& m = f.m();
  // Emptied so that the sound found below can come from this spawn alone.
  m.pending_presentations = Value::array();
  AuxiliaryEffects::spawn(m, AuxiliaryEffects::BURST, uids[0], {400, 634});
  EXPECT_EQ(get_int(m.auxiliary, "next_id"), 2);
  const Value first = get_array(m.auxiliary, "objects")[0];
  EXPECT_EQ(get_int(first, "id"), 1);
  // Heights are stored upwards from 1373, so a floor y of 634 becomes 739.
  EXPECT_EQ(get_real(first, "origin_y"), 1373 - 634);
  const double rise = get_real(first, "rise");
  EXPECT_TRUE(rise >= 40 && rise <= 60 && rise == std::floor(rise)) << rise;
  ASSERT_FALSE(m.pending_presentations.empty());
  EXPECT_EQ(get_text(m.pending_presentations.back(), "kind"), "actor_spawn_sound");
  // The camera offset of 100 is taken from x: 400 - 100 = 300.
  const Vec2 drawn = AuxiliaryEffects::canvas_point(m, first, 100);
  EXPECT_EQ(drawn.x, 300);
  EXPECT_NEAR(drawn.y, 1337 - (1373 - 634), 1e-9);  // born: no rise yet
  // Dropped in the first advance after its life (1.2 s) is over.
  AuxiliaryEffects::advance(m, 1.2 - 0.0000005);
  EXPECT_TRUE(get_array(m.auxiliary, "objects").empty());

  // A level-up during a run shows nothing.
  m.dungeon = test::tower_run(uids[0], "running");
  AuxiliaryEffects::level(m, f.member(uids[0]));
  EXPECT_EQ(get_int(m.auxiliary, "next_id"), 2);
  // A running expedition would also make Growth::start below refuse.
  m.dungeon = test::tower_run(uids[0], "finished");

  // During training: over the warrior's training point, and a puff for each
  // whole second asleep.
  ASSERT_TRUE(Growth::start(m));
  AuxiliaryEffects::level(m, f.member(uids[0]));
  EXPECT_EQ(get_real(get_array(m.auxiliary, "objects").back(), "origin_x"),
            AuxiliaryEffects::student_point(m, uids[0]).x);
  EXPECT_EQ(get_real(get_array(m.auxiliary, "objects").back(), "origin_x"), 160);
  Value& u = unit(m, uids[0]);
  u["phase"] = "sleep";
  u["start"] = 0.0;
  const int64_t before = get_int(m.auxiliary, "next_id");
  for (int i = 1; i <= 70; ++i) {
    // Setting tenths from the counter keeps whole seconds exact, where adding 0.1 seventy times
    // would drift. Asleep since 0.0, the warrior passes seven whole seconds and so gives seven
    // puffs.
    m.training["elapsed"] = std::round(i) / 10.0;
    AuxiliaryEffects::sleeping(m, 0.1);
  }
  EXPECT_EQ(get_int(m.auxiliary, "next_id") - before, 7);
  EXPECT_EQ(get_int(get_array(m.auxiliary, "objects").back(), "actor"), AuxiliaryEffects::PUFF);
  // The puff appears 20 to the right of the warrior's place at 160.
  EXPECT_EQ(get_real(get_array(m.auxiliary, "objects").back(), "origin_x"), 180);
  EXPECT_TRUE(f.saveable());
}

}  // namespace
}  // namespace tovel
