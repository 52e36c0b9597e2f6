// Which enemies the heroes may strike: the thinking's rule and the run's
// target pool must agree through every moment of an enemy's entry.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dungeon/BattleStepHooks.hpp"
#include "dungeon/Dungeon.hpp"
#include "dungeon/HeroBattleAI.hpp"
#include "dungeon/RunFixture.hpp"

namespace tovel::test {
namespace {

// Three separate answers are compared for each enemy: the hero thinking, the run's pool and the
// battle links.
TEST(EnemyTarget, StrikableFromTheImpactOfItsFallAsTheTargetPoolSays) {
  struct Case {
    const char* name;
    Value entry;  // null: an enemy without an entry record
    double hp;
    bool strikable;
  };
  // The two falling rows past and before the impact differ only in the impact mark, so the phase
  // alone decides nothing. The last row shows the same from the other side: settled without the
  // mark is not strikable. Hp of 0 overrules both.
  const std::vector<Case> cases = {
      {"no entry record", Value(), 100, true},
      {"later enemy not spawned yet", {{"pending", true}, {"impacted", false}, {"phase", "pending"}}, 100, false},
      {"waiting above the stage", {{"pending", false}, {"impacted", false}, {"phase", "waiting"}}, 100, false},
      {"falling, before the impact", {{"pending", false}, {"impacted", false}, {"phase", "fall"}}, 100, false},
      {"falling, past the impact", {{"pending", false}, {"impacted", true}, {"phase", "fall"}}, 100, true},
      {"bouncing", {{"pending", false}, {"impacted", true}, {"phase", "bounce"}}, 100, true},
      {"settled", {{"pending", false}, {"impacted", true}, {"phase", "settled"}}, 100, true},
      {"settled but dead", {{"pending", false}, {"impacted", true}, {"phase", "settled"}}, 0, false},
      {"an old record settled without the impact mark", {{"phase", "settled"}}, 100, false},
  };
  RunFixture t;
  RuntimeState& s = t.party();
  ASSERT_TRUE(Dungeon::start(s)) << s.last_error;
  Value list = Value::array();
  for (size_t i = 0; i < cases.size(); ++i) {
    Value e = get_object(s.dungeon, "monster");
    e["uid"] = static_cast<int64_t>(100 + i);
    e["hp"] = cases[i].hp;
    if (cases[i].entry.is_null()) {
      // The key is removed rather than set to null, since the case stands for a record that never
      // had one.
      e.erase("entry");
    } else {
      e["entry"] = cases[i].entry;
    }
    list.push_back(e);
  }
  s.dungeon["monsters"] = list;
  const std::vector<const Value*> pool = Dungeon::target_pool(s);
  const Value& enemies = get_array(s.dungeon, "monsters");
  for (size_t i = 0; i < cases.size(); ++i) {
    const Value& e = enemies[i];
    // The pool holds pointers into the stored list, so membership is tested by address; the list
    // must not be replaced between filling the pool and this check.
    const bool in_pool = std::find(pool.begin(), pool.end(), &e) != pool.end();
    EXPECT_EQ(hero_ai::attackable(e), cases[i].strikable) << cases[i].name;
    EXPECT_EQ(in_pool, cases[i].strikable) << cases[i].name;
    EXPECT_EQ(battle_links::attackable(s, &e), cases[i].strikable) << cases[i].name;
  }
  EXPECT_TRUE(Dungeon::battle_ready(s));
  // Only enemies still in the air: nothing to strike, the battle waits.
  const Value all = enemies;
  // Built from the copy, because this assignment replaces the array that enemies refers to.
  // Entries 2 and 3 are the waiting and the not yet impacted enemy.
  s.dungeon["monsters"] = Value::array({all[2], all[3]});
  EXPECT_FALSE(Dungeon::battle_ready(s));
  // Entry 5 is bouncing, and one strikable enemy is enough to make the battle ready.
  s.dungeon["monsters"] = Value::array({all[2], all[5]});
  EXPECT_TRUE(Dungeon::battle_ready(s));
}

}  // namespace
}  // namespace tovel::test
