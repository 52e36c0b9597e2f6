#pragma once
// A running battle on the real main scene for the stage and glow tests.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "InputSupport.hpp"
#include "dungeon/views/BattleScreenState.hpp"
#include "shell/ViewSupport.hpp"

namespace tovel::test {

constexpr int64_t HEAL_GLOW = 31;  // an additive actor of the visual contract

// From the title through the camp into the battle screen, past its arrival.
inline void enter_battle(ShellRig& rig, MainScene& s) {
  enter_camp(s);
  rig.frames(2);
  test::battle_view(s).start_dungeon();
  for (int i = 0; i < 600 && !(s.screen == "battle" && s.state<BattleScreenState>().battle_arrival_left <= 0); ++i)
    rig.frames(1, 1.0 / 30);
}

// Glow sprites the pool shows.
inline size_t visible_glow(const MainScene& s) {
  const auto& pool = s.state<BattleScreenState>().glow_pool;
  return static_cast<size_t>(std::count_if(pool.begin(), pool.end(), [](const auto& e) { return e.second.visible; }));
}

}  // namespace tovel::test
