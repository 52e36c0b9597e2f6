// The stage after a finish: what was still moving (a falling rock, a blade
// behind the ground, an additive light) is drawn from the main scene's
// replay, on the replay's clock, until the replay settles.
#include <gtest/gtest.h>

#include <algorithm>

#include "BattleSupport.hpp"
#include "dungeon/Dungeon.hpp"
#include "dungeon/DungeonHazards.hpp"
#include "dungeon/VisualObjects.hpp"
#include "dungeon/views/BattleScreenState.hpp"

namespace tovel {
namespace {

using test::ShellRig;

using test::HEAL_GLOW;

size_t drawn(ShellRig& rig, const std::string& prefix) {
  const auto calls = rig.canvas.of(CanvasOp::Texture);
  return static_cast<size_t>(
      std::count_if(calls.begin(), calls.end(), [&](const CanvasCall& c) { return c.key.starts_with(prefix); }));
}

TEST(BattleRemainsStage, LeftoversDrawFromTheReplayUntilItSettles) {
  ShellRig rig;
  rig.use_memory_slot();
  MainScene& s = rig.start();
  test::enter_battle(rig, s);
  ASSERT_EQ(s.screen, "battle");
  ASSERT_TRUE(Dungeon::active(*s.model));

  // A rock still waiting to fall (in front of the ground), a rising blade
  // (behind it) and a light, at the moment the run ends.
  RuntimeState& m = *s.model;
  m.dungeon["hazards"] = Value::array();
  m.dungeon["visuals"]["objects"] = Value::array();
  Dungeon::ModelHost host(m);
  Value* rock = DungeonHazards::record(host, 27, DungeonHazards::ROCK, 400, 1305, "trap");
  ASSERT_NE(rock, nullptr);
  (*rock)["phase"] = "wait";
  (*rock)["timer"] = 0.3;
  Value* blade = DungeonHazards::record(host, 26, DungeonHazards::BLADE, 500, 550, "trap");
  ASSERT_NE(blade, nullptr);
  (*blade)["phase"] = "up";
  (*blade)["timer"] = 0.2;
  VisualObjects::spawn(m, HEAL_GLOW, 300, 400);
  const double camera = Dungeon::camera_offset(m);
  ASSERT_TRUE(Dungeon::retreat(m)) << m.last_error;
  ASSERT_TRUE(s.state<BattleScreenState>().battle_remains.active()) << "the finish's cue loads the replay";
  EXPECT_TRUE(get_array(m.dungeon, "hazards").empty());

  rig.canvas.clear_calls();
  test::battle_view(s).draw_dungeon_hazards(false);
  EXPECT_EQ(drawn(rig, "trap_rock_"), 1u);
  EXPECT_EQ(drawn(rig, "trap_blade_"), 0u) << "the blade is behind the ground";
  const auto calls = rig.canvas.of(CanvasOp::Texture);
  ASSERT_FALSE(calls.empty());
  EXPECT_NEAR(calls[0].rect.x + calls[0].rect.w / 2, 400 - camera, 1e-6);
  EXPECT_NEAR(calls[0].rect.y + calls[0].rect.h / 2, 1337 - 1305 + BattleView::battle_scene_shake(s, 0), 1e-6);
  rig.canvas.clear_calls();
  test::battle_view(s).draw_dungeon_hazards(true);
  EXPECT_EQ(drawn(rig, "trap_blade_"), 1u);
  EXPECT_EQ(drawn(rig, "trap_rock_"), 0u);

  s.screen = "dungeon_result";
  test::battle_view(s).update_battle_glow();
  EXPECT_EQ(test::visible_glow(s), 1u) << "the replay's light glows after the finish";

  // The rock falls and lands, the blade drops away, the light fades: the
  // replay settles and the stage is empty again; the model never changed.
  const Value run = m.dungeon;
  for (int i = 0; i < 600 && s.state<BattleScreenState>().battle_remains.active(); ++i) s.state<BattleScreenState>().battle_remains.advance(1.0 / 30);
  EXPECT_FALSE(s.state<BattleScreenState>().battle_remains.active());
  EXPECT_EQ(m.dungeon, run);
  rig.canvas.clear_calls();
  test::battle_view(s).draw_dungeon_hazards(false);
  test::battle_view(s).draw_dungeon_hazards(true);
  EXPECT_EQ(drawn(rig, "trap_"), 0u);
  test::battle_view(s).update_battle_glow();
  EXPECT_EQ(test::visible_glow(s), 0u);
}

}  // namespace
}  // namespace tovel
