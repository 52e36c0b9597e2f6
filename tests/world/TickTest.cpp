/*
 * Feeds World::tick frames of chosen lengths and checks which clocks move and what gets committed.
 * Most cases stock drinks directly, set a clock or a running session by hand, then tick once or a
 * few times. The sale and visitor clocks keep the time left over after whole intervals, so the
 * expected values are remainders. World::tick takes the dungeon's time as an optional third
 * argument.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "world/TickFixture.hpp"

namespace tovel {
namespace {

using test::T0;
using test::Tavern;

// Fixture rules: sales every 60 s; visits every 3 x 10 s while empty, 6 x 10 s with guests.
constexpr double SALE = 60;

// Everything a tick can move.
Value clocks(RuntimeState& m) {
  // The wall timer and the dungeon are listed beside the snapshot so that a change in either is
  // certain to show.
  return {{"payload", m.snapshot()}, {"wall", m.training_wall_timer}, {"dungeon", m.dungeon}};
}

TEST(Tick, BadFramesChangeNothing) {
  Tavern t;
  RuntimeState& m = t.m();
  t.stock({0});
  m.dungeon["state"] = "running";
  m.training = {{"state", "running"}, {"remaining", 30.0}, {"sim_fraction", 0.0}};
  World::tick(m, 0.5);
  const Value before = clocks(m);
  for (double d : {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
    // The dungeon time of 1.0 is valid by itself, so a bad frame length has to stop the running
    // dungeon as well.
    World::tick(m, d, 1.0);
    EXPECT_EQ(clocks(m), before) << d;
  }
  m.read_only = true;
  World::tick(m, 1.0);
  EXPECT_EQ(clocks(m), before);
}

TEST(Tick, PlayTimeAndTheWallClockPass) {
  Tavern t;
  RuntimeState& m = t.m();
  // 59.5 + 1 = 60.5 seconds: one minute is booked and 0.5 stays.
  m.world_time["play_seconds"] = 59.5;
  m.checkpoint_pending = false;
  World::tick(m, 1.0);
  EXPECT_EQ(m.data_int(data_row::MINUTES_PLAYED), 1);
  EXPECT_DOUBLE_EQ(get_real(m.world_time, "play_seconds"), 0.5);
  EXPECT_TRUE(m.checkpoint_pending);

  m.training_wall_timer = 0;
  World::tick(m, 2.5);
  EXPECT_DOUBLE_EQ(m.training_wall_timer, 0.5);
}

TEST(Tick, ALongFrameMakesOneSalesCommit) {
  Tavern t;
  RuntimeState& m = t.m();
  t.stock({0, 1});  // 2 + 2 gold a minute after the economy rewrite
  // Keeps visits out, so the last event is the sales commit.
  m.set_visitor_view_locked(true);
  // 150 seconds are two whole minutes at 4 gold, so 8 in a single commit, with 30 seconds left on
  // the clock.
  World::tick(m, 2.5 * SALE);
  ASSERT_EQ(t.commits("sales"), 1);
  EXPECT_EQ(get(m.events.back(), "details"),
            (Value{{"minutes", 2}, {"income", 8}, {"source", "S2-L05-I013-B00024..28"}}));
  EXPECT_DOUBLE_EQ(m.sale_clock, 0.5 * SALE);
  EXPECT_EQ(m.gold, 8);
  EXPECT_EQ(m.sales, 8);
  EXPECT_EQ(m.data_int(data_row::GOLD_INCOME), 8);
}

TEST(Tick, AnEmptySaleListMovesNoTavernClock) {
  Tavern t;
  RuntimeState& m = t.m();
  World::tick(m, 500);
  EXPECT_EQ(m.sale_clock, 0);
  EXPECT_EQ(m.visitor_clock, 0);
}

TEST(Tick, TheTavernScreenHoldsTheVisitorClock) {
  Tavern t;
  RuntimeState& m = t.m();
  t.stock({2});
  m.visitor_clock = 17.5;
  m.set_visitor_view_locked(true);
  // Locking drops the part count: 17.5 falls to one whole count of 10 seconds.
  EXPECT_EQ(m.visitor_clock, 10);
  World::tick(m, 5);
  EXPECT_EQ(m.visitor_clock, 10);
  EXPECT_DOUBLE_EQ(m.sale_clock, 5);  // sales go on
  m.set_visitor_view_locked(false);
  World::tick(m, 5);
  EXPECT_EQ(m.visitor_clock, 15);
}

TEST(Tick, TrainingHoldsVisitsButNotTheClock) {
  Tavern t;
  RuntimeState& m = t.m();
  t.stock({0});
  m.training = {{"state", "running"}, {"remaining", 100.0}, {"sim_fraction", 0.0}, {"session", 1}};
  // 20 + 30 seconds pass the 30 second threshold of an empty tavern, yet the running session holds
  // the visit back. 50 seconds of training remain, so the 50.5 second frame below leaves half a
  // second after its end.
  World::tick(m, 20);
  World::tick(m, 30);
  EXPECT_EQ(t.commits("visitor"), 0);
  EXPECT_DOUBLE_EQ(m.visitor_clock, 50);
  // The session ends inside this frame: only the time after its end can
  // bring a visit, and the clock is already past the interval.
  World::tick(m, 50.5);
  EXPECT_EQ(get_text(m.training, "state"), "finished");
  EXPECT_EQ(t.commits("visitor"), 1);
  EXPECT_FALSE(m.guests.empty());
}

TEST(Tick, OneFrameCanBringTwoVisitsEachTimedByTheGuestsBefore) {
  Tavern t;
  RuntimeState& m = t.m();
  t.stock({0});  // its guests always come in the fixture
  // The first visit falls due after 30 seconds with no guests, the second after 60 more with
  // guests present, and 5 seconds remain.
  World::tick(m, 30 + 60 + 5);
  EXPECT_EQ(t.commits("visitor"), 2);
  EXPECT_NEAR(m.visitor_clock, 5, 1e-9);
  EXPECT_EQ(m.tutorial_step, 3);
}

TEST(Tick, DungeonTimeIsHandedOver) {
  Tavern t;
  RuntimeState& m = t.m();
  m.dungeon["state"] = "running";
  World::tick(m, 1.0, 0.0);
  EXPECT_EQ(get_real(m.dungeon, "elapsed"), 0);
  EXPECT_DOUBLE_EQ(get_real(m.world_time, "play_seconds"), 1.0);
  World::tick(m, 1.0, 0.1);
  EXPECT_NEAR(get_real(m.dungeon, "elapsed"), 0.1, 1e-9);
  // Without a third argument the dungeon gets the frame's own time: 0.1 + 0.2 = 0.3.
  World::tick(m, 0.2);
  EXPECT_NEAR(get_real(m.dungeon, "elapsed"), 0.3, 1e-9);
}

TEST(Tick, RulesOfNothingNeverLoop) {
  for (const char* key : {"sale_seconds", "visitor_counter_seconds", "empty_visitor_threshold"}) {
    // Taking a zero or negative interval off a clock would never bring it below the threshold, so
    // such a rule must yield no commit and leave the clocks finite.
    for (double bad : {0.0, -5.0}) {
      Tavern t(Value(), Value{{key, bad}});
      t.stock({0});
      World::tick(t.m(), 120);
      EXPECT_TRUE(std::isfinite(t.m().sale_clock)) << key;
      EXPECT_TRUE(std::isfinite(t.m().visitor_clock)) << key;
      if (std::string(key) == "sale_seconds") {
        EXPECT_EQ(t.commits("sales"), 0);
      } else {
        EXPECT_EQ(t.commits("visitor"), 0) << key;
      }
    }
  }
}

TEST(Tick, MailTime) {
  Tavern t;
  EXPECT_EQ(t.m().mail_time(), T0);
  // A source that is set replaces the clock, and its fraction is cut off, not rounded up.
  t.m().mail_time_source = [] { return 1800000000.9; };
  EXPECT_EQ(t.m().mail_time(), 1800000000);
}

}  // namespace
}  // namespace tovel
