// The camp figures: where new poses stand, how they walk, turn and rest,
// the battle return line and the held figures.
#include <gtest/gtest.h>

#include <cmath>

#include "camp/CampActors.hpp"
#include "heroes/HeroesFixture.hpp"

namespace tovel::test {
namespace {

double x_of(const Value& pose) { return as_real(get(get(pose, "point"), 0)); }

struct Camp : Heroes {
  // Members and camp state are replaced together, so no pose survives from an earlier party. The
  // new state holds no poses until a test calls sync.
  RuntimeState& party(int warriors, int teachers = 0) {
    RuntimeState& s = m();
    s.members = Value::array();
    // The second argument cycles through 1, 2 and 3, so four warriors get 1, 2, 3, 1.
    for (int i = 0; i < warriors; ++i) add(1, 1 + i % 3);
    for (int i = 0; i < teachers; ++i) add(2, 101);
    s.camp_actors = CampActors::make();
    return s;
  }
};

TEST(CampActors, SyncMakesOnePosePerMemberAndForgetsLeavers) {
  Camp t;
  RuntimeState& s = t.party(3, 1);
  s.camp_actors.rng.set_seed(7);
  CampActors::sync(s);
  ASSERT_EQ(s.camp_actors.poses.size(), 4u);
  for (const auto& [key, pose] : s.camp_actors.poses.items()) {
    const double x = x_of(pose);
    EXPECT_GE(x, 695);
    EXPECT_LE(x, 1295);
    EXPECT_EQ(get_text(pose, "state"), "move");
    const double speed = get_real(pose, "speed");
    EXPECT_TRUE(speed >= 82 && speed <= 125) << key;
  }
  // Poses keep the order of the members, and teachers are added last, so the last pose is the
  // teacher's.
  EXPECT_TRUE(get_bool(s.camp_actors.poses.back(), "teacher"));
  // Spread out: every new figure found 26 px of room in a 600-wide range.
  for (const auto& [key, pose] : s.camp_actors.poses.items()) {
    // Pose keys are member uids written as text. The uid is passed along so that the figure is not
    // measured against itself.
    EXPECT_GE(CampActors::clearance(s.camp_actors, std::stoll(key), x_of(pose)), CampActors::SPAWN_SPACING) << key;
  }
  s.members.erase(s.members.begin());
  CampActors::sync(s);
  EXPECT_EQ(s.camp_actors.poses.size(), 3u);
}

TEST(CampActors, AloneTheFirstSpawnTryIsTakenAndClearanceIsInfinite) {
  Camp t;
  RuntimeState& s = t.party(1);
  s.camp_actors.rng.set_seed(11);
  // Copied before sync runs, so the copy replays the same draws. The test therefore also fixes
  // that the position is the first thing sync draws for a new figure.
  Rng copy = s.camp_actors.rng;
  CampActors::sync(s);
  const double first_try = copy.randf_range(695, 1295);
  EXPECT_DOUBLE_EQ(x_of(s.camp_actors.poses.front()), first_try);
  EXPECT_TRUE(std::isinf(CampActors::clearance(s.camp_actors, get_int(s.members[0], "uid"), 900)));
}

TEST(CampActors, EndsTurnFiguresAndABattleReturnWalksIntoTheRange) {
  Camp t;
  RuntimeState& s = t.party(2, 1);
  CampActors::sync(s);
  CampActorState& set = s.camp_actors;
  const int64_t uid = get_int(s.members[0], "uid");
  Value& pose = set.poses[std::to_string(uid)];
  // At either end the figure faces back into the range.
  struct Case {
    double x, facing, want;
  };
  for (const Case& c : {Case{1295, 1, -1}, Case{695, -1, 1}}) {
    pose["point"] = Value::array({c.x, 634.0});
    pose["facing"] = c.facing;
    // Set again for each case, so that both start from a walking figure whatever the step before
    // did.
    pose["state"] = "move";
    CampActors::advance_wanderer(set, uid, pose, 0.01);
    EXPECT_EQ(get_real(pose, "facing"), c.want) << c.x;
  }
  // The return line starts 46 px past the right edge, warriors only.
  const Value teacher_before = set.poses.back();
  CampActors::begin_battle_return(s, 1450);
  const Value& first = set.poses[std::to_string(uid)];
  EXPECT_DOUBLE_EQ(x_of(first), 1496);
  EXPECT_EQ(get_real(first, "facing"), -1);
  const double second = x_of(set.poses[std::to_string(get_int(s.members[1], "uid"))]);
  // The second warrior queues 30 to 49 px behind the first, so between 1526 and 1545 here.
  EXPECT_GE(second - 1496, 30);
  EXPECT_LE(second - 1496, 49);
  EXPECT_EQ(set.poses.back(), teacher_before);
  // Outside the range it walks left, neither turning nor resting.
  Value walker = first;
  // Both timers have run out, which inside the range would allow a turn or a rest; outside it the
  // figure must ignore them and keep walking in.
  walker["direction_left"] = -5.0;
  walker["move_for"] = 0.0;
  double before = x_of(walker);
  for (int i = 0; i < 20; ++i) CampActors::advance_wanderer(set, uid, walker, 0.1);
  EXPECT_LT(x_of(walker), before);
  EXPECT_EQ(get_text(walker, "state"), "move");
}

TEST(CampActors, RestNeedsRoomAndHeldFiguresStayPut) {
  Camp t;
  RuntimeState& s = t.party(10);
  CampActors::sync(s);
  CampActorState& set = s.camp_actors;
  // Ten figures in 600 px want 600 / 12 x 0.8 = 40, capped at 34.
  const int64_t uid = get_int(s.members[0], "uid");
  // The others stand 15 px apart from 1100 on, at least 100 px from the tested figure at 1000, so
  // only the neighbour placed by hand below can be too close.
  double spot = 1100;
  for (auto& [key, other] : set.poses.items()) {
    other["point"] = Value::array({spot, 634.0});
    spot += 15;
  }
  Value& pose = set.poses[std::to_string(uid)];
  pose["point"] = Value::array({1000.0, 634.0});
  // No walking time is left, so a rest is due at once, while the long direction time keeps a
  // random turn out of the test.
  pose["move_for"] = 0.0;
  pose["direction_left"] = 100.0;
  pose["facing"] = 1.0;
  // At 100 px per second a step of 0.01 s moves the figure 1 px, from 1000 to 1001. The neighbour
  // at 1031 is then exactly 30 px away, under the 34 needed.
  pose["speed"] = 100.0;
  // A neighbour 30 px away is too close to rest.
  set.poses[std::to_string(get_int(s.members[1], "uid"))]["point"] = Value::array({1031.0, 634.0});
  CampActors::advance_wanderer(set, uid, pose, 0.01);
  EXPECT_EQ(get_text(pose, "state"), "move");
  // Only positions are changed before the second try, so room alone decides. The rest must still
  // be due after the refusal, as the walking time is not cleared again.
  set.poses[std::to_string(get_int(s.members[1], "uid"))]["point"] = Value::array({1200.0, 634.0});
  pose["point"] = Value::array({1000.0, 634.0});
  CampActors::advance_wanderer(set, uid, pose, 0.01);
  EXPECT_EQ(get_text(pose, "state"), "sleep");
  const double rest = get_real(pose, "sleep_for");
  EXPECT_TRUE(rest >= 3 && rest <= 7);

  const Value still = set.poses[std::to_string(get_int(s.members[2], "uid"))];
  // The last argument lists the uids of held figures. The whole pose is compared afterwards, so
  // half a second may change neither its place nor its timers.
  CampActors::advance(s, 0.5, true, {get_int(s.members[2], "uid")});
  EXPECT_EQ(set.poses[std::to_string(get_int(s.members[2], "uid"))], still);
}

}  // namespace
}  // namespace tovel::test
