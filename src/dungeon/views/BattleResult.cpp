// The result screen's stage: the heroes left standing wander the battle
// floor, the finishing blow's fragments fade, and a landed quest chest opens
// on a tap.
#include <algorithm>
#include <string>

#include "camp/CampActors.hpp"
#include "dungeon/Dungeon.hpp"
#include "dungeon/views/BattleScreenState.hpp"
#include "dungeon/views/BattleView.hpp"
#include "shell/MainScene.hpp"

namespace tovel {

namespace {

// Heroes who cannot walk: fallen, reviving or running away.
bool out_of_action(const Value& unit) {
  const std::string phase = get_text(unit, "phase");
  return get_real(unit, "hp") <= 0 || phase == "dead" || phase == "revive" || phase == "flee" || phase == "fled" ||
         phase == "flee_wait";
}

}  // namespace

void BattleView::advance_result_fragments(double delta) {
  if (!(delta > 0) || !ui) return;
  Value& fragments = ui->state<BattleScreenState>().battle_result_fragments;
  if (!fragments.is_array() || fragments.empty()) return;
  Value kept = Value::array();
  for (Value& f : fragments) {
    const double age = get_real(f, "age") + delta;
    const double life = get_int(f, "actor") == 12 ? 2.0 : 1.0;
    if (age >= life) continue;
    f["age"] = age;
    kept.push_back(std::move(f));
  }
  // Survivors were moved out of the old array, so it has to be replaced as a whole here.
  fragments = std::move(kept);
}

void BattleView::advance_result_walk(double delta) {
  MainScene& s = *ui;
  BattleScreenState& b = s.state<BattleScreenState>();
  if (!has(s.model->dungeon, "monster") || b.battle_result_age < BattleScreenState::RESULT_WALK_AT) return;
  const Value& units = get_object(s.model->dungeon, "units");
  // Built once per result; on_enter clears the optional so that the next result starts a fresh
  // walk.
  if (!b.battle_result_walk) {
    CampActorState walk = CampActors::make();
    CampActors::sync(*s.model, walk);
    Value kept = Value::object();
    for (auto& [key, pose] : walk.poses.items()) {
      const Value* unit = find(units, key);
      if (!unit || out_of_action(*unit)) continue;
      // Each hero starts from the x held in battle, so the change to the camp figure does not jump
      // sideways.
      pose["point"] = Value::array({get_real(*unit, "x"), CampActors::FOOT_Y});
      kept[key] = pose;
    }
    walk.poses = std::move(kept);
    b.battle_result_walk = std::move(walk);
  }
  CampActorState& walk = *b.battle_result_walk;
  const Rect visible = s.screen_rect();
  const double camera = battle_camera();
  // Keeps wanderers a tenth of the view inside each edge, in stage coordinates. With the camera at
  // 200 and a view from 0 to 750, they roam from 275 to 875.
  walk.wander_range = {std::max(100.0, camera + visible.x + 0.1 * visible.w),
                       std::min(1400.0, camera + visible.right() - 0.1 * visible.w)};
  for (auto& [key, pose] : walk.poses.items()) CampActors::advance_wanderer(walk, std::stoll(key), pose, delta);
}

void BattleView::open_quest_chest(int64_t iid) {
  if (!ui || !ui->model || !QuestChestView::eligible(*ui->model)) return;
  MainScene& s = *ui;
  for (const QuestChestView::Row& row : s.state<BattleScreenState>().quest_chests.rows(*s.model)) {
    // Looked up again by id at tap time, as the target was bound earlier.
    if (row.iid != iid || !row.landed) continue;
    const std::string icon = get_text(row.item, "icon");
    const Vec2 at = row.point;
    if (Dungeon::claim(*s.model, iid)) {
      s.state<BattleScreenState>().quest_chests.show_open(iid, at, icon);
    } else {
      s.reported_error = s.model->last_error;
      s.notify(s.model->last_error);
    }
    // Stops at the matching chest whether or not the claim succeeded.
    return;
  }
}

}  // namespace tovel
