// The battle glow over a running battle: one pooled sprite per additive
// visual object, drawn additively; the pool is trimmed past 32 and hidden
// under a dialog; after the finish the leftovers' replay glows.
#include <gtest/gtest.h>

#include <algorithm>

#include "BattleSupport.hpp"
#include "dungeon/BattleRemains.hpp"
#include "dungeon/Dungeon.hpp"
#include "dungeon/VisualObjects.hpp"
#include "dungeon/views/BattleScreenState.hpp"

namespace tovel {
namespace {

using test::ShellRig;

using test::HEAL_GLOW;

TEST(BattleGlow, PoolFollowsTheAdditiveObjectsAndHidesUnderADialog) {
  ShellRig rig;
  rig.use_memory_slot();
  MainScene& s = rig.start();
  test::enter_battle(rig, s);
  ASSERT_EQ(s.screen, "battle");
  ASSERT_TRUE(Dungeon::active(*s.model));

  s.model->dungeon["visuals"]["objects"] = Value::array();
  for (int i = 0; i < 40; ++i) VisualObjects::spawn(*s.model, HEAL_GLOW, 100 + 10 * i, 400);
  test::battle_view(s).update_battle_glow();
  EXPECT_EQ(s.state<BattleScreenState>().glow_pool.size(), 40u);
  EXPECT_EQ(test::visible_glow(s), 40u);

  // Drawn over the stage with additive blending, and only there.
  rig.canvas.clear_calls();
  s.draw();
  size_t additive = 0;
  for (const CanvasCall& c : rig.canvas.of(CanvasOp::Texture)) {
    if (c.key.starts_with("fx_heal_")) {
      EXPECT_EQ(c.sprite.blend, Blend::Additive) << "the stage painter leaves additive objects to the glow";
      ++additive;
    }
  }
  EXPECT_EQ(additive, 40u);

  Value& objects = s.model->dungeon["visuals"]["objects"];
  ASSERT_EQ(objects.size(), 40u);
  objects.erase(objects.begin() + 10, objects.end());
  test::battle_view(s).update_battle_glow();
  EXPECT_EQ(s.state<BattleScreenState>().glow_pool.size(), 10u) << "the 30 hidden sprites are freed";
  EXPECT_EQ(test::visible_glow(s), 10u);

  s.show_dialog("", "", "information");
  test::battle_view(s).update_battle_glow();
  EXPECT_EQ(test::visible_glow(s), 0u);
  EXPECT_EQ(s.state<BattleScreenState>().glow_pool.size(), 10u) << "kept for reuse, only hidden";
  s.close_modal();
  test::battle_view(s).update_battle_glow();
  EXPECT_EQ(test::visible_glow(s), 10u);

  // After the finish the leftovers' replay is the source, on the result too.
  objects.erase(objects.begin() + 5, objects.end());
  ASSERT_TRUE(s.state<BattleScreenState>().battle_remains.configure(*s.model, BattleRemains::packet(*s.model)));
  objects = Value::array();
  s.screen = "dungeon_result";
  test::battle_view(s).update_battle_glow();
  EXPECT_EQ(test::visible_glow(s), 5u);

  // Off the battle's screens nothing glows.
  s.screen = "adventure";
  test::battle_view(s).update_battle_glow();
  EXPECT_EQ(test::visible_glow(s), 0u);
}

}  // namespace
}  // namespace tovel
