// A game opened on a save that holds a running run: the scene goes straight
// to the battle and its own frames fight it to the result.
#include <gtest/gtest.h>

#include "InputSupport.hpp"
#include "ShellFixture.hpp"
#include "shell/ViewSupport.hpp"
#include "dungeon/BattleAttack.hpp"
#include "dungeon/Dungeon.hpp"

namespace tovel::test {
namespace {

TEST(BattleResume, SaveWithARunningRunOpensTheBattleAndFramesFinishIt) {
  Value payload;
  double elapsed = 0;
  {
    ShellRig rig;
    MainScene& s = camp(rig);
    test::battle_view(s).start_dungeon();
    for (int i = 0; i < 600 && !(s.screen == "battle" && get_real(s.model->dungeon, "elapsed") > 1.0); ++i)
      rig.frames(1, 1.0 / 30);
    ASSERT_EQ(s.screen, "battle");
    ASSERT_TRUE(Dungeon::active(*s.model));
    // Nothing is written during a run, so the payload is taken as the store
    // would write it and goes through the slot's own load.
    payload = s.model->snapshot();
    elapsed = get_real(s.model->dungeon, "elapsed");
  }
  ShellRig rig;
  rig.use_memory_slot(payload);
  MainScene& s = rig.start();
  ASSERT_EQ(s.screen, "battle") << s.model->last_error;
  RuntimeState& m = *s.model;
  ASSERT_TRUE(Dungeon::active(m));
  EXPECT_NEAR(get_real(m.dungeon, "elapsed"), elapsed, 1e-9);
  rig.frames(30, 1.0 / 30);
  EXPECT_GT(get_real(m.dungeon, "elapsed"), elapsed + 0.5) << "the frames step the battle";
  EXPECT_EQ(s.screen, "battle");

  for (auto& [key, unit] : m.dungeon["units"].items()) BattleAttack::hurt(m, unit, 1e12, true);
  for (int i = 0; i < 300 && s.screen != "dungeon_result"; ++i) rig.frames(1, 1.0 / 30);
  EXPECT_EQ(s.screen, "dungeon_result");
  EXPECT_EQ(get_text(m.dungeon, "reason"), "defeated");
}

}  // namespace
}  // namespace tovel::test
