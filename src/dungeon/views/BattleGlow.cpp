// The battle's additive light: visual objects whose picture blends
// additively are drawn as pooled sprites over the stage, on the battle, its
// result and the party screen opened from it. Sprites are kept by object id
// and reused; hidden ones are freed once the pool grows past its trim size.
#include "dungeon/BattleVisuals.hpp"
#include "dungeon/Dungeon.hpp"
#include "dungeon/VisualObjects.hpp"
#include "dungeon/views/BattleScreenState.hpp"
#include "dungeon/views/BattleView.hpp"
#include "shell/MainScene.hpp"

namespace tovel {

void BattleView::update_battle_glow() {
  if (!ui) return;
  MainScene& s = *ui;
  std::map<int64_t, BattleScreenState::GlowSprite>& glow_pool = s.state<BattleScreenState>().glow_pool;
  for (auto& [id, sprite] : glow_pool) sprite.visible = false;
  if (!s.live_game || !s.model || s.modal_open()) return;
  if (s.screen != "battle" && s.screen != "dungeon_result" &&
      !(s.screen == "party" && s.member_return_screen == "battle")) {
    return;
  }
  // After the finish the replay of the last moments is the source.
  BattleRemains& remains = s.state<BattleScreenState>().battle_remains;
  const bool replaying = remains.active();
  if (!replaying && !Dungeon::active(*s.model)) return;
  ModelHost model_host(*s.model);
  Dungeon::BattleHost& host = replaying ? static_cast<Dungeon::BattleHost&>(remains) : model_host;
  const Value& run = host.dungeon();
  const double fraction = replaying ? remains.fraction() : get_real(run, "fraction", 0.0);
  for (const Value& object : get_array(get_object(run, "visuals"), "objects")) {
    const BattleVisuals::Picture picture = BattleVisuals::picture(VisualObjects::contracts(host), object, fraction);
    if (picture.blend_mode != 2 || picture.image.empty()) continue;
    const std::string image(picture.image);
    const Texture* texture = s.art.texture(image);
    if (!texture) continue;
    BattleScreenState::GlowSprite& sprite = glow_pool[get_int(object, "id")];
    const VisualObjects::Point at = VisualObjects::canvas_point(host, object, fraction);
    const double w = picture.width > 0 ? picture.width : texture->width();
    const double h = picture.height > 0 ? picture.height : texture->height();
    sprite.visible = true;
    sprite.image = image;
    sprite.rect = {at.x - w / 2, at.y - h / 2, w, h};
    sprite.tint = {static_cast<float>(picture.tint.r), static_cast<float>(picture.tint.g),
                   static_cast<float>(picture.tint.b), static_cast<float>(picture.tint.a)};
    sprite.rotation = picture.rotation;
    sprite.flip_h = picture.facing < 0;
    sprite.flip_v = picture.flip_y < 0;
  }
  if (glow_pool.size() > BattleScreenState::GLOW_POOL_TRIM) std::erase_if(glow_pool, [](const auto& entry) { return !entry.second.visible; });
}

void BattleView::draw_battle_glow() {
  if (!ui) return;
  MainScene& s = *ui;
  Canvas& target = s.canvas_target();
  for (const auto& [id, sprite] : s.state<BattleScreenState>().glow_pool) {
    if (!sprite.visible) continue;
    const Texture* texture = s.art.texture(sprite.image);
    if (!texture) continue;
    SpriteOptions o;
    o.tint = sprite.tint;
    o.rotation = sprite.rotation;
    o.flip_h = sprite.flip_h;
    o.flip_v = sprite.flip_v;
    o.blend = Blend::Additive;
    target.draw_texture(*texture, sprite.rect, o);
  }
}

}  // namespace tovel
