/*
 * Steps illusions and their shots through the hazard update to check walking, firing, hits and
 * removal, then tests the contact geometry on its own. idle_illusion leaves an actor one step away
 * from a decision, and a test overrides phase, clip or timer to reach another state. Hazards live
 * in one list inside the run, so tests find them by serial, and again after a step that may add or
 * remove entries.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "dungeon/BattleClock.hpp"
#include "dungeon/HazardFixture.hpp"

namespace tovel::test {
namespace {

namespace DH = DungeonHazards;

const SourceContract& source(RuntimeState& s) { return DungeonSource::contract(s.data()); }

// An illusion of `affix` placed at x, idle with its think time about to run out.
int64_t idle_illusion(HazardRun& t, int64_t affix, double x) {
  // Pairs each illusion affix with the actor it appears as. An affix missing here leaves the actor
  // at 0, so a new illusion needs its pair added.
  static const std::pair<int64_t, int64_t> actors[] = {{19, 128}, {20, 131}, {21, 123}, {22, 134},
                                                       {29, 136}, {30, 138}, {31, 141}};
  int64_t actor = 0;
  for (const auto& [a, id] : actors)
    if (a == affix) actor = id;
  const int64_t serial = t.place(affix, actor, x, 739, "npc");
  Value& h = t.hazard(serial);
  h["clip"] = "stand";
  // Shorter than the 0.02 s step, so the next update already makes the illusion choose.
  h["timer"] = 0.01;
  h["fired"] = false;
  return serial;
}

// The walk's target varies, hence twenty trials from each side; it must lie ahead of the way the
// illusion faces and within 100 to 1400.
TEST(Illusions, WalksFromTheEdgesTurnInwardAndStayInBounds) {
  HazardRun t;
  RuntimeState& s = t.run({{22, 1}});
  s.dungeon["armed"] = false;  // only walks
  for (int trial = 0; trial < 20; ++trial) {
    for (const auto& [x, facing] : {std::pair{150.0, 1}, std::pair{1350.0, -1}}) {
      const int64_t serial = idle_illusion(t, 22, x);
      DH::update_npc(s, t.hazard(serial), 0.02);
      const Value& h = t.hazard(serial);
      EXPECT_EQ(get_text(h, "phase"), "move");
      EXPECT_EQ(get_int(h, "facing"), facing) << x;
      EXPECT_GE(get_real(h, "target_x"), 100);
      EXPECT_LE(get_real(h, "target_x"), 1400);
      EXPECT_EQ(get_real(h, "target_x") > x, facing > 0);
    }
  }
}

// Drawing the roll regardless keeps the random sequence the same whether or not attacks are
// allowed. The two passes block the attack separately, first by being unarmed, then by a 5 s
// truce, and the illusion walks in both.
TEST(Illusions, TheAttackRollIsDrawnEvenUnarmedOrInATruce) {
  HazardRun t;
  RuntimeState& s = t.run({{22, 1}});
  for (bool armed : {false, true}) {
    s.dungeon["armed"] = armed;
    t.truce(armed ? 5.0 : 0.0);
    const int64_t serial = idle_illusion(t, 22, 700);
    std::vector<RngDraw> draws;
    s.rng.record_draws(&draws);
    DH::update_npc(s, t.hazard(serial), 0.02);
    s.rng.record_draws(nullptr);
    ASSERT_FALSE(draws.empty());
    EXPECT_EQ(draws[0], (RngDraw{'i', 1, 10000}));
    EXPECT_EQ(get_text(t.hazard(serial), "phase"), "move");
  }
}

// The same overlap is tried twice: standing idle over the hero gives no hit, charging gives one.
// At 300 px/s the charge covers 6 px in the step, and the other hero waits at 2000, out of reach.
TEST(Illusions, TheChargerHurtsOnlyWhileCharging) {
  HazardRun t;
  RuntimeState& s = t.run({{21, 1}});
  for (auto& [key, u] : s.dungeon["units"].items()) u["x"] = 2000.0;
  t.unit(0)["x"] = 700.0;
  const int64_t serial = idle_illusion(t, 21, 700);
  Value& h = t.hazard(serial);
  h["y"] = 760.0;
  h["timer"] = 50.0;
  EXPECT_TRUE(DH::step(s, 0.02).hits.empty());
  Value& again = t.hazard(serial);
  again["phase"] = "charge";
  again["target_x"] = 1400.0;
  again["speed"] = 300.0;
  const DH::StepResult r = DH::step(s, 0.02);
  ASSERT_EQ(r.hits.size(), 1u);
  EXPECT_EQ(r.hits[0].id, 21);
  // It never fires a shot.
  for (const Value& x : get_array(s.dungeon, "hazards")) EXPECT_NE(get_text(x, "kind"), "projectile");
}

TEST(Illusions, FiringAndTheEndOfTheAttackCanFallInOneStep) {
  HazardRun t;
  RuntimeState& s = t.run({{22, 1}});
  const int64_t serial = idle_illusion(t, 22, 700);
  Value& h = t.hazard(serial);
  h["phase"] = "attack";
  h["clip"] = "atk";
  h["clock"] = 0.0;
  const SourceActor& a = *source(s).find(134);
  ASSERT_LT(NPCMotion::fire_at(a), NPCMotion::end_at(a));
  // This one step runs past both the firing time and the end of the attack. The shot must still
  // leave exactly once and not be lost in the jump.
  DH::update_npc(s, h, NPCMotion::end_at(a) + 0.1);
  EXPECT_EQ(get_text(t.hazard(serial), "phase"), "idle");
  int shots = 0;
  for (const Value& x : get_array(s.dungeon, "hazards")) shots += get_text(x, "kind") == "projectile";
  EXPECT_EQ(shots, 1);
}

TEST(Shots, TheBoomerangIsHomeWhenItGoesAtOneAndAHalfSeconds) {
  HazardRun t;
  RuntimeState& s = t.run({{31, 1}});
  ModelHost host(s);
  for (int facing : {1, -1}) {
    const int64_t thrower = idle_illusion(t, 31, 700);
    t.hazard(thrower)["facing"] = facing;
    DH::spawn_projectile(host, t.hazard(thrower));
    Value shot = get_array(s.dungeon, "hazards").back();
    ASSERT_EQ(get_int(shot, "actor"), DH::BOOMERANG);
    const double start = get_real(shot, "start_x");
    double furthest = 0, last = start;
    int steps = 0;
    // 75 steps of 0.02 s make 1.5 s; the step after returns true and is not counted, so last keeps
    // the position at 1.5 s. The limit of 200 ends the loop if the shot never expires.
    while (!DH::advance_independent(host, shot, 0.02) && steps < 200) {
      furthest = std::max(furthest, std::fabs(get_real(shot, "x") - start));
      last = get_real(shot, "x");
      ++steps;
    }
    EXPECT_EQ(steps, 75);  // removed at the step after 1.5 s
    EXPECT_NEAR(last, start, 1e-9);
    // The halfway time, 0.75 s, falls between step 37 at 0.74 s and step 38 at 0.76 s, so the
    // furthest sampled point may miss 350 slightly.
    EXPECT_NEAR(furthest, 350, 1.0);
  }
}

TEST(Shots, TheShamanShotIsGoneOnItsFirstContact) {
  HazardRun t;
  RuntimeState& s = t.run({{30, 1}});
  for (auto& [key, u] : s.dungeon["units"].items()) u["x"] = 700.0;  // every hero in its path
  const int64_t serial = t.place(30, DH::SHAMAN_SHOT, 690, 720, "projectile");
  Value& h = t.hazard(serial);
  h["start_x"] = 690.0;
  h["duration"] = 4.0;
  h["distance"] = 1600.0;
  const DH::StepResult r = DH::step(s, 0.02);
  // Both heroes stand in reach, yet the first contact uses up the shot and the second hero is
  // spared.
  EXPECT_EQ(r.hits.size(), 1u);
  for (const Value& x : get_array(s.dungeon, "hazards")) EXPECT_NE(get_int(x, "serial"), serial);
}

TEST(Contact, CircleEdgesAndConcaveShapes) {
  HazardRun t;
  RuntimeState& s = t.run({{27, 1}});
  const SourceContract& c = source(s);
  const Value unit = {{"x", 500.0}, {"y", 634.0}};  // body box x 458..539, y 696..779
  const double r = c.find(DH::ROCK)->width / 2;
  // The cases below have 35 written into them, so a changed rock width stops the test here.
  ASSERT_EQ(r, 35.0);
  struct Case {
    double x, y;
    bool touch;
    const char* what;
  } cases[] = {
      {458 - 35, 740, true, "left edge at exactly the radius"},
      {458 - 35.001, 740, false, "just past it"},
      {458 - 21, 696 - 28, true, "the corner at exactly the radius (21, 28, 35)"},
      {458 - 21.01, 696 - 28, false, "just past the corner"},
      {500, 740, true, "inside"},
  };
  for (const Case& k : cases) {
    const Value rock = {{"actor", DH::ROCK}, {"x", k.x}, {"y", k.y}};
    EXPECT_EQ(DH::overlaps(c, rock, unit), k.touch) << k.what;
  }
  const DH::Polygon big = {{0, 0}, {10, 0}, {10, 10}, {6, 10}, {6, 4}, {4, 4}, {4, 10}, {0, 10}};  // a U
  const DH::Polygon inside_arm = {{1, 5}, {2, 5}, {2, 6}, {1, 6}};
  const DH::Polygon in_the_notch = {{4.5, 6}, {5.5, 6}, {5.5, 9}, {4.5, 9}};
  // The small square lies wholly inside one arm and no edges cross, so containment has to be
  // noticed, in either argument order. The notch shape lies within the U's outer bounds but
  // outside its area.
  EXPECT_TRUE(DH::polygons_meet(big, inside_arm));
  EXPECT_TRUE(DH::polygons_meet(inside_arm, big));
  EXPECT_FALSE(DH::polygons_meet(big, in_the_notch));
  EXPECT_FALSE(DH::polygons_meet(big, {{1, 1}, {2, 2}}));  // fewer than three vertices
}

TEST(Illusions, VictoryBurstsThemAndRefreshRetiresTheGoneAffix) {
  HazardRun t;
  RuntimeState& s = t.run({{20, 1}, {24, 1}});
  ModelHost host(s);
  idle_illusion(t, 20, 700);
  t.place(24, DH::SPIKE, 500, 650);
  // With affix 20 gone from the effects, refresh removes its illusion and its schedule entry and
  // leaves six fragments behind; the spike of affix 24 is the one hazard that stays.
  s.dungeon["effects"] = Value::array({Value{{"id", 24}, {"level", 1}}});
  EXPECT_TRUE(DH::refresh(s));
  ASSERT_EQ(get_array(s.dungeon, "hazards").size(), 1u);
  EXPECT_FALSE(has(get_object(s.dungeon, "hazard_schedule"), "20"));
  int debris = 0;
  for (const Value& o : get_array(get_object(s.dungeon, "visuals"), "objects")) debris += get_text(o, "kind") == "fragment";
  EXPECT_EQ(debris, 6);
  idle_illusion(t, 20, 700);
  DH::victory(s);
  for (const Value& h : get_array(s.dungeon, "hazards")) EXPECT_NE(get_text(h, "kind"), "npc");
}

}  // namespace
}  // namespace tovel::test
