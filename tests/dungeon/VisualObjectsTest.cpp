/*
 * Pins down how visual objects are created and placed: their serials, start values, spawn cues,
 * random draws and canvas points. Expected random values are not written out; each test rebuilds
 * the generator or copies it and repeats the draws, so the number, order and bounds of draws are
 * all part of what is checked. Most scenes start with an empty FakeHost, where the first object
 * takes serial 1.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "dungeon/EnemyEntry.hpp"
#include "dungeon/VisualFixture.hpp"
#include "dungeon/VisualObjects.hpp"

namespace tovel::test {
namespace {

// The seed every presentation generator is built from.
Rng expected_rng(uint64_t model_seed, int64_t owner, int64_t next_id, int64_t salt) {
  // Each factor is mixed in by XOR, so owner, serial and salt each change the seed. Owner 5 with
  // next id 2 adds 655 and 1964903306 to the mix. The casts to unsigned make large products wrap
  // instead of overflowing.
  return Rng(model_seed ^ (static_cast<uint64_t>(owner) * 131u) ^ (static_cast<uint64_t>(next_id) * 982451653u) ^
             static_cast<uint64_t>(salt));
}

TEST(VisualObjects, StoreStartsFreshAndObjectsTakeSerials) {
  FakeHost h;
  // All reads of this reference come before the next spawn, which may move the stored objects.
  Value& first = VisualObjects::spawn(h, 63, 100, 200, 7, 0, -1);
  EXPECT_EQ(get_int(first, "id"), 1);
  EXPECT_EQ(get_text(first, "kind"), "burst");
  EXPECT_EQ(get_int(first, "facing"), -1);
  EXPECT_EQ(get_text(first, "phase"), "appear");
  EXPECT_DOUBLE_EQ(get_real(first, "origin_y"), 200.0);
  VisualObjects::spawn(h, 63, 0, 0);
  // Two objects took 1 and 2, so 3 is the next to be given out.
  EXPECT_EQ(get_int(h.run["visuals"], "next_id"), 3);
  EXPECT_TRUE(get(h.run["visuals"], "whale_contact").is_object());
  VisualObjects::clear(h);
  EXPECT_FALSE(has(h.run, "visuals"));
}

TEST(VisualObjects, RisesComeFromGeneratorsSeededBySerialAndReplay) {
  FakeHost h;
  std::vector<RngDraw> model_draws;
  // Watches the game's generator, which must stay untouched: visual randomness comes from separate
  // generators, so showing an object cannot change the course of the run.
  h.rng().record_draws(&model_draws);
  const int64_t a = get_int(VisualObjects::spawn(h, 50, 0, 0, 5), "rise");
  const int64_t b = get_int(VisualObjects::spawn(h, 50, 0, 0, 5), "rise");
  // Drawn after the serial moved on: the object's id + 1 is mixed in.
  EXPECT_EQ(a, expected_rng(h.rng().seed(), 5, 2, 9250).randi_range(10, 20));
  // The second object has id 2, so its seed holds 3. Same owner, same bounds, yet its own rise.
  EXPECT_EQ(b, expected_rng(h.rng().seed(), 5, 3, 9250).randi_range(10, 20));
  EXPECT_EQ(get_int(VisualObjects::spawn(h, 51, 0, 0, 5), "rise"), 7);  // equal bounds
  EXPECT_TRUE(model_draws.empty());

  // A second host with the same seed and the same spawn order must give the same rises.
  FakeHost again;
  EXPECT_EQ(get_int(VisualObjects::spawn(again, 50, 0, 0, 5), "rise"), a);
  EXPECT_EQ(get_int(VisualObjects::spawn(again, 50, 0, 0, 5), "rise"), b);
}

TEST(VisualObjects, SpawnCuesByActor) {
  FakeHost h;
  VisualObjects::spawn(h, 9, 120, 0);   // the hit marker: an impact sound
  VisualObjects::spawn(h, 63, 130, 0, 4);  // a burst: its spawn sound
  VisualObjects::spawn(h, 50, 140, 0);  // other auxiliaries are silent
  VisualObjects::spawn(h, 199, 150, 0);  // the heart is not
  VisualObjects::spawn(h, 62, 160, 0);  // a blast that shakes
  // Five spawns give four cues, because actor 50 is silent.
  ASSERT_EQ(h.cues.size(), 4u);
  // Compares the whole cue, so an added actor or owner field would fail here. The integer 120
  // equals a stored 120.0, as JSON numbers compare by value.
  EXPECT_EQ(h.cues[0], (Value{{"kind", "impact_sound"}, {"x", 120}}));
  EXPECT_EQ(h.cues[1], (Value{{"kind", "actor_spawn_sound"}, {"actor", 63}, {"x", 130}, {"owner", 4}}));
  EXPECT_EQ(get_int(h.cues[2], "actor"), 199);
  EXPECT_EQ(get_int(h.cues[3], "actor"), 62);
  // The kind is the shake_on_spawn value of actor 62.
  EXPECT_EQ(get_int(h.run["shake"], "kind"), 4);
}

TEST(VisualObjects, SparklesHeartsAndDebrisDrawInTheirOrder) {
  FakeHost h;
  const uint64_t seed = h.rng().seed();
  h.run["units"]["3"] = {{"uid", 3}, {"x", 500.0}, {"y", 634.0}, {"death_facing", -1}};
  Value& dot = VisualObjects::revival_dot(h, h.run["units"]["3"]);
  // The place is drawn while the next id is still 1, before the dot is stored; its size and speed
  // come from a second generator, seeded after the id has moved on to 2.
  Rng place = expected_rng(seed, 3, 1, 731);
  // The x offset must be drawn before the y offset; swapping the two lines would change both
  // values.
  const int64_t dx = place.randi_range(-20, 40);
  const int64_t dy = place.randi_range(-20, -10);
  EXPECT_DOUBLE_EQ(get_real(dot, "x"), 500.0 + static_cast<double>(dx));
  // The stage's y is flipped: a unit at 634 gives 1373 − 634 = 739.
  EXPECT_DOUBLE_EQ(get_real(dot, "y"), 739.0 + static_cast<double>(dy));
  Rng sizes = expected_rng(seed, 3, 2, 103);
  // Drawn in tenths, so 50 to 100 means a size of 5.0 to 10.0.
  EXPECT_DOUBLE_EQ(get_real(dot, "initial_size"), static_cast<double>(sizes.randi_range(50, 100)) / 10);
  EXPECT_EQ(get_int(dot, "rise_speed"), sizes.randi_range(200, 300));

  h.run["mood"] = {{"encouragement", 150}};
  Value& heart = VisualObjects::heart(h, {300, 1000});
  // The dot has taken serial 1, so the heart's generator is seeded with 2, before the heart itself
  // is stored. It has no owner, hence 0.
  Rng g = expected_rng(seed, 0, 2, 92199);
  const auto origin = VisualObjects::heart_origin({300, 1000}, g);
  EXPECT_DOUBLE_EQ(get_real(heart, "origin_x"), origin.x);
  EXPECT_DOUBLE_EQ(get_real(heart, "origin_y"), origin.y);
  EXPECT_EQ(get_text(heart, "image"), "heart_2");
  EXPECT_TRUE(get_bool(heart, "screen_space"));

  Rng shared(9);
  // A twin with the same seed, which repeats each draw a fragment should make from the shared
  // generator.
  Rng copy(9);
  Value& bit = VisualObjects::fragment(h, 12, 10, 20, 90, shared);
  // The cosine of 90 degrees is not exactly 0 in floating point, so this needs a tolerance.
  EXPECT_NEAR(get_real(bit, "vx"), 0.0, 1e-9);
  EXPECT_DOUBLE_EQ(get_real(bit, "vy"), 400.0);
  EXPECT_EQ(get_int(bit, "initial_size"), copy.randi_range(5, 10));
  EXPECT_EQ(get_int(bit, "spin"), copy.randi_range(-100, 100));
  Value& dust = VisualObjects::fragment(h, 15, 10, 20, 0, shared);
  EXPECT_EQ(get_int(dust, "spin"), 0);
  EXPECT_DOUBLE_EQ(get_real(dust, "vx"), 350.0);
  // The dust may take one draw, its size. Equal states show that it drew no spin and nothing else.
  EXPECT_EQ(shared.state(), [&] { copy.randi_range(5, 10); return copy.state(); }());
}

TEST(VisualObjects, BirthPositionDrawsOnlyForAJitteredRoute) {
  FakeHost h;
  const Value unit = {{"uid", 1}, {"x", 400.0}, {"y", 600.0}};
  std::vector<RngDraw> draws;
  h.rng().record_draws(&draws);
  const BattleContracts& c = h.contracts();
  auto owner = VisualObjects::birth_position(h, unit, *BattleVisuals::birth_spec(c, 3, 1), 900);
  EXPECT_DOUBLE_EQ(owner.x, 420.0);
  EXPECT_DOUBLE_EQ(owner.y, 1373.0 - 600 + 10);
  EXPECT_TRUE(draws.empty());
  // Copied before the aimed birth so that it repeats the coming draw, with recording off to keep
  // that repeat out of the list.
  Rng copy = h.rng();
  copy.record_draws(nullptr);
  auto aimed = VisualObjects::birth_position(h, unit, *BattleVisuals::birth_spec(c, 1, 1), 900);
  EXPECT_DOUBLE_EQ(aimed.x, 900.0 - static_cast<double>(copy.randi_range(-5, 5)));
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0], (RngDraw{'i', -5, 5}));
}

TEST(VisualObjects, CanvasPointsFollowTheCameraAndTheShake) {
  FakeHost h;
  h.camera = 100;
  Value& o = VisualObjects::spawn(h, 63, 400, 700);
  EXPECT_DOUBLE_EQ(VisualObjects::canvas_point(h, o).x, 300.0);
  EXPECT_DOUBLE_EQ(VisualObjects::canvas_point(h, o).y, 637.0);
  h.camera = 2000;  // kept within the stage
  // The offset of 2000 is cut to 750, so the point lies at −350.
  EXPECT_DOUBLE_EQ(VisualObjects::canvas_point(h, o).x, 400.0 - 750.0);
  h.run["shake"] = {{"at", 0.0}, {"kind", 1}, {"up", 10}, {"down", 8}, {"last", 6}};
  // At 0.05 s the shake has moved the stage by 5, half of its first swing of 10.
  EXPECT_DOUBLE_EQ(VisualObjects::canvas_point(h, o, 0.05).y, 637.0 - 5.0);
  o["screen_space"] = true;
  // A screen-space object ignores both the camera and the shake.
  EXPECT_DOUBLE_EQ(VisualObjects::canvas_point(h, o, 0.05).y, 634.0);
  // Without a manual camera the stage follows the enemy.
  h.camera = std::numeric_limits<double>::quiet_NaN();
  h.run["monster"] = {{"x", 900.0}};
  o["screen_space"] = false;
  EXPECT_DOUBLE_EQ(VisualObjects::canvas_point(h, o).x, 400.0 - 525.0);
}

}  // namespace
}  // namespace tovel::test
