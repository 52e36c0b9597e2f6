/*
 * Checks what an absence pays when the tavern is resumed at a later time. Sales, a packet of
 * expedition rewards and the visitor clock are settled in one call, which records a report in
 * world_time and commits an event. Most tests move the clock by passing a later now, and each
 * resume counts from the one before. Loot that waits in world_time enters the inventory through a
 * separate claim.
 */
#include <gtest/gtest.h>

#include "world/TickFixture.hpp"
#include "world/WorldTime.hpp"

namespace tovel {
namespace {

using test::T0;
using test::Tavern;

// After the economy rewrite the fixture's first two drinks sell 2 gold a minute each.
constexpr int64_t RATE = 4;

// Row and column count from 1, as in the data tables, hence the - 1. The result is a changed copy
// of the whole table record, so the shared fixture tables stay as they are for other tests.
Value patch_row(const Value& tables, const char* name, size_t row, size_t column, const Value& v) {
  Value record = get(tables, name);
  record["rows"][row - 1][column - 1] = v;
  return record;
}

// The fixture tables with constant 61 (days of expedition paid at once) set.
Value time_tables_patch(int64_t constant61) {
  Value t = Value::object();
  t["1_常量配置表_Table"] = patch_row(test::time_tables().tables(), "1_常量配置表_Table", 61, 1, constant61);
  return t;
}

// A tavern with income and someone to send out: two stocked drinks give RATE, and one hero can
// earn expedition experience. The report is read from the model at each call, so it shows the
// latest resume.
struct Away : Tavern {
  explicit Away(const Value& tables = Value::object()) : Tavern(Value(), Value::object(), tables) {
    stock({0, 1});
    hero = add_member(1, {{"6", 60}, {"9", 10}});
  }
  const Value& report() { return get_object(m().world_time, "last_report"); }
  int64_t hero = 0;
};

// Offline sales are kept in units of which 240 make one gold. Ten seconds give 4 * 10 = 40, too
// few for a coin, so they wait in the remainder and no report is made. At 70 seconds the total is
// 280: one gold is paid.
TEST(Offline, TenSecondsPayOnlyWhatTheRateGives) {
  Away t;
  ASSERT_TRUE(WorldTime::resume(t.m(), T0 + 10, 480));
  EXPECT_EQ(t.m().gold, 0);
  EXPECT_EQ(get_int(t.m().world_time, "tavern_offline_remainder"), RATE * 10);
  EXPECT_TRUE(t.report().empty());
  EXPECT_FALSE(get_bool(t.m().world_time, "unread"));
  EXPECT_EQ(t.commits("world_resume"), 1);
  // Enough for a coin: a report appears.
  ASSERT_TRUE(WorldTime::resume(t.m(), T0 + 70, 480));
  EXPECT_EQ(t.m().gold, 1);
  EXPECT_EQ(get_int(t.report(), "sales"), 1);
  EXPECT_EQ(get_int(t.report(), "days"), 0);
}

// Sales stop at three days: 259200 seconds give 4 * 259200 / 240 = 4320 gold. The expedition is
// limited separately, to two days in the report even when constant 61 is 5.
TEST(Offline, FourDaysPayThreeDaysOfSalesAndOnePacket) {
  for (int64_t constant61 : {2, 5}) {
    const Value tables = time_tables_patch(constant61);
    Away t(tables);
    const int64_t now = T0 + 4 * 86400;
    ASSERT_TRUE(WorldTime::resume(t.m(), now, 480));
    const Value& r = t.report();
    EXPECT_EQ(get_int(r, "seconds"), 259200);
    EXPECT_EQ(get_int(r, "days"), 2) << constant61;  // a stored report never holds more
    EXPECT_EQ(get_int(r, "sales"), RATE * 259200 / 240);
    // Expedition rewards are rolled, so they are held to a range; the checks below then compare
    // gold and experience with what the report says was paid.
    EXPECT_GE(get_real(r, "xp"), 210);
    EXPECT_LE(get_real(r, "xp"), 250);
    EXPECT_LE(get_real(r, "gold"), 510);
    EXPECT_EQ(get_text(r, "date"), "2026-01-05");
    EXPECT_TRUE(get_bool(t.m().world_time, "unread"));
    // Paid at once: nothing runs.
    EXPECT_TRUE(get_object(t.m().world_time, "pending_expedition").empty());
    EXPECT_DOUBLE_EQ(t.m().gold, RATE * 259200 / 240 + get_real(r, "gold"));
    EXPECT_DOUBLE_EQ(as_real(get(get(t.m().member_by_uid(t.hero), "raw"), 4)), get_real(r, "xp"));
    // Last seen moves to the real time, not to the end of the paid three days, so the unpaid
    // fourth day cannot be collected by a later resume.
    EXPECT_EQ(t.m().last_seen, now);
    const Value& d = get(t.m().events.back(), "details");
    EXPECT_EQ(get_text(t.m().events.back(), "event"), "world_resume");
    EXPECT_EQ(get_int(d, "days"), 2);
    EXPECT_FALSE(get_bool(d, "deferred"));
  }
}

TEST(Offline, ASecondResumeAddsToTheUnreadReport) {
  Away t;
  ASSERT_TRUE(WorldTime::resume(t.m(), T0 + 2 * 86400, 480));
  // A copy, because the next resume changes the stored report that r reads.
  const Value first = t.report();
  ASSERT_GT(get_int(first, "days"), 0);
  // Moves the model's floor between the two resumes: the merged report must keep the floor of the
  // expedition it describes.
  t.m().set_data_value(data_row::EXPEDITION_FLOOR, 3);
  ASSERT_TRUE(WorldTime::resume(t.m(), T0 + 2 * 86400 + 3600, 480));
  const Value& r = t.report();
  EXPECT_EQ(get_int(r, "id"), get_int(first, "id") + 1);
  // The extra hour adds 4 * 3600 / 240 = 60 gold of sales. It is too short for another expedition
  // day, so the expedition fields below stay equal.
  EXPECT_EQ(get_int(r, "sales"), get_int(first, "sales") + RATE * 3600 / 240);
  for (const char* key : {"days", "lost", "advance", "floor", "at_bottom", "xp", "gold"}) {
    EXPECT_EQ(get(r, key), get(first, key)) << key;
  }
}

// While training runs, the packet is rolled but held in pending_expedition. The first advance
// after training ends pays that same packet, so the experience must match the stored figure
// exactly.
TEST(Offline, TrainingDefersTheExpedition) {
  Away t;
  t.m().training = {{"state", "running"}, {"remaining", 100.0}, {"sim_fraction", 0.0}};
  ASSERT_TRUE(WorldTime::resume(t.m(), T0 + 86400, 480));
  EXPECT_TRUE(get_bool(get(t.m().events.back(), "details"), "deferred"));
  const double xp = get_real(get_object(t.m().world_time, "pending_expedition"), "xp");
  EXPECT_GT(xp, 0);
  t.m().training = {{"state", "finished"}};
  ASSERT_TRUE(WorldTime::advance(t.m(), T0 + 86401, 480));
  EXPECT_TRUE(get_object(t.m().world_time, "pending_expedition").empty());
  EXPECT_DOUBLE_EQ(as_real(get(get(t.m().member_by_uid(t.hero), "raw"), 4)), xp);
}

TEST(Offline, ALostExpeditionStillRollsCourage) {
  Value tables = time_tables_patch(2);
  // With this cell at 10000 the expedition is lost every time, so the test does not depend on the
  // roll.
  tables["4_难度等级配置表_Table"] = patch_row(test::time_tables().tables(), "4_难度等级配置表_Table", 1, 21, 10000);
  Value traits = get(test::time_tables().tables(), "2_角色特性配置表_Table");
  // These indices count from 0, unlike those of patch_row: index 96 is trait 97.
  traits["rows"][96][6] = 10000;  // trait 97 always gains
  tables["2_角色特性配置表_Table"] = traits;
  Tavern t(Value(), Value::object(), tables);
  t.stock({0});
  const int64_t hero = t.add_member(1, {{"7", 10}, {"14", 1}, {"15", 97}, {"23", 1}, {"31", 1}});
  // The packet is made directly, without a resume. Being lost removes gold, floor advance,
  // treasure attempts and loot, but the courage change still reaches the member.
  const Value packet = WorldTime::expedition_packet(t.m(), 1);
  EXPECT_TRUE(get_bool(packet, "lost"));
  EXPECT_EQ(get_real(packet, "gold"), 0);
  EXPECT_FALSE(get_bool(packet, "advance"));
  EXPECT_EQ(get_int(packet, "treasure_attempts"), 0);
  EXPECT_TRUE(get_array(t.m().world_time, "pending_loot").empty());
  EXPECT_DOUBLE_EQ(get_real(t.m().member_by_uid(hero), "courage"), 15);
}

TEST(Offline, ALongAbsenceBringsAVisitAtOnce) {
  Away t;
  t.m().visitor_clock = 4;
  // One second short of an hour leaves the visitor clock alone; it is not even run down.
  ASSERT_TRUE(WorldTime::resume(t.m(), T0 + 3599, 480));
  EXPECT_EQ(t.m().visitor_clock, 4);
  // This gap is exactly 3600 seconds since the last resume, which is enough to reset the clock.
  ASSERT_TRUE(WorldTime::resume(t.m(), T0 + 3599 + 3600, 480));
  EXPECT_EQ(t.m().visitor_clock, 30);  // the empty tavern's interval
}

TEST(Offline, ClaimMovesWhatFitsOldestFirst) {
  Tavern t;
  RuntimeState& m = t.m();
  Value loot = Value::array();
  for (int64_t row : {4, 6, 7}) {
    Value item = m.item_from_raw(Value::array({row, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    item["iid"] = 100 + row;
    loot.push_back(item);
  }
  // Marks the second item, one of the two that fit, so the claim event has to report treasure.
  loot[1]["expedition_treasure"] = true;
  m.world_time["pending_loot"] = loot;
  m.world_time["unread"] = true;
  m.inventory.push_back(m.item_from_raw(Value::array({5, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})));  // 1 of 3 slots

  ASSERT_TRUE(WorldTime::claim(m));
  // Two free slots take items 104 and 106 in waiting order, and 107 stays behind. The report
  // remains unread while something still waits.
  EXPECT_EQ(get(m.events.back(), "details"), (Value{{"items", 2}, {"remaining", 1}, {"treasure", true}}));
  ASSERT_EQ(m.inventory.size(), 3u);
  EXPECT_EQ(get_int(m.inventory[1], "iid"), 104);
  EXPECT_EQ(get_int(m.inventory[2], "iid"), 106);
  EXPECT_TRUE(get_bool(m.world_time, "unread"));

  // Full: the rest keeps waiting.
  EXPECT_FALSE(WorldTime::claim(m));
  // A claim that can move nothing fails with a message and must not drop the waiting item.
  EXPECT_EQ(m.last_error, "仓库已满，离线物品会继续保留");
  ASSERT_EQ(get_array(m.world_time, "pending_loot").size(), 1u);
  EXPECT_EQ(get_int(get_array(m.world_time, "pending_loot")[0], "iid"), 107);

  // Nothing waiting: only marks the report read.
  m.world_time["pending_loot"] = Value::array();
  // With no loot the claim still succeeds and commits an event with zero counts, even though the
  // warehouse is full.
  ASSERT_TRUE(WorldTime::claim(m));
  EXPECT_FALSE(get_bool(m.world_time, "unread"));
  EXPECT_EQ(get(m.events.back(), "details"), (Value{{"items", 0}, {"remaining", 0}, {"treasure", false}}));
}

}  // namespace
}  // namespace tovel
