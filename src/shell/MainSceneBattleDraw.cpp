// The battle camera and shake, the drawing helpers the stages share,
// whether the camp's figures wander.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/NumberText.hpp"
#include "dungeon/DamageRanking.hpp"
#include "camp/CampActors.hpp"
#include "dungeon/BattleClock.hpp"
#include "dungeon/BattleEssence.hpp"
#include "dungeon/BattleStep.hpp"
#include "dungeon/Dungeon.hpp"
#include "dungeon/DungeonHazards.hpp"
#include "dungeon/EnemyEntry.hpp"
#include "dungeon/StrikePresentation.hpp"
#include "dungeon/VisualObjects.hpp"
#include "camp/views/AdventureView.hpp"
#include "dungeon/views/BattleScreenState.hpp"
#include "dungeon/views/BattleView.hpp"
#include "model/TextFormat.hpp"
#include "party/views/PartyScreenState.hpp"
#include "shell/MainScene.hpp"

#include "camp/TrainingMotion.hpp"

namespace tovel {

// ---------------------------------------------------------------- camera

Vec2 MainScene::battle_unit_point(const Value& unit) const {
  // Without a model the result is the origin point.
  if (!model) return {};
  const BattleStep::Point p = BattleStep::visual_point(*model, unit);
  // The shake moves the point vertically only, so what is placed with it follows the shaken stage.
  return {p.x, p.y + BattleView::battle_scene_shake(*this, get_real(model->dungeon, "fraction"))};
}

// ---------------------------------------------------------------- drawing

void MainScene::sprite_mirrored(const std::string& key, Rect rect, bool mirrored, Color tint) {
  const Texture* t = art.texture(key);
  if (!t) return;
  // A negative width or height asks for the texture's own size.
  if (rect.w < 0) rect.w = t->width();
  if (rect.h < 0) rect.h = t->height();
  // The position is rounded to whole canvas units while the size is kept. Unlike `sprite`, this
  // path ignores `sprite_canvas` and does no tablet tiling.
  rect.x = std::round(rect.x);
  rect.y = std::round(rect.y);
  SpriteOptions o;
  o.tint = tint;
  o.flip_h = mirrored;
  canvas_target().draw_texture(*t, rect, o);
}

void MainScene::battle_number(const std::string& value, Vec2 centre, int size, Color color, int alignment,
                              FontSlot font_slot) {
  Canvas& target = canvas_target();
  FontMetrics& metrics = target.metrics();
  const double w = metrics.text_width(font_slot, size, value);
  // With ALIGN_RIGHT `centre.x` is the right edge, otherwise the middle: for a width of 40 at x
  // 100 the text starts at 60 or at 80.
  const double x = alignment == ALIGN_RIGHT ? centre.x - w : centre.x - w / 2;
  // Turns a vertical middle into a baseline. Ascent 30 and descent 10 around 200 give 210, so the
  // glyph box runs from 180 to 220.
  const double y = centre.y + (metrics.ascent(font_slot, size) - metrics.descent(font_slot, size)) / 2;
  target.draw_text(font_slot, size, {std::round(x), std::round(y)}, value, color);
}

// ---------------------------------------------------------------- camp wandering

bool MainScene::camp_wandering() const {
  if (!live_game || !model) return false;
  const std::string ctx = camera_context();
  if (ctx != "camp" && ctx != "title") return false;
  const double departure = state<BattleScreenState>().battle_departure_age;
  // On the adventure screen the figures move again once the departure has reached the camp's
  // reveal, although the transition may still be active. Elsewhere they wait for it to end.
  return (screen == "adventure" && departure >= BattleScreenState::BATTLE_CAMP_REVEAL) || !battle_transition_active();
}

// ---------------------------------------------------------------- battle controls

void MainScene::add_battle_controls() {
  auto* battle = dynamic_cast<BattleView*>(feature_view("Battle"));
  if (!battle) return;
  const std::vector<Value> pool = battle->battle_selection_pool();
  // `n` and `i` count the fallen as well, so the tabs of the living are placed by their position
  // in the whole pool.
  const auto n = static_cast<int64_t>(pool.size());
  const int64_t inspected = state<BattleScreenState>().inspected_foe_uid;
  for (int64_t i = 0; i < n; ++i) {
    const Value& enemy = pool[static_cast<size_t>(i)];
    if (get_real(enemy, "hp") <= 0) continue;
    const int64_t uid = get_int(enemy, "uid");
    // The action captures the uid by value, because the pool is a local that is gone when the tap
    // arrives.
    hit("battle_foe_" + std::to_string(uid), battle->foe_screen_rect(enemy),
        [battle, uid] { battle->select_battle_foe(uid); });
    // The selection dots exist only while a foe is being inspected.
    if (inspected > 0) {
      selection.hit_selection_dot("battle_foe_tab_" + std::to_string(uid), "foe", uid, battle->battle_foe_tab(i, n, uid),
                        [battle, uid] { battle->select_battle_foe(uid); });
    }
  }
  // A hero standing before an enemy takes the tap.
  std::stable_partition(hits_.begin(), hits_.end(), [](const HitTarget& h) { return !h.id.starts_with("actor_"); });
  // Registered after the actors were moved to the end of `hits_`, so the retreat control lies
  // above a hero standing there.
  if (battle->battle_retreat_visible()) {
    hit("dungeon_retreat", battle->battle_retreat_rect(), [battle] { battle->request_dungeon_retreat(); }, {.fixed = true});
  }
}

}  // namespace tovel
