#include <gtest/gtest.h>

#include "dungeon/EnemyEntry.hpp"
#include "dungeon/SourceCollision.hpp"
#include "dungeon/StrikePresentation.hpp"
#include "dungeon/VisualFixture.hpp"

namespace tovel::test {
namespace {

using StrikePresentation::step;

// A host with one landed enemy (uid 4) at x 600 and one hero (uid 8).
struct Stage {
  FakeHost h;
  Stage() {
    h.run["monster"] = {{"id", 1}, {"uid", 4}, {"x", 600.0}, {"y", 635.0}, {"age", 9.0}, {"hp", 50.0},
                        {"rewarded", false}, {"hurt", 0.0}};
    h.run["units"]["8"] = {{"uid", 8}, {"x", 400.0}, {"y", 634.0}, {"phase", "attack"}, {"pose_age", 0.0}};
    VisualObjects::prepare(h);
  }
  Value strike(const char* outcome, double damage = 0, bool critical = false) {
    return {{"outcome", outcome}, {"damage", damage}, {"critical", critical}, {"skill", 3},
            {"attacker_x", 400.0}, {"presented", false}};
  }
  Value& shot(int64_t actor, double x, const Value& carried) {
    Value& o = VisualObjects::spawn(h, actor, x, 770, 8, 4, 1, "projectile");
    o["aim_x"] = 610.0;
    o["strike"] = carried;
    return o;
  }
  int64_t count(int64_t actor) {
    int64_t n = 0;
    for (const Value& o : h.objects()) n += get_int(o, "actor") == actor;
    return n;
  }
  Value& enemy() { return h.run["monster"]; }
};

TEST(StrikePresentation, AProjectileShowsItsHitOnceOnReachingTheEnemy) {
  Stage s;
  s.shot(60, 580, s.strike("hit", 41.2, true));
  step(s.h, 0.1);  // 590: short of the enemy's x (the first step records the contact state)
  EXPECT_TRUE(get_array(s.h.run, "numbers").empty());
  EXPECT_EQ(s.count(9), 0);
  EXPECT_FALSE(step(s.h, 0.02)) << "still short: nothing for the commit";
  EXPECT_TRUE(step(s.h, 0.08));  // 600: the gate opens
  const Value& numbers = get_array(s.h.run, "numbers");
  ASSERT_EQ(numbers.size(), 1u);
  EXPECT_EQ(get_text(numbers[0], "text"), "42!");
  EXPECT_EQ(get_int(numbers[0], "throw_direction"), 1);
  EXPECT_EQ(s.count(9), 1);  // the hit marker
  EXPECT_DOUBLE_EQ(get_real(s.enemy(), "hurt"), 0.15);
  EXPECT_TRUE(has(get(s.enemy(), "feedback"), "recoil"));
  EXPECT_EQ(get_int(get_object(s.h.run, "shake"), "kind"), 5);
  bool critical_sound = false;
  for (const Value& cue : s.h.cues) critical_sound = critical_sound || get_text(cue, "source") == "A008-B00006";
  EXPECT_TRUE(critical_sound);
  // Flying on past the enemy shows nothing more.
  for (int i = 0; i < 5; ++i) step(s.h, 0.1);
  EXPECT_EQ(get_array(s.h.run, "numbers").size(), 1u);
}

int64_t impact_sounds(const Value& cues) {
  int64_t n = 0;
  for (const Value& cue : cues) n += get_text(cue, "kind") == "impact_sound";
  return n;
}

TEST(StrikePresentation, EveryRisingContactEdgeMarksButTheStrikeShowsOnce) {
  // An orb destroyed on its hit, with its follow-up at the enemy.
  Stage s;
  s.shot(214, 595, s.strike("hit", 5));  // past the enemy's x after one step
  step(s.h, 0.02);
  EXPECT_EQ(s.count(9), 1);
  EXPECT_EQ(s.count(214), 0);
  EXPECT_EQ(s.count(158), 1);
  EXPECT_EQ(get_array(s.h.run, "numbers").size(), 1u);

  // A boomerang passes through on its way out; the enemy steps into its way back.
  Stage b;
  b.shot(251, 300, b.strike("hit", 5));
  for (int i = 0; i < 75; ++i) step(b.h, 0.02);  // out to 610 and back past the box
  EXPECT_FALSE(get_bool(b.h.objects()[0], "contact_active"));
  b.enemy()["x"] = 380.0;
  for (int i = 0; i < 25; ++i) step(b.h, 0.02);
  EXPECT_EQ(b.count(251), 0);  // home at 2 s and gone
  EXPECT_EQ(impact_sounds(b.h.cues), 2);
  EXPECT_EQ(get_array(b.h.run, "numbers").size(), 1u);
}

TEST(StrikePresentation, AMissedShotShowsMissOnContactWithoutAMarker) {
  Stage s;
  s.shot(60, 590, s.strike("miss"));
  step(s.h, 0.1);
  const Value& numbers = get_array(s.h.run, "numbers");
  ASSERT_EQ(numbers.size(), 1u);
  EXPECT_EQ(get_text(numbers[0], "text"), "MISS");
  EXPECT_FALSE(has(numbers[0], "throw_direction"));
  EXPECT_EQ(s.count(9), 0);
  EXPECT_EQ(s.count(60), 1);  // not destroyed on a miss
}

TEST(StrikePresentation, ABombThatMissesTheEnemyShowsItsStrikeWhereItLands) {
  Stage s;
  s.enemy()["x"] = 100.0;  // far from the bomb's path
  Value& bomb = VisualObjects::spawn(s.h, 61, 300, 750, 8, 4, 1, "projectile");
  bomb["strike"] = s.strike("hit", 9);
  bool landed = false;
  for (int i = 0; i < 200 && !landed; ++i) {
    step(s.h, 0.02);
    landed = s.count(61) == 0;
  }
  ASSERT_TRUE(landed);
  EXPECT_EQ(s.count(9), 1);   // marker on the floor
  EXPECT_EQ(s.count(62), 1);  // the blast, caught up to the landing
  EXPECT_EQ(get_array(s.h.run, "numbers").size(), 1u);
  EXPECT_DOUBLE_EQ(get_real(s.enemy(), "hurt"), 0.0);  // the marker box does not reach it
}

TEST(StrikePresentation, ChildrenAreBornOnceAndLateOnesSkipped) {
  Stage s;
  VisualObjects::spawn(s.h, 63, 100, 100, 8);
  step(s.h, 0.05);
  EXPECT_EQ(s.count(64), 0);
  step(s.h, 0.05);  // age 0.1: the child is born
  ASSERT_EQ(s.count(64), 1);
  EXPECT_TRUE(get_bool(s.h.objects()[0], "cross_spawned"));
  step(s.h, 0.05);
  step(s.h, 0.05);
  EXPECT_EQ(s.count(64), 0);  // a 0.06 s spark is over, and not born again
  EXPECT_EQ(s.count(63), 1);
  // A parent that reaches its child's time long after the child would have ended.
  Value& late = VisualObjects::spawn(s.h, 65, 0, 0);
  late["age"] = 1.0;
  step(s.h, 0.02);
  EXPECT_EQ(s.count(64), 0);
}

TEST(StrikePresentation, PetsDrawFromTheModelGeneratorAndReSummonsReplaceThem) {
  Stage s;
  Value& pet = VisualObjects::spawn(s.h, 184, 420, 739, 8, 0, 1, "pet");
  pet["remaining"] = 3.0;
  pet["duration_clock"] = 0.0;
  pet["target_x"] = 420.0;
  EXPECT_DOUBLE_EQ(StrikePresentation::guard(s.h), 0.5);
  std::vector<RngDraw> draws;
  s.h.rng().record_draws(&draws);
  Rng copy = s.h.rng();
  copy.record_draws(nullptr);
  for (int i = 0; i < 20; ++i) step(s.h, 0.02);  // 0.4 s: appear -> idle
  EXPECT_EQ(get_text(s.h.objects()[0], "phase"), "idle");
  EXPECT_TRUE(draws.empty());
  for (int i = 0; i < 100; ++i) step(s.h, 0.02);  // 2 s idle: one draw of [1, 2]
  ASSERT_GE(draws.size(), 1u);
  EXPECT_EQ(draws[0], (RngDraw{'i', 1, 2}));
  if (copy.randi_range(1, 2) == 2) {
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[1], (RngDraw{'i', 1, 10}));
    EXPECT_EQ(draws[2], (RngDraw{'i', 200, 1300}));
  } else {
    EXPECT_EQ(draws.size(), 1u);
  }
  // Seconds run out: it disappears and guards no more.
  for (int i = 0; i < 60; ++i) step(s.h, 0.02);
  EXPECT_DOUBLE_EQ(StrikePresentation::guard(s.h), 0.0);
  for (int i = 0; i < 20; ++i) step(s.h, 0.02);
  EXPECT_EQ(s.count(184), 0);
}

TEST(StrikePresentation, WhalesHintTheHeroesTheyTouchOnce) {
  Stage s;
  VisualObjects::spawn(s.h, 190, 300, 739, 8, 0, 1, "whale");
  auto hints = [&] {
    int64_t n = 0;
    for (const Value& cue : s.h.cues) n += get_int(cue, "actor") == 187;
    return n;
  };
  EXPECT_FALSE(StrikePresentation::whale_contact_step(s.h));  // 250..350 misses the hero's 360..440
  for (int i = 0; i < 10; ++i) step(s.h, 0.02);
  EXPECT_EQ(hints(), 1);
  EXPECT_TRUE(has(get(s.h.run["visuals"], "whale_contact"), "8"));
  for (int i = 0; i < 10; ++i) step(s.h, 0.02);
  EXPECT_EQ(hints(), 1);
}

TEST(SourceCollision, BoxAndCircleTestsAtTheirTolerances) {
  using SourceCollision::against_rect;
  const SourceCollision::Box box{20, 20, 0, 0}, circle{20, 20, 0, 1}, inset{20, 20, 5, 0};
  // Other box 40 x 40 at the origin: edges touch at distance 30 on an axis.
  EXPECT_TRUE(against_rect(box, {30, 0}, {0, 0}, {40, 40}));
  EXPECT_TRUE(against_rect(box, {30.0000005, 0}, {0, 0}, {40, 40}));
  EXPECT_FALSE(against_rect(box, {30.01, 0}, {0, 0}, {40, 40}));
  EXPECT_FALSE(against_rect(inset, {26, 0}, {0, 0}, {40, 40}));
  EXPECT_TRUE(against_rect(box, {20, 0}, {0, 0}, {40, 40}, 10));
  // A circle of radius 10 at the corner: distance exactly 10 counts.
  EXPECT_TRUE(against_rect(circle, {20 + 6, 20 + 8}, {0, 0}, {40, 40}));
  EXPECT_FALSE(against_rect(circle, {20 + 6.01, 20 + 8}, {0, 0}, {40, 40}));
  // Sizes below one pixel are kept at half a pixel.
  EXPECT_TRUE(against_rect({0, 0, 0, 0}, {1, 0}, {0, 0}, {0, 0}));
}

TEST(SourceCollision, PolygonsScaleByWidthAndNeedThreeCorners) {
  FakeHost h;
  const BattleContracts& c = h.contracts();
  auto polys = SourceCollision::polygons(c, 190, {0, 0});
  ASSERT_EQ(polys.size(), 1u);
  // y scales by the width too: 0.5 × 100 − 25.
  EXPECT_DOUBLE_EQ(polys[0][2].y, 25.0);
  EXPECT_DOUBLE_EQ(polys[0][0].x, -50.0);
  EXPECT_TRUE(SourceCollision::polygons(c, 999, {0, 0}).empty());
  EXPECT_TRUE(SourceCollision::overlap(c, 18, {0, 0}, 190, {80, 0}));
  EXPECT_FALSE(SourceCollision::overlap(c, 18, {0, 0}, 190, {100, 0}));
  EXPECT_FALSE(SourceCollision::overlap(c, 18, {0, 0}, 999, {0, 0}));
  const SourceCollision::Polygon line = {{0, 0}, {10, 10}};
  const SourceCollision::Polygon square = {{-5, -5}, {5, -5}, {5, 5}, {-5, 5}};
  EXPECT_FALSE(SourceCollision::convex_overlap(line, square));
  EXPECT_TRUE(SourceCollision::convex_overlap(square, square));
  EXPECT_TRUE(SourceCollision::separated(square, {{6, 0}, {7, 0}, {7, 1}}, {1, 0}));
}

TEST(StrikePresentation, NumbersFlyAndLiveByTheirThrow) {
  auto p = StrikePresentation::damage_number_offset(0.5, -1, true);
  EXPECT_DOUBLE_EQ(p.x, -99.0);
  EXPECT_DOUBLE_EQ(p.y, -160.0 + 117.5);
  EXPECT_DOUBLE_EQ(StrikePresentation::number_lifetime(Value{{"throw_direction", 1}}), 0.82);
  EXPECT_DOUBLE_EQ(StrikePresentation::number_lifetime(Value::object()), 1.2);
}

}  // namespace
}  // namespace tovel::test
