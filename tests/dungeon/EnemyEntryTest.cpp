/*
 * Sets the run's elapsed clock by hand, steps the enemy and hero motion code, and reads the
 * outcome back from the run's records. The entry tests start a full run on the shipped tables and
 * follow an enemy from its wait above the screen to its impact and bounce. The feedback and lunge
 * tests use a bare host whose run record they fill in themselves. In both, a motion is begun or
 * initialized first, then the clock is set, then the step is called, since the step takes its time
 * from that clock.
 */
#include <gtest/gtest.h>

#include "dungeon/BattleStep.hpp"
#include "dungeon/Dungeon.hpp"
#include "dungeon/EnemyEntry.hpp"
#include "dungeon/VisualFixture.hpp"
#include "heroes/HeroesFixture.hpp"

namespace tovel::test {
namespace {

// A tower run on the shipped data with the shipped contracts.
struct EntryRun : Heroes {
  // Kept as a member so that the host outlives run(); each host_of() call replaces it, which ends
  // any reference to the previous one.
  std::unique_ptr<ModelHost> host;
  RuntimeState& run() {
    RuntimeState& s = m();
    for (const char* file : {BattleVisuals::FILE, BattleVisuals::BIRTH_FILE, BattleVisuals::COLLISION_FILE})
      s.mutable_data().set_file(file, shipped_tables().file(file));
    add(1, 1);
    s.checkpoint();
    EXPECT_TRUE(Dungeon::start(s)) << s.last_error;
    VisualObjects::prepare(host_of(s));
    return s;
  }
  ModelHost& host_of(RuntimeState& s) {
    host = std::make_unique<ModelHost>(s);
    return *host;
  }
  // Steps the run's clock to `t` and the enemy's entry with it.
  bool at(double t, Value& enemy) {
    m().dungeon["elapsed"] = t;
    return MonsterMotion::step(m(), enemy, Dungeon::STEP);
  }
};

TEST(EnemyEntry, FirstEnemyLandsOnScheduleAndLaterOnesWait) {
  EntryRun t;
  RuntimeState& s = t.run();
  Value second = s.dungeon["monster"];
  // Without a uid the copy is given the next serial by begin(), which the two uid checks below
  // rely on.
  second.erase("uid");
  s.dungeon["monsters"] = Value::array({s.dungeon["monster"], second});
  // Both references point into the stored array, so they are taken only once it is in place.
  Value& first = s.dungeon["monsters"][0];
  Value& later = s.dungeon["monsters"][1];
  MonsterMotion::begin(s, first, 1);
  MonsterMotion::begin(s, later, 2);
  EXPECT_EQ(get_int(later, "uid"), get_int(first, "uid") + 1);
  EXPECT_EQ(get_int(s.dungeon, "enemy_serial"), get_int(later, "uid"));
  EXPECT_LT(get_real(first, "y"), 0.0);  // above the screen

  // The rows must stay in rising time order, because each step builds on the records the row
  // before left. The first enemy hits at 4.2 and has settled by 4.4; the later one spawns at 5.0
  // and hits at 5.7. The rows at 4.18, 4.98 and 5.68 sit just before a change.
  struct Row {
    double time;
    bool first_ready, later_spawned, later_ready;
    const char* first_phase;
  } rows[] = {
      {4.18, false, false, false, "fall"},  {4.2, true, false, false, "fall"},
      {4.3, true, false, false, "bounce"},  {4.4, true, false, false, "settled"},
      {4.98, true, false, false, "settled"}, {5.0, true, true, false, "settled"},
      {5.68, true, true, false, "settled"}, {5.7, true, true, true, "settled"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.time);
    t.at(r.time, first);
    t.at(r.time, later);
    // Readiness follows the impact and not the phase: at 4.2 the enemy is ready while its phase
    // still reads fall.
    EXPECT_EQ(MonsterMotion::ready(first), r.first_ready);
    EXPECT_EQ(MonsterMotion::spawned(later), r.later_spawned);
    EXPECT_EQ(MonsterMotion::ready(later), r.later_ready);
    EXPECT_EQ(get_text(get(first, "entry"), "phase"), r.first_phase);
    // A pending enemy's age stays frozen.
    if (!r.later_spawned) {
      EXPECT_DOUBLE_EQ(get_real(later, "age"), 0.0);
    }
  }
  EXPECT_DOUBLE_EQ(get_real(first, "y"), 635.0);
  EXPECT_TRUE(get_bool(get(first, "entry"), "dust"));
  // The later enemy's defence is set when it spawns.
  EXPECT_GT(get_real(later, "defense"), 0.0);
}

TEST(EnemyEntry, AnEnemyDeadAtItsImpactNeverLands) {
  EntryRun t;
  RuntimeState& s = t.run();
  Value& enemy = s.dungeon["monster"];
  MonsterMotion::begin(s, enemy, 1);
  // Killed after its entry has begun but before the impact at 4.2, so the fall is already
  // scheduled when it dies.
  enemy["hp"] = 0.0;
  // Drops the cues queued by the start of the run, leaving only those the steps below add.
  s.pending_presentations = Value::array();
  // Goes on well past the normal settling time, so a landing that came late would show too.
  for (double time : {4.2, 4.3, 4.5, 6.0}) t.at(time, s.dungeon["monster"]);
  const Value& e = s.dungeon["monster"];
  EXPECT_FALSE(MonsterMotion::ready(e));
  EXPECT_FALSE(has(s.dungeon, "shake"));
  EXPECT_TRUE(get_array(get_object(s.dungeon, "visuals"), "objects").empty());  // no dust either
  for (const Value& cue : s.pending_presentations) EXPECT_NE(get_text(cue, "kind"), "sound_node");
}

TEST(EnemyEntry, ImpactSoundsShakesAndThrowsDust) {
  EntryRun t;
  RuntimeState& s = t.run();
  MonsterMotion::begin(s, s.dungeon["monster"], 1);
  s.pending_presentations = Value::array();
  EXPECT_TRUE(t.at(4.2, s.dungeon["monster"]));
  EXPECT_EQ(get_int(get_object(s.dungeon, "shake"), "kind"), 1);
  bool sound = false;
  for (const Value& cue : s.pending_presentations) sound = sound || get_text(cue, "source") == "A035-B00114";
  EXPECT_TRUE(sound);
  EXPECT_TRUE(t.at(4.3, s.dungeon["monster"]));
  const Value& objects = get_array(get_object(s.dungeon, "visuals"), "objects");
  // Counted after the step at 4.3, not at the impact itself, and asserted so that the loop runs on
  // the full set.
  ASSERT_EQ(objects.size(), 10u);
  for (const Value& o : objects) EXPECT_EQ(get_int(o, "actor"), 15);
}

TEST(EnemyEntry, TheRunsEnemiesFallInFromWhereTheyAreSetUp) {
  EntryRun t;
  RuntimeState& s = t.run();
  // This entry was made by Dungeon::start; the test never calls begin() itself.
  const Value& entry = get_object(s.dungeon["monster"], "entry");
  EXPECT_EQ(get_int(entry, "sequence"), 1);
  EXPECT_DOUBLE_EQ(get_real(entry, "delay"), 4.0);
  // The fixed step carries the fall: a target only from the impact.
  while (get_real(s.dungeon, "elapsed") + 1e-9 < 4.18) ASSERT_TRUE(BattleStep::step(s));
  // The 1e-9 in the loop absorbs rounding in the summed clock, so it stops at 4.18, short of the
  // impact at 4.2.
  EXPECT_TRUE(Dungeon::target_pool(s).empty());
  while (get_real(s.dungeon, "elapsed") + 1e-9 < 4.22) ASSERT_TRUE(BattleStep::step(s));
  EXPECT_EQ(Dungeon::target_pool(s).size(), 1u);

  // A deep floor reached in this run: the boss drops at once and its
  // minions, later enemies of the battle, land with it.
  s.dungeon["start_floor"] = 200;
  s.dungeon["floor"] = 201;
  Dungeon::spawn_floor(s);
  const Value& foes = get_array(s.dungeon, "monsters");
  ASSERT_GT(foes.size(), 1u);
  const Value& lead = get_object(foes[0], "entry");
  EXPECT_DOUBLE_EQ(get_real(lead, "delay"), 0.5);
  // A spawn at 4.22 with a delay of 0.5 gives 4.72. The minions' own spawn time and delay must add
  // up to the same moment.
  const double landing = get_real(lead, "spawn_at") + get_real(lead, "delay");
  for (size_t i = 1; i < foes.size(); ++i) {
    const Value& e = get_object(foes[i], "entry");
    EXPECT_EQ(get_int(e, "sequence"), 2);
    EXPECT_TRUE(get_bool(e, "pending"));
    EXPECT_DOUBLE_EQ(get_real(e, "spawn_at") + get_real(e, "delay"), landing);
    EXPECT_NE(get_int(foes[i], "uid"), get_int(foes[0], "uid"));
  }
  EXPECT_TRUE(t.saveable());
}

// ---- feedback, shake, lunge on the small host ----

Value enemy_at(double x) {
  // The age of 5 is the base for the turning window tested below, and the missing entry record
  // leaves feedback as the only motion.
  return {{"id", 1}, {"uid", 4}, {"x", x}, {"y", 635.0}, {"age", 5.0}, {"hp", 10.0}, {"rewarded", false}};
}

TEST(EnemyFeedback, ShakeCurveBreakpoints) {
  FakeHost h;
  // Each leg is linear and lasts 0.1 s: up to -10, down to 8, up to -6, back to 0. At 0.15 the
  // offset is halfway from -10 to 8, so -1. Kind 5 skips the last swing and goes from 8 straight
  // to 0 at 0.3.
  const struct {
    int64_t kind;
    double t, offset;
  } rows[] = {
      {1, 0.0, 0.0},  {1, 0.05, -5.0}, {1, 0.1, -10.0}, {1, 0.15, -1.0}, {1, 0.2, 8.0},
      {1, 0.25, 1.0}, {1, 0.3, -6.0},  {1, 0.35, -3.0}, {1, 0.4, 0.0},   {1, 0.5, 0.0},
      {5, 0.2, 8.0},  {5, 0.25, 4.0},  {5, 0.3, 0.0},   {5, 0.35, 0.0},
  };
  for (const auto& r : rows) {
    h.run["shake"] = {{"at", 1.0}, {"kind", r.kind}, {"up", 10}, {"down", 8}, {"last", 6}};
    // The clock stays at the shake's start; the second argument of shake_y supplies the time past
    // it.
    h.run["elapsed"] = 1.0;
    EXPECT_NEAR(MonsterFeedback::shake_y(h, r.t), r.offset, 1e-9) << r.kind << " at " << r.t;
  }
  h.run["state"] = "finished";
  EXPECT_DOUBLE_EQ(MonsterFeedback::shake_y(h, 0.05), 0.0);
}

TEST(EnemyFeedback, ShakeAmplitudesStayInTheirKindsRange) {
  const struct {
    int64_t kind, low, high;
  } kinds[] = {{1, 8, 15}, {2, 10, 20}, {4, 5, 10}, {5, 7, 13}};
  for (const auto& k : kinds) {
    FakeHost h;
    for (int i = 0; i < 20; ++i) {
      VisualObjects::spawn(h, 63, 0, 0);  // moves the serial the seed mixes in
      MonsterFeedback::shake(h, k.kind);
      for (const char* a : {"up", "down", "last"}) {
        EXPECT_GE(get_int(h.run["shake"], a), k.low);
        EXPECT_LE(get_int(h.run["shake"], a), k.high);
      }
    }
  }
}

TEST(EnemyFeedback, EachHitMakesItsOwnGeneratorAndRecoils) {
  FakeHost h;
  h.run["elapsed"] = 3.0;
  h.run["monster"] = enemy_at(600);
  VisualObjects::prepare(h);  // as the fixed step does before holding a record
  Value& e = h.run["monster"];
  MonsterFeedback::initialize(h, e);
  // The hit comes from x 500, left of the enemy at 600, hence the push to the right.
  MonsterFeedback::hit(h, e, 500);
  MonsterFeedback::hit(h, e, 500);
  EXPECT_EQ(get_int(get(e, "feedback"), "serial"), 2);
  const Value& objects = h.objects();
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_NE(get_real(objects[0], "origin_x") + get_real(objects[0], "vx"),
            get_real(objects[1], "origin_x") + get_real(objects[1], "vx"));
  // Pushed right by up to 12 px scaled by (span - x) / span + 1.
  const Value& recoil = get(get(e, "feedback"), "recoil");
  const double target = get_real(recoil, "target");
  // A draw of zero is allowed, so the target may equal the starting x.
  EXPECT_GE(target, 600.0);
  // At x 600 the factor is 900 / 1500 + 1 = 1.6, so the furthest target is 619.2.
  EXPECT_LE(target, 600.0 + 12 * ((1500.0 - 600) / 1500 + 1) + 1e-9);
  h.run["elapsed"] = 3.05;
  MonsterFeedback::step(h, e);
  // Halfway through the 0.1 s recoil three quarters of the way is covered: the motion starts fast
  // and slows towards the target.
  EXPECT_NEAR(get_real(e, "x"), 600 + (target - 600) * 0.75, 1e-9);
  h.run["elapsed"] = 3.1;
  MonsterFeedback::step(h, e);
  EXPECT_DOUBLE_EQ(get_real(e, "x"), target);
  EXPECT_FALSE(has(get(e, "feedback"), "recoil"));
  // A rewarded enemy takes no more feedback.
  e["rewarded"] = true;
  MonsterFeedback::hit(h, e, 500);
  EXPECT_EQ(get_int(get(e, "feedback"), "serial"), 2);
}

TEST(EnemyFeedback, FacingTurnsAtMostOncePerWindow) {
  FakeHost h;
  h.run["monster"] = enemy_at(600);
  VisualObjects::prepare(h);  // as the fixed step does before holding a record
  Value& e = h.run["monster"];
  MonsterFeedback::initialize(h, e);
  const double flip_at = get_real(get(e, "feedback"), "flip_at");
  // The first turn is allowed 1 to 3 after the current age of 5.
  EXPECT_GE(flip_at, 6.0);
  EXPECT_LE(flip_at, 8.0);
  MonsterFeedback::hit(h, e, 700);  // from the right: pushed left, but not ready to turn
  EXPECT_EQ(get_int(get(e, "feedback"), "facing"), 1);
  e["age"] = flip_at;
  // Reaching the age only marks the enemy ready to turn; the next hit does the turning and uses
  // the mark up.
  EXPECT_TRUE(MonsterFeedback::step(h, e));
  MonsterFeedback::hit(h, e, 700);
  EXPECT_EQ(get_int(get(e, "feedback"), "facing"), -1);
  EXPECT_FALSE(get_bool(get(e, "feedback"), "flip_ready"));
  const double next = get_real(get(e, "feedback"), "flip_at");
  EXPECT_GE(next - flip_at, 1.0);
  EXPECT_LE(next - flip_at, 3.0);
}

TEST(HeroLunge, AtTheSpanAHeroLungesByExactlyTheAmount) {
  FakeHost h;
  h.run["elapsed"] = 2.0;
  h.run["units"]["8"] = {{"uid", 8}, {"x", 1000.0}, {"y", 634.0}};
  VisualObjects::prepare(h);
  Value& unit = h.run["units"]["8"];
  // Drawn from the same host state and keys before begin(), so it predicts the lunge's amount; a
  // change to the host in between could shift the seed.
  Rng expected = VisualObjects::presentation_rng(h, 8, 990995);
  const double amount = static_cast<double>(expected.randi_range(0, 30));
  BattleActionMotion::begin(h, unit, 1);
  EXPECT_DOUBLE_EQ(get_real(get(unit, "attack_motion"), "to"), 1000.0 + amount);
  // Looks 0.1 s ahead of the clock, half of the 0.2 s lunge, without moving the unit.
  EXPECT_DOUBLE_EQ(BattleActionMotion::point_x(h, unit, 0.1), 1000.0 + amount * 0.75);
  h.run["elapsed"] = 2.1;
  EXPECT_FALSE(BattleActionMotion::step(h, unit));
  EXPECT_DOUBLE_EQ(get_real(unit, "x"), 1000.0 + amount * 0.75);
  h.run["elapsed"] = 2.2;
  EXPECT_TRUE(BattleActionMotion::step(h, unit));
  EXPECT_DOUBLE_EQ(get_real(unit, "x"), 1000.0 + amount);
  EXPECT_FALSE(has(unit, "attack_motion"));
  // Facing left from the span: x − amount × (x / span + 1).
  BattleActionMotion::begin(h, unit, -1);
  const double x = 1000.0 + amount;
  const double to = get_real(get(unit, "attack_motion"), "to");
  EXPECT_LE(to, x);
  // With an amount of 20, x is 1020 and the factor 2.02, so the lunge covers at most 60.6.
  EXPECT_GE(to, x - 30 * (x / 1000 + 1) - 1e-9);
}

}  // namespace
}  // namespace tovel::test
