/*
 * Builds a tower run through the Heroes fixture and checks how BalanceACandidate sets up a floor:
 * its affixes, its boss and that boss's stats. Most tests go through prepare(), which writes the
 * floor and effects into the run, calls prepare_tower and leaves the results in m->dungeon, where
 * the assertions read them. The tests of the started run read what Dungeon::start left there
 * instead. Outcomes depend on the balance seed and the floor, not on the model's random generator,
 * so equal inputs must give equal floors.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "dungeon/Dungeon.hpp"
#include "heroes/BalanceBattles.hpp"
#include "heroes/BalanceCurves.hpp"
#include "heroes/BalanceTower.hpp"
#include "heroes/HeroesFixture.hpp"
#include "heroes/TowerGrowth037.hpp"
#include "model/DataRows.hpp"
#include "model/SaveCheckFixture.hpp"

namespace tovel {
namespace {

namespace BA = BalanceACandidate;

struct Tower : ::testing::Test {
  test::Heroes h;
  // Points into the state that h built last, so it has to be set again after each h.build().
  RuntimeState* m = nullptr;
  int64_t uid = 0;

  void SetUp() override { open(); }
  // Split from SetUp so that a test can change h.balance and call it again for a new state. The
  // hero is added and the checkpoint taken before the run starts.
  void open() {
    m = &h.build();
    uid = get_int(h.add(1, 1), "uid");
    m->checkpoint();
    ASSERT_TRUE(Dungeon::start(*m)) << m->last_error;
  }
  // What spawn_floor hands over: the floor, its rolled affixes, a boss of its pool.
  int64_t prepare(int64_t floor, const Value& effects = Value::array()) {
    // Floor and effects go in first: prepare_tower gets the floor as an argument too, but the
    // rolled affixes reach it only through the run.
    m->dungeon["floor"] = floor;
    m->dungeon["effects"] = effects;
    const int64_t pool = Dungeon::tower_pool(*m, floor);
    // The pool's first boss is merely the one offered. The id that prepare_tower returns can
    // differ, which the carry-over test depends on.
    const int64_t boss = BA::pool_ids(*m, pool).front();
    const double level = std::max(1.0, std::ceil(std::pow(static_cast<double>(floor), m->constant(92))));
    return BA::prepare_tower(*m, floor, boss, pool, level, Dungeon::effect_level_cap(floor));
  }
  std::vector<int64_t> affix_ids() const {
    std::vector<int64_t> ids;
    for (const Value& e : get_array(m->dungeon, "effects")) ids.push_back(get_int(e, "id"));
    return ids;
  }
};

TEST_F(Tower, PoolMediansTakeTheLowerMiddleAndAnEmptyPoolGivesOne) {
  const BA::Medians none = BA::pool_medians(*m, {}, 30);
  EXPECT_EQ(none.hp, 1);
  EXPECT_EQ(none.defense, 1);
  EXPECT_EQ(none.magic_defense, 1);
  // One boss alone is its own median; of two, the lower one counts.
  const BA::Medians a = BA::pool_medians(*m, {1}, 30);
  const BA::Medians b = BA::pool_medians(*m, {8}, 30);
  // Given out of order on purpose, and compared stat by stat: the lower hp may come from one boss
  // and the lower defense from the other.
  const BA::Medians both = BA::pool_medians(*m, {8, 1}, 30);
  EXPECT_EQ(both.hp, std::min(a.hp, b.hp));
  EXPECT_EQ(both.defense, std::min(a.defense, b.defense));
  EXPECT_EQ(both.magic_defense, std::min(a.magic_defense, b.magic_defense));
  // With boss 8 listed twice, the middle of three is boss 8 whether boss 1 sorts below or above
  // it.
  const BA::Medians three = BA::pool_medians(*m, {1, 8, 8}, 30);
  EXPECT_EQ(three.hp, b.hp);
  EXPECT_EQ(BA::pool_ids(*m, 1).size(), 8u);
}

TEST_F(Tower, SameFloorSameBossAndTheModelGeneratorIsUntouched) {
  const uint64_t state = m->rng.state();
  const uint64_t draws = m->rng.draws();
  const int64_t first = prepare(151);
  // A copy, since the next prepare() overwrites m->dungeon.
  const Value run = m->dungeon;
  EXPECT_EQ(prepare(151), first);
  EXPECT_EQ(m->dungeon["effects"], run["effects"]);
  EXPECT_EQ(m->dungeon["monster"], run["monster"]);
  EXPECT_EQ(m->rng.state(), state);
  EXPECT_EQ(m->rng.draws(), draws);
  // Another balance seed is another sequence.
  m->balance_seed = 7;
  prepare(151);
  EXPECT_NE(m->dungeon["effects"], run["effects"]);
}

TEST_F(Tower, BudgetsRiskAndGuardFloors) {
  struct Case {
    int64_t floor;
    size_t affixes;
    bool guard;
  };
  // The floors sit on both sides of the steps: 9 and 10 for the guard flag, 49 and 50 for the
  // second affix.
  for (const Case c : {Case{9, 1, false}, Case{10, 1, true}, Case{49, 1, false}, Case{50, 2, true},
                       Case{151, 3, false}, Case{600, 4, true}, Case{1500, 5, true}}) {
    prepare(c.floor);
    // The level cap limits the count as well as the levels: with a cap of 0 a single affix is
    // expected, whatever the table row says.
    EXPECT_EQ(affix_ids().size(), std::min<size_t>(c.affixes, Dungeon::effect_level_cap(c.floor) + 1))
        << "floor " << c.floor;
    EXPECT_EQ(get_bool(m->dungeon, "balance_high_risk"), c.guard) << "floor " << c.floor;
    EXPECT_EQ(has(m->dungeon, "balance03_impact"), c.floor >= 200) << "floor " << c.floor;
    for (const Value& e : get_array(m->dungeon, "effects"))
      EXPECT_LE(get_int(e, "level"), Dungeon::effect_level_cap(c.floor)) << "floor " << c.floor;
  }
}

TEST_F(Tower, RolledAffixesComeFirstWithOneDamageReductionOnAnOrdinaryFloor) {
  const Value rolled = Value::array({{{"id", 7}, {"level", 1}}, {{"id", 8}, {"level", 1}}, {{"id", 2}, {"level", 1}}});
  prepare(151, rolled);
  std::vector<int64_t> ids = affix_ids();
  ASSERT_EQ(ids.size(), 3u);
  EXPECT_EQ(ids[0], 7);
  EXPECT_EQ(ids[1], 2) << "a second damage reduction is skipped";
  // Three affixes are due on floor 151. With 8 dropped, 2 moves up and the last place is filled by
  // a new affix, which may not be 7, 8 or 9.
  EXPECT_TRUE(ids[2] != 7 && ids[2] != 8 && ids[2] != 9);
  // A guard floor keeps both.
  prepare(150, rolled);
  ids = affix_ids();
  EXPECT_EQ(ids, (std::vector<int64_t>{7, 8, 2}));
}

TEST_F(Tower, BossHpFollowsTheCurveWithinTheClampsAndTheSaveTakesIt) {
  for (int64_t floor : {9, 10, 151, 160, 1000}) {
    prepare(floor);
    const Value& boss = get_object(m->dungeon, "monster");
    const Anchors curve = anchors_of(get(Gradient035::tuning(*m), "tower_hp"));
    const double base = Gradient035::tower_hp(curve, static_cast<double>(floor));
    // Dividing by the curve value and the capped bonus leaves just the boss's own factor: 1.045 to
    // 1.21 on a guard floor, 0.85 to 1.25 elsewhere.
    const double share = get_real(boss, "max_hp") / (base * (1 + BA::capped(*m, 5)));
    const bool guard = floor % 10 == 0;
    EXPECT_GE(share, (guard ? 0.95 * 1.1 : 0.85) - 1e-6) << "floor " << floor;
    EXPECT_LE(share, (guard ? 1.1 * 1.1 : 1.25) + 1e-6) << "floor " << floor;
    EXPECT_LE(get_real(boss, "evasion"), 1750) << "floor " << floor;
    EXPECT_EQ(get_real(boss, "balance_base_defense"), get_real(boss, "defense"));
    EXPECT_DOUBLE_EQ(get_real(m->dungeon, "balance_ref_dps"), base / 70);
    EXPECT_GT(get_real(boss, "hp"), 0);
    // Position and uid are filled in by hand so that the save check sees a placed boss.
    m->dungeon["monster"]["x"] = 1000.0;
    m->dungeon["monster"]["uid"] = 1;
    EXPECT_TRUE(h.saveable()) << "floor " << floor;
  }
  // From floor 200 the growth revision sets the impact from its own curve.
  prepare(200);
  EXPECT_NEAR(get_real(m->dungeon, "balance03_impact"),
              BA::interpolate(anchors_of(get(Gradient035::tuning(*m), "tower_impact")), 200), 1e-9);
}

TEST_F(Tower, WithoutTheRevisionsTheBossUsesTheOldAnchors) {
  // Emptied before open(), so that the new state is built without the tuning. Floor 100 is a guard
  // floor, hence the guard bounds below.
  h.balance = Value::object();
  open();
  prepare(100);
  EXPECT_NEAR(get_real(m->dungeon, "balance_ref_hp"), BA::interpolate(BA::REF_HP, 100), 1e-9);
  const double share = get_real(get_object(m->dungeon, "monster"), "max_hp") / BA::interpolate(BA::ANCHORS, 100);
  EXPECT_GE(share, 0.95 * 1.1 - 1e-6);
  EXPECT_LE(share, 1.1 * 1.1 + 1e-6);
}

// The carry-over chance, over many balance seeds: 5/6 at offset 0, 4/6 at
// offset 1, none inside the first interval.
TEST_F(Tower, BossCarryOverChancesAtTheStartOfAnInterval) {
  struct Case {
    int64_t floor;
    double chance;
  };
  const int seeds = 600;
  for (const Case c : {Case{49, 0.0}, Case{50, 4.0 / 6}, Case{99, 5.0 / 6}, Case{103, 1.0 / 6}, Case{104, 0.0}}) {
    // Rounds (floor + 1) / 50 up: floor 49 gives 99 / 50 = 1, floor 50 gives 100 / 50 = 2 and
    // floor 103 gives 153 / 50 = 3.
    const int64_t interval = (c.floor + 1 + 49) / 50;
    const std::vector<int64_t> former = BA::pool_ids(*m, std::max<int64_t>(1, interval - 1));
    int carried = 0;
    for (int s = 1; s <= seeds; ++s) {
      m->balance_seed = s;
      const int64_t boss = prepare(c.floor);
      // In interval 1 the former pool is clamped to pool 1 itself, so without the first condition
      // its own bosses would count as carried.
      carried += interval > 1 && std::find(former.begin(), former.end(), boss) != former.end();
    }
    // For a chance of 4/6 over 600 seeds the standard deviation is about 0.019, so 0.06 allows
    // roughly three of them. The seeds are fixed, so a pass does not vary from run to run.
    EXPECT_NEAR(static_cast<double>(carried) / seeds, c.chance, 0.06) << "floor " << c.floor;
  }
}

TEST_F(Tower, TheFloorSetUpRunsTheBalanceAndGrowthSteps) {
  EXPECT_TRUE(has(m->dungeon, "balance_ref_hp"));
  EXPECT_TRUE(has(get_object(m->dungeon, "monster"), "balance_base_defense"));
  EXPECT_TRUE(has(m->dungeon, "tower_growth"));
  EXPECT_FALSE(has(m->dungeon, "monsters")) << "one boss below floor 200";
  // A climb that reached floor 200 starts with the boss and its six minions.
  m->dungeon = Dungeon::idle();
  // Dungeon::start takes the floor from this value, so it must be set before the start.
  m->set_data_value(data_row::TOWER_FLOOR, 200);
  m->checkpoint();
  ASSERT_TRUE(Dungeon::start(*m)) << m->last_error;
  EXPECT_EQ(get_array(m->dungeon, "monsters").size(), 7u);
  EXPECT_TRUE(h.saveable());
  // Without the model's balance flag the boss is the plain table enemy.
  h.balance = Value::object();
  m = &h.build();
  // Cleared between build and start, which is why open() is not used here: it would start the run
  // with the flag still as built.
  m->balance_a = false;
  h.add(1, 1);
  m->checkpoint();
  ASSERT_TRUE(Dungeon::start(*m)) << m->last_error;
  EXPECT_FALSE(has(m->dungeon, "balance_ref_hp"));
  EXPECT_FALSE(has(m->dungeon, "tower_growth"));
}

TEST_F(Tower, TowerSeedIsFixedForEqualInputs) {
  EXPECT_EQ(BA::tower_seed(101, 10), BA::tower_seed(101, 10));
  EXPECT_NE(BA::tower_seed(101, 10), BA::tower_seed(101, 11));
  EXPECT_NE(BA::tower_seed(101, 10), BA::tower_seed(102, 10));
  // Pinned: a saved run's floors must keep their bosses across builds.
  EXPECT_EQ(BA::tower_seed(101, 1), 4003629831903736523ull);
}

}  // namespace
}  // namespace tovel
