/*
 * Checks how the world follows the device clock: numbering local days, refusing a clock set back,
 * and rolling the day over at local midnight. The tests call WorldTime directly with a time and an
 * offset in minutes, or move the fake clock and let World::tick notice. Events and world_day
 * commits are counted to show that a day is handled once, or twice when a battle defers part of
 * it.
 */
#include <gtest/gtest.h>

#include "world/TickFixture.hpp"
#include "world/WorldTime.hpp"

namespace tovel {
namespace {

using test::T0;
using test::Tavern;

const char* const ROLLBACK = "设备时间发生回拨，本次不发放离线收益";
// Local midnight after T0 at +8.
constexpr int64_t MIDNIGHT = T0 + 16 * 3600;

TEST(WorldTime, DayIndexFloorsLocalDays) {
  struct Case {
    int64_t epoch, offset, day;
  };
  // Division has to floor: second -1 is day -1, where truncation would give 0, and -86401 is day
  // -2. The offset is added first, so second 0 at -60 minutes is -3600, also day -1.
  for (const Case& c : {Case{0, 0, 0}, {86399, 0, 0}, {86400, 0, 1}, {-1, 0, -1}, {-86400, 0, -1},
                        {-86401, 0, -2}, {MIDNIGHT - 1, 480, T0 / 86400}, {MIDNIGHT, 480, T0 / 86400 + 1},
                        {0, -60, -1}}) {
    EXPECT_EQ(WorldTime::day_index(c.epoch, c.offset), c.day) << c.epoch << " " << c.offset;
  }
}

TEST(WorldTime, ClockSetBackRefusesUntilItCatchesUp) {
  Tavern t;
  RuntimeState& m = t.m();
  const size_t events = m.events.size();
  // One second behind is refused just like an hour.
  for (int64_t now : {T0 - 3600, T0 - 1}) {
    EXPECT_FALSE(WorldTime::advance(m, now, 480));
    EXPECT_EQ(m.last_error, ROLLBACK);
    EXPECT_TRUE(get_bool(m.world_time, "rollback"));
    EXPECT_FALSE(WorldTime::resume(m, now, 480));
  }
  EXPECT_EQ(m.events.size(), events);
  // Reaching the last known time is enough; it need not be passed. The flag and the message clear
  // without an event.
  EXPECT_TRUE(WorldTime::advance(m, T0, 480));
  EXPECT_FALSE(get_bool(m.world_time, "rollback"));
  EXPECT_EQ(m.last_error, "");
  EXPECT_EQ(m.events.size(), events);
}

TEST(WorldTime, MidnightRollsTheDayOverWithinASecond) {
  Tavern t;
  RuntimeState& m = t.m();
  // Charges start at 0 and refreshes at 4, so the reset values below cannot be there by chance.
  m.set_data_value(data_row::TRAINING_CHARGES, 0);
  m.progression["shop"] = {{"initialized", false}, {"rows", Value::array()}, {"next_id", 0},
                           {"refreshes", 4},       {"day", "2026-01-01"}, {"batch", 0}};
  // The refresh count is held here and in the shop record, and the rollover has to clear both.
  m.set_data_value(data_row::SHOP_REFRESHES, 4);
  t.clock.set_unix(MIDNIGHT - 1);
  World::tick(m, 1.0);
  EXPECT_EQ(t.commits("world_day"), 0);
  t.clock.set_unix(MIDNIGHT);
  World::tick(m, 1.0);
  ASSERT_EQ(t.commits("world_day"), 1);
  EXPECT_EQ(get(m.events.back(), "details"), (Value{{"day", "2026-01-02"}, {"deferred", false}}));
  EXPECT_EQ(m.training_charges(), 3);
  EXPECT_EQ(get_int(get(m.progression, "shop"), "refreshes"), 0);
  EXPECT_EQ(m.data_int(data_row::SHOP_REFRESHES), 0);
  EXPECT_EQ(get_text(m.training_clock, "day"), "2026-01-02");
  EXPECT_EQ(get_text(m.dispatch, "last_day"), "2026-01-02");
  // The same day rolls over once.
  World::tick(m, 1.0);
  EXPECT_EQ(t.commits("world_day"), 1);
}

TEST(WorldTime, ABattleDefersTheRolloverAndItsPayment) {
  Tavern t;
  RuntimeState& m = t.m();
  m.dungeon["state"] = "running";
  // A payment already waiting when midnight passes during the battle.
  m.world_time["pending_expedition"] = {{"xp", 0},   {"gold", 120}, {"lost", false}, {"advance", true},
                                        {"days", 1}, {"treasure_attempts", 0}, {"treasure_found", 0}};
  EXPECT_TRUE(WorldTime::advance(m, MIDNIGHT + 5, 480));
  // The new day is recorded at once, marked as deferred, and the 120 gold stays unpaid.
  EXPECT_EQ(get(m.events.back(), "details"), (Value{{"day", "2026-01-02"}, {"deferred", true}}));
  EXPECT_EQ(m.gold, 0);
  // Nothing more while the battle runs.
  EXPECT_TRUE(WorldTime::advance(m, MIDNIGHT + 6, 480));
  EXPECT_EQ(t.commits("world_day"), 1);

  m.dungeon["state"] = "finished";
  EXPECT_TRUE(WorldTime::advance(m, MIDNIGHT + 7, 480));
  // The first call after the battle commits the same day again, now not deferred, and pays.
  EXPECT_EQ(t.commits("world_day"), 2);
  EXPECT_EQ(get(m.events.back(), "details"), (Value{{"day", "2026-01-02"}, {"deferred", false}}));
  EXPECT_EQ(m.gold, 120);
  EXPECT_EQ(m.data_int(data_row::GOLD_INCOME), 120);
  EXPECT_EQ(m.data_int(data_row::EXPEDITION_FLOOR), 2);
  // The packet is emptied once paid, so a later call has nothing left to pay.
  EXPECT_TRUE(get_object(m.world_time, "pending_expedition").empty());
}

}  // namespace
}  // namespace tovel
