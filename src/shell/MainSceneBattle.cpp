// The dungeon's glue in the main scene: the battle's start held until the
// arrival has gone black, and the member portraits the battle panels share.
#include <utility>

#include "dungeon/views/BattleScreenState.hpp"
#include "dungeon/views/BattleView.hpp"
#include "shell/MainScene.hpp"

namespace tovel {

// ---------------------------------------------------------------- entry

void MainScene::request_battle_entry(std::function<bool()> begin) {
  if (battle_transition_active() || !begin || !model) return;
  BattleScreenState& b = state<BattleScreenState>();
  if (dev_runs.flags.runtime_test) {
    // Scripted runs start the battle at once, without the party's walk.
    cancel_ui_pointer();
    if (begin()) {
      BattleView::of(*this).enter_battle();
    } else {
      reported_error = model->last_error;
      if (!model->last_error.empty()) notify(model->last_error, 3.0);
      rebuild();
    }
    return;
  }
  b.battle_entry_action = std::move(begin);
  b.battle_arrival_origin = CAMP_CAMERA_ORIGIN + camp_camera();
  b.battle_caption_shift = 0;
  const double exit_camera = SceneCamera::constrain(BattleApproach::CAMERA_X, model->view_visible_width);
  b.battle_approach.begin(*model, b.battle_arrival_origin, exit_camera + screen_rect().right());
  // Nobody to run out: the arrival starts at once.
  if (!b.battle_approach.active()) b.battle_arrival_left = BattleScreenState::BATTLE_ARRIVAL_DURATION;
  cancel_ui_pointer();
  rebuild();
}

}  // namespace tovel
