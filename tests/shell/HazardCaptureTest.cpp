#include <gtest/gtest.h>

#include "dungeon/BattleClock.hpp"
#include "dungeon/Dungeon.hpp"
#include "dungeon/DungeonHazards.hpp"
#include "dungeon/views/BattleScreenState.hpp"
#include "shell/CaptureSession.hpp"
#include "shell/ViewSupport.hpp"

namespace tovel {
namespace {

// A floor with every hazard affix, fought a while, offscreen at 750 x 1334:
// spikes, stones, blades, rocks, the illusions and their shots are kept
// under <build>/qa/ for a look, then the leftovers after the finish; every
// key drawn must exist.
TEST(HazardCapture, AHazardFloorAndItsLeftoversHaveAllTheirArt) {
  test::CaptureSession capture(750, 1334);
  ASSERT_TRUE(capture.started()) << capture.error();
  HeadlessRunner& runner = capture.runner();
  MainScene& s = capture.scene();

  test::battle_view(s).start_dungeon();
  for (int i = 0; i < 400 && (s.screen != "battle" || s.battle_transition_active()); ++i) runner.run(1, 1.0 / 30);
  ASSERT_EQ(s.screen, "battle");
  RuntimeState& m = *s.model;
  Value effects = Value::array();
  for (int64_t id : DungeonHazards::HAZARD_AFFIXES) effects.push_back({{"id", id}, {"level", 3}});
  m.dungeon["effects"] = std::move(effects);
  DungeonHazards::refresh(m);
  for (auto& [key, u] : m.dungeon["units"].items()) u["hp"] = u["max_hp"] = 1e9;
  m.dungeon["monster"]["hp"] = m.dungeon["monster"]["max_hp"] = 1e12;
  BattleClock::arm(m);
  for (int i = 0; i < 600 && Dungeon::active(m); ++i) runner.run(1, 1.0 / 30);
  ASSERT_TRUE(Dungeon::active(m));
  EXPECT_GT(get_array(m.dungeon, "hazards").size(), 7u);
  capture.shot("battle_hazards.png");

  ASSERT_TRUE(Dungeon::retreat(m)) << m.last_error;
  runner.run(1, 1.0 / 30);
  capture.shot("battle_hazards_after.png");

  capture.expect_all_art();
}

}  // namespace
}  // namespace tovel
