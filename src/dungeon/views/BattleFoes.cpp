// The battle's retreat button and the inspected enemy: the selection pool,
// the enemy's box on the screen, its tab in the dot row and the likes that
// give way to its panel.
#include <cmath>
#include <numbers>

#include "dungeon/Dungeon.hpp"
#include "dungeon/EnemyEntry.hpp"
#include "dungeon/StrikePresentation.hpp"
#include "dungeon/views/BattleScreenState.hpp"
#include "dungeon/views/BattleView.hpp"
#include "party/views/PartyScreenState.hpp"
#include "shell/MainScene.hpp"

namespace tovel {

namespace {

constexpr Color RETREAT_LABEL{0xe9 / 255.0f, 0xdf / 255.0f, 0xcd / 255.0f, 1};

}  // namespace

// ---------------------------------------------------------------- retreat

bool BattleView::battle_retreat_visible() const {
  if (!ui || !ui->model) return false;
  const MainScene& s = *ui;
  // The party screen counts as the battle when it was opened from there, so the button stays while
  // a hero is looked at.
  const bool on_battle = s.screen == "battle" || (s.screen == "party" && s.member_return_screen == "battle");
  return on_battle && Dungeon::accepts_commands(*s.model) && !battle_escape_focus(s) &&
         get_bool(get_object(s.model->dungeon, "clock"), "started");
}

// The camera offset and shake keep the button fixed to the stage, not the screen. The left edge
// moves out by the arrow's travel and the width grows as much, so the right edge stays put.
// Without a scene it returns the unshifted place.
Rect BattleView::battle_retreat_rect() const {
  const double travel = BattleScreenState::RETREAT_ARROW_TRAVEL;
  if (!ui) return {BATTLE_RETREAT.x - travel, BATTLE_RETREAT.y, BATTLE_RETREAT.w + travel, BATTLE_RETREAT.h};
  const MainScene& s = *ui;
  const double shake = s.model ? battle_scene_shake(s, get_real(s.model->dungeon, "fraction")) : 0.0;
  return {BATTLE_RETREAT.x - battle_camera() - travel, BATTLE_RETREAT.y + shake, BATTLE_RETREAT.w + travel,
          BATTLE_RETREAT.h};
}

// One full swing per period: 0 at the start, full travel to the right at a quarter, full travel to
// the left at three quarters.
double BattleView::battle_retreat_arrow_offset() const {
  const double elapsed = ui ? ui->elapsed : 0.0;
  return std::sin(elapsed * 2 * std::numbers::pi / BattleScreenState::RETREAT_ARROW_PERIOD) *
         BattleScreenState::RETREAT_ARROW_TRAVEL;
}

void BattleView::draw_battle_retreat() {
  if (!ui) return;
  MainScene& s = *ui;
  const Rect r = battle_retreat_rect();
  const Vec2 anchor{r.x + 8, r.y + s.ui_button_offset("dungeon_retreat")};
  s.sprite("btn_back", anchor.x + battle_retreat_arrow_offset(), anchor.y);
  Canvas& target = s.canvas_target();
  FontMetrics& metrics = target.metrics();
  const Vec2 base{std::round(anchor.x + 62),
                  std::round(anchor.y + 25 + (metrics.ascent(FontSlot::Ui, 28) - metrics.descent(FontSlot::Ui, 28)) / 2)};
  // A 6 px black outline under the light label.
  for (int dx = -6; dx <= 6; dx += 3) {
    // Draws the text at 24 points of a 5 by 5 grid around the base. The light label must come
    // after, or the black copies would cover it.
    for (int dy = -6; dy <= 6; dy += 3) {
      if (dx == 0 && dy == 0) continue;
      target.draw_text(FontSlot::Ui, 28, {base.x + dx, base.y + dy}, "撤退", BLACK);
    }
  }
  target.draw_text(FontSlot::Ui, 28, base, "撤退", RETREAT_LABEL);
}

// ---------------------------------------------------------------- foes

std::vector<Value> BattleView::battle_selection_pool() const {
  std::vector<Value> out;
  if (!ui || !ui->model) return out;
  // Copies each enemy, so callers can keep the list after the model changes, and edits to it do
  // not reach the run.
  for (const Value* enemy : Dungeon::selection_pool(*ui->model)) out.push_back(*enemy);
  return out;
}

// Looks the foe up afresh by uid, so a foe that has died or left the pool gives an empty Value
// even though the stored uid remains.
Value BattleView::inspected_foe() const {
  if (!ui) return Value();
  const int64_t uid = ui->state<BattleScreenState>().inspected_foe_uid;
  if (uid <= 0) return Value();
  for (const Value& enemy : battle_selection_pool()) {
    if (get_int(enemy, "uid") == uid && get_real(enemy, "hp") > 0) return enemy;
  }
  return Value();
}

Rect BattleView::foe_screen_rect(const Value& enemy) const {
  const MainScene& s = *ui;
  const RuntimeState& model = *s.model;
  const int64_t id = get_int(enemy, "id");
  const double w = model.number(Dungeon::ENEMIES, id, 4), h = model.number(Dungeon::ENEMIES, id, 5);
  const double extra = get_real(model.dungeon, "fraction");
  const ModelHost host(*s.model);
  const double x = MonsterFeedback::point_x(host, enemy, extra) - battle_camera();
  const double y = MonsterMotion::point_y(host, enemy, extra) + battle_scene_shake(s, extra);
  // The motion point is the foe's bottom centre. A point at 400, 600 with a size of 100 by 120
  // gives a box from 350, 480.
  return {x - w / 2, y - h, w, h};
}

void BattleView::select_battle_foe(int64_t uid) {
  if (!ui || !ui->model || !Dungeon::accepts_commands(*ui->model)) return;
  MainScene& s = *ui;
  if (s.screen == "party") {
    s.model->dungeon["camera_uid"] = 0;
    s.go("battle");
  }
  // Stored before the camera sync and the rebuild, so that both work with the new selection.
  s.state<BattleScreenState>().inspected_foe_uid = uid;
  s.scene_camera.reset();
  s.sync_scene_camera();
  s.rebuild();
}

// Unlike selecting, this does not ask whether the run accepts commands, so an open panel can still
// be closed when it does not.
void BattleView::clear_foe_inspection() {
  if (!ui) return;
  MainScene& s = *ui;
  s.state<BattleScreenState>().inspected_foe_uid = 0;
  s.state<PartyScreenState>().selection_dots.clear();
  s.sync_scene_camera();
  s.rebuild();
}

bool BattleView::battle_likes_visible() const {
  if (!ui) return false;
  const MainScene& s = *ui;
  if (!s.live_game || !s.model || !Dungeon::active(*s.model)) return false;
  const bool on_battle = s.screen == "battle" || (s.screen == "party" && s.member_return_screen == "battle");
  if (!on_battle) return false;
  // Desktop and tablet layouts keep the likes beside the panel. Elsewhere they show only on the
  // battle screen itself with no foe inspected.
  return s.display_layout.desktop || s.display_layout.tablet ||
         (s.screen == "battle" && s.state<BattleScreenState>().inspected_foe_uid == 0);
}

Rect BattleView::battle_foe_tab(int64_t index, int64_t count, int64_t uid) const {
  return ui->selection.selection_dot_rect("foe", index, count, uid, ui->state<BattleScreenState>().inspected_foe_uid);
}

}  // namespace tovel
