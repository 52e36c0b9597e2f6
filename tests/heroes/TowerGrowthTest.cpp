/*
 * Checks the growth step that follows the boss set-up on a tower floor: the level and skill
 * powers, the minions from floor 200 on, the release of waves from older runs, and the scaling of
 * damage and attack. The floor tests place a boss with floor_with_boss(), call TowerGrowth037 and
 * read the changed run from m.dungeon. The expected powers and hit points are worked out from the
 * same tuning curves that the code uses, so they follow a change of the tuning data.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "dungeon/Dungeon.hpp"
#include "dungeon/RoleActorParameters.hpp"
#include "heroes/BalanceCurves.hpp"
#include "heroes/GrowthTransfer037.hpp"
#include "heroes/HeroesFixture.hpp"
#include "heroes/TowerGrowth037.hpp"
#include "model/DataRows.hpp"
#include "model/SaveCheckFixture.hpp"

namespace tovel {
namespace {

// The order of the members matters: m refers into h, and uid is set by adding a hero through h.
struct TowerRun : ::testing::Test {
  test::Heroes h;
  RuntimeState& m = h.m();
  int64_t uid = get_int(h.add(1, 1), "uid");

  // A tower run on `floor` with its boss placed at `x`.
  void floor_with_boss(int64_t floor, int64_t reached, double x = 1000) {
    m.dungeon = Dungeon::idle();
    m.checkpoint();
    ASSERT_TRUE(Dungeon::start(m)) << m.last_error;
    m.dungeon["floor"] = floor;
    // Set after the start because Dungeon::start reads it to pick the floor. Written here, it
    // changes the floor reached without moving the run.
    m.set_data_value(data_row::TOWER_FLOOR, reached);
    Value boss = Dungeon::monster_stats(m, 9, 120, floor);
    boss["x"] = x;
    boss["uid"] = 1;
    m.dungeon["monster"] = boss;
    m.dungeon["enemy_serial"] = 1;
  }
  // Reads one column of the tower_growth rows: column 0 is the stage, 1 the level power and 2 the
  // skill power. The value between two rows is interpolated.
  double power(size_t which, double stage) {
    Anchors a;
    for (const Value& n : get_array(Gradient035::tuning(m), "tower_growth")) a.emplace_back(as_real(n[0]), as_real(n[which]));
    return BalanceACandidate::interpolate(a, stage);
  }
};

TEST_F(TowerRun, StageIsTheLowerOfFloorAndFloorReached) {
  struct Case {
    int64_t floor, reached;
    double stage;
  };
  // The last case has a lower value of 0, which is raised to stage 1.
  for (const Case c : {Case{80, 80, 80}, Case{80, 30, 30}, Case{30, 80, 30}, Case{5, 0, 1}}) {
    floor_with_boss(c.floor, c.reached);
    TowerGrowth037::apply_floor(m);
    const Value& g = get_object(m.dungeon, "tower_growth");
    EXPECT_DOUBLE_EQ(get_real(g, "level"), power(1, c.stage)) << c.floor << "/" << c.reached;
    EXPECT_DOUBLE_EQ(get_real(g, "skill"), power(2, c.stage)) << c.floor << "/" << c.reached;
  }
}

TEST_F(TowerRun, Floor199HasOneBossAndKeepsItsClock) {
  floor_with_boss(199, 199);
  const double remaining = get_real(get_object(m.dungeon, "clock"), "remaining");
  // Leftovers of a larger floor, put in by hand: apply_floor has to remove them on a floor with a
  // single boss.
  m.dungeon["monsters"] = Value::array({m.dungeon["monster"]});
  m.dungeon["tower_waves"] = true;
  TowerGrowth037::apply_floor(m);
  EXPECT_FALSE(has(m.dungeon, "monsters"));
  EXPECT_FALSE(has(m.dungeon, "tower_waves"));
  EXPECT_EQ(get_real(get_object(m.dungeon, "clock"), "remaining"), remaining);
}

TEST_F(TowerRun, Floor200BringsThreePairsOfMinionsBehindTheBoss) {
  floor_with_boss(200, 200, 1200);
  // Copied before apply_floor so that the minions are measured against the boss as it was placed.
  const Value boss = m.dungeon["monster"];
  TowerGrowth037::apply_floor(m);
  const Value& list = get_array(m.dungeon, "monsters");
  ASSERT_EQ(list.size(), 7u);
  // The boss is held twice, as "monster" and as the first list entry, and the two must agree.
  EXPECT_EQ(list[0], get_object(m.dungeon, "monster"));
  EXPECT_EQ(get_int(list[0], "id"), get_int(boss, "id"));
  const int64_t ids[] = {1, 2, 2, 3, 3, 4};
  const Value& curve = Gradient035::tuning(m);
  const double budget = Gradient035::tower_hp(anchors_of(get(curve, "tower_hp")), 200) * get_real(curve, "tower_minion_ratio");
  double total = 0;
  for (size_t i = 1; i < 7; ++i) {
    const Value& foe = list[i];
    EXPECT_EQ(get_int(foe, "id"), ids[i - 1]);
    EXPECT_EQ(get_int(foe, "level"), 60);
    // The default is true, so a minion without the flag fails as well.
    EXPECT_FALSE(get_bool(foe, "rewarded", true));
    EXPECT_EQ(get_real(foe, "x"), i % 2 == 1 ? 1250 : 1015) << "side 0 clamped, side 1 at 1200 - 185";
    EXPECT_EQ(get_real(foe, "defense"), std::round(0.62 * get_real(boss, "defense")));
    EXPECT_EQ(get_real(foe, "balance_base_defense"), get_real(foe, "defense"));
    EXPECT_LE(get_real(foe, "evasion"), 950);
    EXPECT_EQ(get_real(foe, "xp"), std::round(0.025 * get_real(boss, "xp")));
    total += get_real(foe, "max_hp");
  }
  // Each of the six values is rounded by at most 0.5, so the sum can miss the budget by up to 3.
  EXPECT_NEAR(total, budget, 3.0);
  // The minions do not share evenly: the last gets 216000 / 1083000, about 0.199 of the budget,
  // where an even sixth would be 0.167.
  EXPECT_DOUBLE_EQ(get_real(list[6], "max_hp"), std::round(budget * 216000 / 1083000)) << "the largest share";
  EXPECT_TRUE(get_bool(m.dungeon, "tower_waves"));
  EXPECT_EQ(get_real(get_object(m.dungeon, "clock"), "remaining"), 180);
  // Unique uids, so the save takes the waves.
  EXPECT_TRUE(h.saveable());
}

TEST_F(TowerRun, OldWavesAreReleasedBehindTheLead) {
  floor_with_boss(210, 210);
  TowerGrowth037::apply_floor(m);
  Value& list = m.dungeon["monsters"];
  // The boss lands at 12 + 4 = 16. A minion with a delay of 1 must therefore spawn at 16 - 1 = 15
  // to land with it.
  list[0]["entry"] = {{"spawn_at", 12.0}, {"delay", 4.0}};
  list[1]["tower_wave_at"] = 40.0;
  list[1]["entry"] = {{"spawn_at", 40.0}, {"delay", 1.0}, {"pending", true}};
  list[2]["tower_wave_at"] = 40.0;
  // Same wave as the entry before, but no longer pending, so its spawn time must stay while the
  // wave mark still goes.
  list[2]["entry"] = {{"spawn_at", 3.0}, {"delay", 1.0}, {"pending", false}};
  m.dungeon["tower_wave_origin"] = 30.0;
  TowerGrowth037::release_legacy_waves(m.dungeon);
  EXPECT_EQ(get_real(get_object(list[1], "entry"), "spawn_at"), 15.0) << "lands with the boss";
  EXPECT_EQ(get_real(get_object(list[2], "entry"), "spawn_at"), 3.0) << "already in: left alone";
  EXPECT_FALSE(has(list[1], "tower_wave_at"));
  EXPECT_FALSE(has(list[2], "tower_wave_at"));
  EXPECT_FALSE(has(m.dungeon, "tower_wave_origin"));
}

TEST_F(TowerRun, DamageScaling) {
  const Value plain = Value::object();
  // Level power applies to both calls, skill power only to the one with a skill: 100 * 2 = 200 for
  // 0, and 100 * 2 * 1.5 = 300 for 7.
  const Value grown = {{"tower_growth", {{"level", 2.0}, {"skill", 1.5}}}};
  EXPECT_EQ(TowerGrowth037::scale_damage(plain, 100, 7), 100);
  EXPECT_EQ(TowerGrowth037::scale_damage(grown, 100, 0), 200);
  EXPECT_EQ(TowerGrowth037::scale_damage(grown, 100, 7), 300);
}

TEST_F(TowerRun, AttackFollowsThePermitStageAndARunKeepsItsOwn) {
  const Value member = m.members.back();
  m.set_data_value(data_row::DIFFICULTY, 4);
  m.dungeon = Dungeon::idle();
  const double at_rest = RoleActorParameters::attack_power(m, member);
  m.dungeon = test::tower_run(uid, "running");
  // A stored stage of 0 gives the attack without the transfer, the base from which the value at
  // rest is worked out.
  m.dungeon["growth_transfer"] = 0;
  const double untransferred = RoleActorParameters::attack_power(m, member);
  EXPECT_DOUBLE_EQ(at_rest, GrowthTransfer037::attack(m, member, untransferred, 4));
  EXPECT_GT(at_rest, untransferred) << "a level-1 warrior without gear gains the level bonus";
  // During a run the stored stage counts and not the difficulty, so raising the latter to 6 must
  // not change the attack.
  m.dungeon["growth_transfer"] = 4;
  m.set_data_value(data_row::DIFFICULTY, 6);  // raised at the run's settlement: this run keeps 4
  EXPECT_DOUBLE_EQ(RoleActorParameters::attack_power(m, member), at_rest);
}

}  // namespace
}  // namespace tovel
