#pragma once
// The camp screen ("adventure") under the camp scene. So far it holds the
// dungeon entry; the other camp controls arrive with the camp screen.
#include <string>
#include <vector>

#include "base/Value.hpp"
#include "shell/FeatureView.hpp"

namespace tovel {

class RuntimeState;

class AdventureView final : public FeatureView {
 public:
  static inline const std::vector<std::string> MARKERS = {"Dungeon"};
  AdventureView() : FeatureView("AdventureView") {}
  void paint() override;
  bool bind_panel() override;
  bool bind_primary() override;
  void on_enter(const std::string& from, const std::string& to) override;

  // The quest board (route "quests") and a commission's window over it.
  void draw_quest_board();
  void draw_quest_detail();
  // What reward cell `index` (0..6) of a commission's raw row shows: {id,
  // icon, amount, count}; empty when the cell holds nothing.
  static Value quest_reward(const RuntimeState& m, const Value& raw, int64_t index);
  static constexpr Rect quest_reward_rect(int64_t index) {
    return {147.0 + 66.0 * static_cast<double>(index), 687, 60, 60};
  }
  static constexpr Rect quest_board_rect(int64_t index) {
    return {134.0 + 82.0 * static_cast<double>(index % 6), 578.0 + 82.0 * static_cast<double>(index / 6), 72, 72};
  }
};

}  // namespace tovel
