/*
 * Takes essence orbs through spawning, drifting, pickup and timed effect, and checks the run's
 * state, messages and generator draws along the way. Runes and tuning are set first, then run()
 * opens a battle with two warriors. An orb is an entry in the run's essence objects; picking it up
 * sets or lengthens one of the run's timers, or fills a bank, and step() counts the timers down.
 * Where the order of draws matters, a log is hung on the generator.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "dungeon/BattleEssence.hpp"
#include "dungeon/BattleFixture.hpp"
#include "dungeon/BattleLife.hpp"
#include "model/AudioContract.hpp"

namespace tovel::test {
namespace {

// The runes make a quad orb worth 10 s, a heal orb 6 s and an extend orb 4 s, the figures the
// timer checks add up. For instance, a quad picked up with 4 s in the bank runs for 14.
struct Essence : BattleFixture {
  // Seconds-long caps, so the pickup rules show whole.
  Essence() {
    tuning["essence_total_caps"] = {{"quadruple", 99}, {"full", 99}, {"heal", 99}, {"truce", 99}, {"extension", 99}};
    rune_worth(16, 17, 10);
    rune_worth(17, 18, 8);
    rune_worth(26, 27, 6);
    rune_worth(27, 28, 5);
    rune_worth(28, 29, 4);
  }
  int64_t a = 0;
  RuntimeState& run() {
    a = get_int(warrior(), "uid");
    warrior();
    RuntimeState& s = start();
    s.dungeon["effects"] = Value::array();
    return s;
  }
  // Relies on spawn() appending, so the last object is the orb just made. The check is an EXPECT
  // because gtest's ASSERT macros can't be used in a function that returns a value.
  int64_t drop(const std::string& kind) {
    EXPECT_TRUE(BattleEssence::spawn(m(), kind, 600, 740));
    return get_int(get_array(get_object(m().dungeon, "essence"), "objects").back(), "id");
  }
  double timer(const char* kind) { return BattleEssence::remaining(m(), kind); }
};

TEST(BattleEssence, PickupRefusesAndChangesNothing) {
  Essence t;
  RuntimeState& s = t.run();
  t.drop("quad");
  // A whole copy of the run, so a refused pickup that altered anything in it would show.
  const Value before = s.dungeon;
  EXPECT_FALSE(BattleEssence::pickup(s, 99));
  EXPECT_EQ(s.last_error, "精华已经消失");
  EXPECT_EQ(s.dungeon, before);
  ASSERT_TRUE(Dungeon::retreat(s));
  EXPECT_FALSE(BattleEssence::pickup(s, 1));
  EXPECT_EQ(s.last_error, "战斗已经结束");
  EXPECT_FALSE(has(s.dungeon, "essence"));  // cleared with the run
}

TEST(BattleEssence, PickupSetsReplacesBanksAndExtendsTimers) {
  Essence t;
  RuntimeState& s = t.run();
  // Heal with 3 s left is set anew: the 3 s are lost.
  const int64_t heal = t.drop("heal");
  s.dungeon["essence"]["timers"]["heal"] = 3.0;
  ASSERT_TRUE(BattleEssence::pickup(s, heal)) << s.last_error;
  EXPECT_EQ(t.timer("heal"), 6);
  EXPECT_EQ(get_text(s.events.back(), "event"), "essence_pickup");
  // Extend goes to the first running timer in order only.
  s.dungeon["essence"]["timers"]["heal"] = 0.0;
  s.dungeon["essence"]["timers"]["full"] = 2.0;
  s.dungeon["essence"]["timers"]["truce"] = 2.0;
  ASSERT_TRUE(BattleEssence::pickup(s, t.drop("extend")));
  // Full has 2 s left and takes the 4 s, giving 6. Heal stands at 0 and is passed over; truce
  // comes later in the order and keeps its 2.
  EXPECT_EQ(t.timer("full"), 6);
  EXPECT_EQ(t.timer("truce"), 2);
  // With nothing running, two extends bank column 29 once; the next pickup
  // starts from the bank and empties it.
  s.dungeon["essence"]["timers"] = {{"quad", 0}, {"full", 0}, {"heal", 0}, {"truce", 0}};
  ASSERT_TRUE(BattleEssence::pickup(s, t.drop("extend")));
  ASSERT_TRUE(BattleEssence::pickup(s, t.drop("extend")));
  EXPECT_EQ(get_real(s.dungeon["essence"], "pending_extension"), 4);
  ASSERT_TRUE(BattleEssence::pickup(s, t.drop("quad")));
  EXPECT_EQ(t.timer("quad"), 14);
  EXPECT_EQ(get_real(s.dungeon["essence"], "pending_extension"), 0);
  EXPECT_TRUE(t.saveable());
}

TEST(BattleEssence, TheRuneRevisionCapsTimers) {
  Essence t;
  // The cap is keyed "quadruple" while the timer is called "quad". It cuts the rune's 10 s to 3,
  // and is set before run() so that the model is built with it.
  t.tuning["essence_total_caps"]["quadruple"] = 3;
  RuntimeState& s = t.run();
  ASSERT_TRUE(BattleEssence::pickup(s, t.drop("quad")));
  EXPECT_EQ(t.timer("quad"), 3);
}

TEST(BattleEssence, DropDrawsTheKindThenTheHeightAndTheOrbsOwnFourDraws) {
  Essence t;
  RuntimeState& s = t.run();
  Value& u = t.unit(t.a);
  std::vector<RngDraw> log;
  s.rng.record_draws(&log);
  BattleEssence::died(s, u);
  EXPECT_EQ(log, (std::vector<RngDraw>{{'i', 0, 4}}));
  EXPECT_EQ(get_real(u, "essence_due"), 1.0);
  u["essence_kind"] = "truce";
  // 49 steps of 0.02 s make 0.98 s, just short of the due time of 1.0, so nothing more is drawn.
  // The 50th step brings the orb.
  for (int i = 0; i < 49; ++i) BattleEssence::step(s, 0.02);
  EXPECT_EQ(log.size(), 1u);
  EXPECT_TRUE(BattleEssence::step(s, 0.02));
  EXPECT_EQ(log, (std::vector<RngDraw>{{'i', 0, 4}, {'i', 0, 10}, {'i', 20, 50}, {'i', 20, 60}, {'i', 0, 1}, {'i', 50, 150}}));
  const Value& orb = get_array(s.dungeon["essence"], "objects").back();
  EXPECT_EQ(get_text(orb, "kind"), "truce");
  EXPECT_GE(get_real(orb, "y"), 739);
  EXPECT_LE(get_real(orb, "y"), 749);

  // At the cap the kind and height are still drawn; no orb is added.
  for (int i = 0; i < 4; ++i) t.drop("quad");
  ASSERT_EQ(get_array(s.dungeon["essence"], "objects").size(), 5u);
  log.clear();
  BattleEssence::died(s, u);
  for (int i = 0; i < 50; ++i) BattleEssence::step(s, 0.02);
  EXPECT_EQ(log, (std::vector<RngDraw>{{'i', 0, 4}, {'i', 0, 10}}));
  EXPECT_EQ(get_array(s.dungeon["essence"], "objects").size(), 5u);
  EXPECT_FALSE(BattleEssence::spawn(s, "gold", 1, 1));
  // The generator was given a pointer to the local log, so it is detached before that vector goes
  // out of scope.
  s.rng.record_draws(nullptr);
  EXPECT_TRUE(t.saveable());
}

TEST(BattleEssence, AKindWithoutItsRuneNeverDrops) {
  // The plain fixture places no runes here, so spawn() refuses the quad, and does so before
  // drawing anything.
  BattleFixture t;
  t.warrior();
  RuntimeState& s = t.start();
  std::vector<RngDraw> log;
  s.rng.record_draws(&log);
  EXPECT_FALSE(BattleEssence::spawn(s, "quad", 600, 740));
  EXPECT_TRUE(log.empty());
  s.rng.record_draws(nullptr);
}

TEST(BattleEssence, OrbRisesBobsAndDriftsBetweenTheWalls) {
  Essence t;
  RuntimeState& s = t.run();
  s.view_camera_offset = 100;
  const double c = Dungeon::camera_offset(s);
  const Value orb = {{"x", 600.0}, {"origin_y", 740.0}, {"age", 0.0}, {"distance", 40}, {"speed", -30}};
  // Screen y is 1337 minus the height, so 740 gives 597. At 2 s the orb has risen 280 and drifted
  // -30 * 2 = -60; at 7 s it hangs its distance of 40 below that height.
  EXPECT_EQ(BattleEssence::point(s, orb), std::make_pair(600.0 - c, 597.0));
  EXPECT_EQ(BattleEssence::point(s, orb, 2.0), std::make_pair(600.0 - c - 60.0, 1337.0 - 1020.0));
  EXPECT_EQ(BattleEssence::point(s, orb, 7.0).second, 1337.0 - (740 + 280 - 40));
  t.drop("quad");
  Value& o = s.dungeon["essence"]["objects"][0];
  o["x"] = 1299.0;
  o["speed"] = 60;
  o["age"] = 2.0;
  // 1299 + 60 * 0.02 = 1300.2 would pass the wall, so x is held at 1300 and the speed changes
  // sign.
  BattleEssence::step(s, 0.02);
  EXPECT_EQ(get_real(o, "x"), 1300);
  EXPECT_EQ(get_real(o, "speed"), -60);
}

TEST(BattleEssence, HealTicksOncePerSecondIncludingTheLast) {
  Essence t;
  RuntimeState& s = t.run();
  Value& u = t.unit(t.a);
  const double max_hp = get_real(u, "max_hp");
  u["hp"] = 1.0;
  BattleEssence::initialize(s);
  s.dungeon["essence"]["timers"]["heal"] = 2.0;
  int ticks = 0;
  // 150 steps cover 3 s against a timer of 2 s. step() returns true for the two heals, and the
  // third second adds none.
  for (int i = 0; i < 150; ++i) ticks += BattleEssence::step(s, 0.02) ? 1 : 0;
  EXPECT_EQ(ticks, 2);
  EXPECT_EQ(t.timer("heal"), 0);
  const double share = s.number("1_符文配置表_Table", 26, 9);
  EXPECT_NEAR(get_real(u, "hp"), std::min(max_hp, 1.0 + 2 * share * max_hp), 1e-9);
}

TEST(BattleEssence, SoundsPlayedAreInTheAudioSet) {
  Essence t;
  RuntimeState& s = t.run();
  std::vector<int64_t> sounds;
  s.presentation_event.connect([&](const Value& c) {
    if (get_text(c, "kind") == "sound_id") sounds.push_back(get_int(c, "id"));
  });
  ASSERT_TRUE(BattleEssence::pickup(s, t.drop("full")));
  s.flush_presentations();
  const std::set<int64_t> played(AudioContractCheck::PLAYED_EVENTS.begin(), AudioContractCheck::PLAYED_EVENTS.end());
  EXPECT_EQ(sounds, std::vector<int64_t>{7});
  for (int64_t id : sounds) EXPECT_TRUE(played.count(id)) << id;
}

}  // namespace
}  // namespace tovel::test

namespace tovel::test {
namespace {

// The shipped rune tuning counts essence effects in seconds: an ordinary
// quadruple rune gives 2 s, an advanced healing rune 5 s, one heal a second.
TEST(BattleEssence, ShippedRunesLastSecondsAndHealEverySecond) {
  // Without rune_worth() the tuning's own seconds stay in force; the runes go straight into
  // placed, from where start() puts them on.
  BattleFixture t;
  t.placed = {61, 26};
  set_cell(t.tables, "2_战队配置表_Table", 1, 16, 28);
  const int64_t a = get_int(t.warrior(), "uid");
  RuntimeState& s = t.start();
  EXPECT_EQ(Team::rune_description(s, 0), "精华：四倍伤害 +2秒");
  EXPECT_EQ(Team::rune_description(s, 1), "精华：治疗 +5秒");
  auto pick = [&](const char* kind) {
    ASSERT_TRUE(BattleEssence::spawn(s, kind, 600, 740));
    const int64_t id = get_int(get_array(get_object(s.dungeon, "essence"), "objects").back(), "id");
    ASSERT_TRUE(BattleEssence::pickup(s, id)) << s.last_error;
  };
  pick("quad");
  pick("heal");
  EXPECT_EQ(BattleEssence::remaining(s, "quad"), 2);
  EXPECT_EQ(BattleEssence::remaining(s, "heal"), 5);
  Value& u = t.unit(a);
  const double max_hp = get_real(u, "max_hp");
  u["hp"] = 1.0;
  std::vector<double> hp;
  // Each round is 50 * 0.02 = 1 s, so hp[i] is the health after i + 1 seconds, and the sixth round
  // lies past the heal's end.
  for (int second = 0; second < 6; ++second) {
    for (int i = 0; i < 50; ++i) BattleEssence::step(s, 0.02);
    hp.push_back(get_real(t.unit(a), "hp"));
  }
  EXPECT_EQ(BattleEssence::remaining(s, "quad"), 0);
  EXPECT_EQ(BattleEssence::remaining(s, "heal"), 0);
  // Five heals of 2 % of the maximum, then none.
  const double tick = max_hp * 0.02;
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(hp[static_cast<size_t>(i)], std::min(max_hp, 1.0 + tick * (i + 1)), 1e-6) << i;
  EXPECT_EQ(hp[5], hp[4]);
  EXPECT_TRUE(t.saveable());
}

}  // namespace
}  // namespace tovel::test
