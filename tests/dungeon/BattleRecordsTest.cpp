/*
 * Checks how hp losses, downs and kills become achievement notes inside the dungeon record. Each
 * test starts a run through RecordRun, changes the model and reads back the keys BattleRecords
 * leaves. For a boss the order is begin_record, begin, damage after each loss of hp, then
 * defeated, which closes the boss notes; complete_record closes the encounter's record and keeps
 * the best one.
 */
#include <gtest/gtest.h>

#include "dungeon/BattleRecords.hpp"
#include "dungeon/Dungeon.hpp"
#include "heroes/HeroesFixture.hpp"

namespace tovel::test {
namespace {

struct RecordRun : Heroes {
  std::vector<int64_t> heroes;
  RuntimeState& run(int warriors = 3) {
    RuntimeState& s = m();
    // Jobs cycle through 1, 2 and 3, so five heroes get 1, 2, 3, 1, 2 and three jobs take part.
    for (int i = 0; i < warriors; ++i) heroes.push_back(get_int(add(1, 1 + i % 3), "uid"));
    s.checkpoint();
    EXPECT_TRUE(Dungeon::start(s)) << s.last_error;
    return s;
  }
  Value& boss() { return m().dungeon["monster"]; }
  // Takes `amount` off the boss as hero `owner` would.
  void strike(int64_t owner, double amount, const char* type = "physical") {
    Value& b = boss();
    // damage() gets no amount, only the hp from before the blow and the target as it is now, so
    // the hp has to change first. The clamp keeps overkill out: 300 against 100 left is a loss of
    // 100.
    const double before = get_real(b, "hp");
    b["hp"] = std::max(0.0, before - amount);
    BattleRecords::damage(m(), m().dungeon["monster"], before, owner, type);
  }
  Value pending() { return get_object(m().dungeon, "achievement_pending"); }
};

TEST(BattleRecords, BossAwardsByFloorLikesAndParticipation) {
  // The cases sit on both sides of the limits: 20 likes earn B01 and 19 do not; floor 50 brings
  // B03, and B02 as well while nobody has fallen.
  struct Case {
    int64_t floor, likes;
    bool down_one;
    std::vector<std::string> ids;
  } cases[] = {
      {49, 20, false, {"B01"}},
      {49, 19, false, {}},
      {50, 0, false, {"B02", "B03"}},  // five entered, none fell, three jobs shared the damage
      {50, 25, true, {"B01", "B03"}},  // one fell: not intact
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.floor);
    RecordRun t;
    RuntimeState& s = t.run(5);
    s.dungeon["floor"] = c.floor;
    s.dungeon["likes"] = c.likes;
    // Five strikes of 100 empty this exactly, so the last one settles the result list before
    // defeated() is called.
    t.boss()["hp"] = 500.0;
    BattleRecords::begin_record(s);
    BattleRecords::begin(s, t.boss());
    if (c.down_one) BattleRecords::record_unit(s, t.heroes[4], "downed");
    for (int64_t uid : t.heroes) t.strike(uid, 100);
    ASSERT_DOUBLE_EQ(get_real(t.boss(), "hp"), 0.0);
    std::vector<std::string> got;
    for (const Value& id : get_array(get_object(s.dungeon, "achievement_boss"), "result")) got.push_back(as_text(id));
    EXPECT_EQ(got, c.ids);
    // The settled ids move to achievement_pending together with the awards for the kill itself,
    // and the boss notes are dropped.
    BattleRecords::defeated(s, t.boss());
    EXPECT_TRUE(has(t.pending(), "D01"));
    EXPECT_EQ(has(t.pending(), "D03"), c.floor == 50);
    for (const std::string& id : c.ids) EXPECT_TRUE(has(t.pending(), id)) << id;
    EXPECT_FALSE(has(s.dungeon, "achievement_boss"));
  }
}

TEST(BattleRecords, TheDeathBlastRaisesTheTotalButCreditsNoHero) {
  RecordRun t;
  RuntimeState& s = t.run(2);
  t.boss()["hp"] = 1000.0;
  BattleRecords::begin_record(s);
  BattleRecords::begin(s, t.boss());
  t.strike(t.heroes[0], 100);
  // Owner 0 with an empty type is damage no hero dealt: the totals reach 100 + 300 = 400, while
  // the physical sum and the hero map stay at the first strike.
  t.strike(0, 300, "");
  const Value& record = get_object(s.dungeon, "achievement_record");
  EXPECT_DOUBLE_EQ(get_real(record, "total"), 400.0);
  EXPECT_DOUBLE_EQ(get_real(record, "boss_total"), 400.0);
  EXPECT_DOUBLE_EQ(get_real(record, "boss_physical"), 100.0);
  EXPECT_EQ(get_object(record, "heroes").size(), 1u);
  const Value& boss = get_object(s.dungeon, "achievement_boss");
  EXPECT_DOUBLE_EQ(get_real(boss, "total"), 400.0);
  EXPECT_DOUBLE_EQ(get_real(get(get(boss, "participants"), std::to_string(t.heroes[0])), "damage"), 100.0);
}

TEST(BattleRecords, DamageToAnEnemyStillWaitingToEnterIsLeftOut) {
  RecordRun t;
  RuntimeState& s = t.run(1);
  Value later = t.boss();
  later["uid"] = 99;
  later["entry"] = {{"spawn_at", 5.0}, {"delay", 0.5}, {"sequence", 2}, {"pending", true}, {"impacted", false},
                    {"phase", "pending"}};
  s.dungeon["monsters"] = Value::array({t.boss(), later});
  BattleRecords::begin_record(s);
  Value& waiting = s.dungeon["monsters"][1];
  // Falling from 50 to 1 is a loss of 49, which would show in the total if the pending entry were
  // not respected.
  waiting["hp"] = 1.0;
  BattleRecords::damage(s, s.dungeon["monsters"][1], 50.0, t.heroes[0], "magic");
  EXPECT_DOUBLE_EQ(get_real(get_object(s.dungeon, "achievement_record"), "total"), 0.0);
}

TEST(BattleRecords, CompletedRecordsKeepTheBestAndTiesGoToTheFirstHero) {
  RecordRun t;
  RuntimeState& s = t.run(3);
  s.dungeon["elapsed"] = 10.0;
  s.dungeon["clock"]["started"] = true;
  s.dungeon["clock"]["started_at"] = 9.8;
  BattleRecords::begin_record(s);
  // The damage map meets the last hero first; the units keep member order.
  Value& heroes = s.dungeon["achievement_record"]["heroes"];
  heroes[std::to_string(t.heroes[2])] = 300.0;
  heroes[std::to_string(t.heroes[1])] = 300.0;
  s.dungeon["achievement_record"]["total"] = 600.0;
  s.dungeon["elapsed"] = 10.3;  // cleared in half a second: counts as one
  BattleRecords::complete_record(s);
  EXPECT_FALSE(has(s.dungeon, "achievement_record"));
  const Value& best = get_object(s.dungeon, "achievement_record_best");
  EXPECT_EQ(get_int(get(best, "hero_damage"), "hero_uid"), t.heroes[1]);
  // The fight ran from 9.8 to 10.3. Dividing 600 by 0.5 would give 1200; the floor of one second
  // gives 600.
  EXPECT_DOUBLE_EQ(get_real(get(best, "team_dps"), "value"), 600.0);
  EXPECT_DOUBLE_EQ(get_real(get(best, "team_dps"), "seconds"), 1.0);
  EXPECT_EQ(get_text(get(best, "team_dps"), "mode"), "tower");
  // A weaker encounter keeps the stored best.
  BattleRecords::begin_record(s);
  s.dungeon["achievement_record"]["total"] = 10.0;
  BattleRecords::complete_record(s);
  EXPECT_DOUBLE_EQ(get_real(get(get_object(s.dungeon, "achievement_record_best"), "team_dps"), "value"), 600.0);
}

TEST(BattleRecords, DownsBreakAQuestsIntactFlag) {
  RecordRun t;
  RuntimeState& s = t.run(2);
  BattleRecords::record_unit(s, t.heroes[0], "downed");
  EXPECT_FALSE(has(s.dungeon, "achievement_downs"));  // only in quests
  // The presence of this key marks a quest. From here on a down clears the flag and is noted under
  // the hero's uid, while a revival leaves the flag alone.
  s.dungeon["achievement_quest_intact"] = true;
  BattleRecords::record_unit(s, t.heroes[0], "revived");
  EXPECT_TRUE(get_bool(s.dungeon, "achievement_quest_intact"));
  BattleRecords::record_unit(s, t.heroes[0], "downed");
  EXPECT_FALSE(get_bool(s.dungeon, "achievement_quest_intact"));
  EXPECT_TRUE(get_bool(get_object(s.dungeon, "achievement_downs"), std::to_string(t.heroes[0])));
}

}  // namespace
}  // namespace tovel::test
