#include <gtest/gtest.h>

#include "shell/ViewSupport.hpp"
#include "dungeon/BattleClock.hpp"
#include "dungeon/BattleVisuals.hpp"
#include "dungeon/Dungeon.hpp"
#include "dungeon/EnemyEntry.hpp"
#include "dungeon/VisualObjects.hpp"
#include "dungeon/views/BattleScreenState.hpp"
#include "heroes/Gear.hpp"
#include "shell/CaptureSession.hpp"

namespace tovel {
namespace {

// Renders a battle, its enemy panel and a result with coins and chests
// offscreen on the software renderer at 750 x 1334 and keeps the pictures
// under <build>/qa/ for a look; every key drawn must exist.
TEST(BattleCapture, BattleFoePanelAndResultHaveAllTheirArt) {
  test::CaptureSession capture(750, 1334);
  ASSERT_TRUE(capture.started()) << capture.error();
  HeadlessRunner& runner = capture.runner();
  MainScene& s = capture.scene();
  auto save = [&](const char* name) { capture.shot(name); };

  test::battle_view(s).start_dungeon();
  for (int i = 0; i < 400 && (s.screen != "battle" || s.battle_transition_active()); ++i) runner.run(1, 1.0 / 30);
  ASSERT_EQ(s.screen, "battle");
  BattleClock::arm(*s.model);
  s.rebuild();
  runner.run(2, 1.0 / 60);
  save("battle_stage.png");

  // A busy moment: the fight runs a while, then a burst, a hit marker, a
  // revival sparkle, thrown and rising numbers and a shake on top.
  for (int i = 0; i < 120; ++i) runner.run(1, 1.0 / 30);
  {
    RuntimeState& m = *s.model;
    const Value& enemy = get(m.dungeon, "monster");
    const double x = get_real(enemy, "x");
    VisualObjects::spawn(m, 1, x - 60, 760);
    VisualObjects::spawn(m, BattleVisuals::HIT_MARKER, x, 720);
    VisualObjects::spawn(m, BattleVisuals::REVIVE_SPARKLE, x - 120, 740);
    m.dungeon["numbers"].push_back(Value{{"x", x}, {"y", 520.0}, {"text", "1280!"}, {"friendly", false},
                                         {"age", 0.2}, {"throw_direction", 1}});
    m.dungeon["numbers"].push_back(Value{{"x", x - 80}, {"text", "356"}, {"friendly", false}, {"age", 0.3}});
    m.dungeon["numbers"].push_back(Value{{"x", x - 200}, {"text", "MISS"}, {"friendly", false}, {"age", 0.1}});
    MonsterFeedback::shake(m, 1);
    m.dungeon["shake"]["at"] = get_real(m.dungeon, "elapsed") - 0.1;  // at its highest
  }
  runner.run(1, 0.001);
  save("battle_busy.png");

  test::battle_view(s).select_battle_foe(get_int(get(s.model->dungeon, "monster"), "uid"));
  runner.run(2, 1.0 / 60);
  save("battle_foe.png");

  RuntimeState& m = *s.model;
  Value before = m.snapshot();
  for (int i = 0; i < 6; ++i) {
    Value item = Gear::item(m, 10 + i, "tower");
    Gear::assign_identity(m, item);
    m.dungeon["loot"].push_back(item);
  }
  m.dungeon["gold"] = 1200;  // twelve coins rain
  Dungeon::finish_internal(m, "victory");
  ASSERT_TRUE(m.commit(before, "dungeon_retreat"));
  for (int i = 0; i < 200 && s.state<BattleScreenState>().battle_result_age < 1.9; ++i) runner.run(1, 1.0 / 30);
  ASSERT_EQ(s.screen, "dungeon_result");
  save("battle_result_coins.png");
  // Half of them swept: they fly up under the coin notice.
  test::battle_view(s).collect_coin_stroke({0, 614.5}, {375, 614.5});
  runner.run(3, 1.0 / 60);
  save("battle_result_swept.png");
  for (int i = 0; i < 200 && s.state<BattleScreenState>().battle_result_age < 6.2; ++i) runner.run(1, 1.0 / 30);
  ASSERT_EQ(s.screen, "dungeon_result");
  save("battle_result.png");

  capture.expect_all_art();
}

}  // namespace
}  // namespace tovel
