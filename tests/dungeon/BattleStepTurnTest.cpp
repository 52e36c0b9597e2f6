// The heroes of one step share what they read of the run: a hero stepped
// after a teammate's strike ends the fight must see the fight over.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dungeon/BattleFixture.hpp"
#include "dungeon/BattleStep.hpp"
#include "dungeon/Dungeon.hpp"

namespace tovel::test {
namespace {

TEST(BattleStepTurn, HeroAfterTheKillingBlowSeesTheFightOver) {
  BattleFixture t;
  std::vector<int64_t> uids;
  for (int i = 0; i < 3; ++i) uids.push_back(get_int(t.warrior(), "uid"));
  RuntimeState& s = t.start();
  // The boss as a one-enemy list: a list fight steps every hero, even after
  // the last enemy falls.
  s.dungeon["monsters"] = Value::array({s.dungeon["monster"]});
  land_enemies(s);
  ASSERT_TRUE(Dungeon::battle_ready(s));
  const int64_t boss = get_int(s.dungeon["monsters"][0], "uid");
  // First and last think with time to spare; the middle one strikes now.
  for (int64_t uid : {uids[0], uids[2]}) {
    Value& u = t.unit(uid);
    u["phase"] = "think";
    u["think_pending"] = false;
    u["think_period"] = 5.0;
    u["timer"] = 5.0;
  }
  Value& striker = t.unit(uids[1]);
  striker["phase"] = "attack";
  striker["clip"] = "attack";
  striker["hits"] = Value::array({0.0});
  striker["timer"] = 5.0;
  striker["enemy_uid"] = boss;
  striker["x"] = get_real(s.dungeon["monsters"][0], "x");
  s.dungeon["monsters"][0]["hp"] = 1e-9;
  Dungeon::sync_monster(s);
  ASSERT_TRUE(BattleStep::step(s));

  ASSERT_FALSE(get_real(s.dungeon["monsters"][0], "hp") > 0) << "the strike must land for this test";
  EXPECT_FALSE(get_bool(t.unit(uids[0]), "think_pending")) << "stepped while the fight was on";
  EXPECT_TRUE(get_bool(t.unit(uids[2]), "think_pending")) << "stepped after the kill";
  EXPECT_TRUE(t.saveable());
}

}  // namespace
}  // namespace tovel::test
