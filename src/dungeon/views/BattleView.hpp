#pragma once
// The battle and its result screen. Their painting arrives with the dungeon
// screens; the view already holds what the screens reset on entry.
#include <string>

#include "shell/FeatureView.hpp"

namespace tovel {

class BattleView final : public FeatureView {
 public:
  // The retreat button over the fight.
  static constexpr Rect BATTLE_RETREAT{155, 557, 124, 50};

  BattleView() : FeatureView("BattleView") {}
  void on_enter(const std::string& from, const std::string& to) override;
};

}  // namespace tovel
