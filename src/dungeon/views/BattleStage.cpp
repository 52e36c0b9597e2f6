// The battle stage under the battle screens: the backdrop and ground, the
// hazards, enemies and heroes, the visual objects, damage numbers and
// essence orbs.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "camp/views/AdventureView.hpp"
#include "dungeon/BattleEssence.hpp"
#include "dungeon/BattleStep.hpp"
#include "dungeon/Dungeon.hpp"
#include "dungeon/DungeonHazards.hpp"
#include "dungeon/EnemyEntry.hpp"
#include "dungeon/StrikePresentation.hpp"
#include "dungeon/VisualObjects.hpp"
#include "dungeon/views/BattleScreenState.hpp"
#include "dungeon/views/BattleView.hpp"
#include "model/TextFormat.hpp"
#include "shell/MainScene.hpp"

namespace tovel {

namespace {

constexpr const char* UI_TEXTS = "1_翻译文本表_Table";
constexpr Color HERO_FROZEN{0.5f, 1, 1, 1};
constexpr Color HERO_BURNING{1, 0.5f, 0.5f, 1};
constexpr Color ENEMY_HURT{1.5f, 1.2f, 1.0f, 1};

// Each essence kind's glow.
Color essence_colour(const std::string& kind) {
  if (kind == "quad") return {1.0f, 0.45f, 0.35f, 1};
  if (kind == "full") return {1.0f, 0.85f, 0.4f, 1};
  if (kind == "heal") return {0.5f, 1.0f, 0.55f, 1};
  if (kind == "truce") return {0.55f, 0.75f, 1.0f, 1};
  // Any kind not named above gets this violet, so an unfamiliar orb still has a colour.
  return {0.85f, 0.6f, 1.0f, 1};
}

// Eases from 0 at from to 1 at to, flat at both ends. Between 0.5 and 1.5, an x of 0.75 gives t =
// 0.25 and a result of about 0.156. An empty or reversed range turns into a plain step at from,
// which also avoids dividing by zero.
double smoothstep(double from, double to, double x) {
  if (!(to > from)) return x < from ? 0.0 : 1.0;
  const double t = std::clamp((x - from) / (to - from), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

// Linear search by uid. The pointer refers into the model's member list, so use it at once and do
// not keep it across changes to that list; null means that no member has this uid.
const Value* member_by_uid(const RuntimeState& m, int64_t uid) {
  for (const Value& member : m.members) {
    if (get_int(member, "uid") == uid) return &member;
  }
  return nullptr;
}

}  // namespace

// Stage x minus this offset gives canvas x. Without a model the stage sits at offset zero.
double BattleView::battle_camera() const { return ui->model ? Dungeon::camera_offset(*ui->model) : 0.0; }

// Vertical offset shared by the backdrop, hazards and figures, so that they shake together. The
// caller's extra time counts only for the live run; during the replay it is ignored in favour of
// the replay's fraction.
double BattleView::battle_scene_shake(const MainScene& ui, double extra) {
  if (!ui.model) return 0.0;
  const BattleRemains& remains = ui.state<BattleScreenState>().battle_remains;
  // The replay of the run's last moments shakes on its own clock.
  if (remains.active()) return MonsterFeedback::shake_y(remains, remains.fraction());
  const ModelHost host(*ui.model);
  return MonsterFeedback::shake_y(host, extra);
}

// Paints back to front, so the order of calls is the depth order. The layers scroll at different
// rates for parallax: at camera 500 the three backdrops stand at x -465, -615 and -585, while the
// ground, moving one to one with the camera, stands at -525.
void BattleView::draw_battle_stage() {
  if (!ui) return;
  MainScene& s = *ui;
  const double camera = battle_camera();
  const double shake = battle_scene_shake(s, get_real(s.model->dungeon, "fraction"));
  const double x = std::clamp(camera, 0.0, 750.0);
  s.sprite("ground13_bg", -65 - 0.8 * x, 20 + shake, 1630, 748);
  s.sprite("ground14_bg", -65 - 1.1 * x, -10 + shake, 1630, 748);
  s.sprite("ground15_bg", -1.17 * x, 0.5 + shake, 1630, 667);
  // These hazards go in before the ground sprite, which then covers their lower parts; the rest
  // are drawn from draw_dungeon_actors.
  draw_dungeon_hazards(true);
  s.sprite("ground12_bg", -25 - x, 627 + shake, 1630, 706);
  draw_dungeon_actors();
  if (battle_retreat_visible()) draw_battle_retreat();
}

// Draws one side of the hazards per call. A frame needs both calls, true before the ground and
// false between enemies and heroes, and the filter in the lambda keeps a hazard from appearing in
// both.
void BattleView::draw_dungeon_hazards(bool behind_ground) {
  if (!ui) return;
  MainScene& s = *ui;
  if (!s.model || !has(s.model->dungeon, "monster")) return;
  const BattleRemains& remains = s.state<BattleScreenState>().battle_remains;
  const bool replaying = remains.active();
  // Time since the last step, used to carry positions forward between steps. It is zero when
  // neither a replay nor a live run is advancing, so hazards then hold still.
  const double extra = replaying                ? remains.fraction()
                       : Dungeon::active(*s.model) ? get_real(s.model->dungeon, "fraction")
                                                 : 0.0;
  const double camera = battle_camera();
  const double shake = battle_scene_shake(s, extra);
  const SourceContract& contract = DungeonSource::contract(s.model->data());
  auto draw = [&](const Value& hazard) {
    if (!has(hazard, "actor") || DungeonHazards::behind_ground(contract, hazard) != behind_ground) return;
    const SourceActor* actor = contract.find(get_int(hazard, "actor"));
    if (!actor || !actor->visible) return;
    const DungeonHazards::Picture picture = DungeonHazards::picture(contract, hazard, extra);
    // A tinted picture brings its own opacity; otherwise the actor's fixed one applies. Zero or
    // less skips the draw.
    const double alpha = picture.tinted ? picture.alpha : actor->alpha;
    if (picture.image.empty() || !(alpha > 0)) return;
    const Texture* t = s.art.texture(std::string(picture.image));
    if (!t) return;
    SpriteOptions o;
    o.tint = {1, 1, 1, static_cast<float>(alpha)};
    o.rotation = picture.rotation;
    o.flip_h = picture.facing < 0;
    // Hazard points measure y upwards, the canvas downwards. A hazard at height 710 lands at
    // canvas y 627, where the ground sprite is placed.
    const double x = picture.point.x - camera, y = 1337 - picture.point.y + shake;
    s.canvas_target().draw_texture(*t, {x - picture.width / 2, y - picture.height / 2, picture.width, picture.height}, o);
  };
  for (const Value& hazard : get_array(s.model->dungeon, "hazards")) draw(hazard);
  if (replaying)
    for (const Value& hazard : get_array(remains.dungeon(), "hazards")) draw(hazard);
}

// Paints the figures in numbered depth order: enemies, front hazards, heroes, visual objects,
// numbers, orbs. Moving a step changes what covers what. Nothing is drawn unless the run has a
// monster entry.
void BattleView::draw_dungeon_actors() {
  if (!ui) return;
  MainScene& s = *ui;
  if (!s.model || !has(s.model->dungeon, "monster")) return;
  const Value& run = s.model->dungeon;
  const bool running = Dungeon::active(*s.model);
  const double extra = running ? get_real(run, "fraction") : 0.0;
  const double shake = battle_scene_shake(s, extra);
  const double camera = battle_camera();
  const BattleScreenState& b = s.state<BattleScreenState>();
  BattleRemains& remains = s.state<BattleScreenState>().battle_remains;
  ModelHost host(*s.model);
  // 1. Enemies.
  for (const Value* enemy : Dungeon::enemies(*s.model)) {
    if (get_bool(*enemy, "rewarded")) continue;
    const int64_t id = get_int(*enemy, "id");
    if (!MonsterMotion::spawned(*enemy)) continue;
    const double w = s.model->number(Dungeon::ENEMIES, id, 4), h = s.model->number(Dungeon::ENEMIES, id, 5);
    const std::string key = BattleStep::monster_frame(*s.model, *enemy, extra);
    // The enemy's point is the bottom middle of its picture, hence the offsets of half the width
    // and the full height below.
    const double fx = MonsterFeedback::point_x(host, *enemy, extra) - camera;
    const double fy = MonsterMotion::point_y(host, *enemy, extra) + shake;
    const bool mirrored = get_real(get_object(*enemy, "feedback"), "facing", 1.0) < 0;
    s.sprite_mirrored(key, {fx - w / 2, fy - h, w, h}, mirrored, get_real(*enemy, "hurt") > 0 ? ENEMY_HURT : WHITE);
  }
  // Front hazards cover the enemies but are covered by the heroes.
  draw_dungeon_hazards(false);
  // 3. Heroes.
  const Rect visible = s.screen_rect();
  const double departure = b.battle_departure_age;
  // Heroes leaving the stage walk as their camp figures do.
  auto* camp = dynamic_cast<AdventureView*>(s.feature_view("Adventure"));
  // A hero is drawn once, from the first source that has one: the departure runner, then the
  // result walk, then the battle frame. Units that fled or whose member is no longer listed are
  // skipped.
  for (const auto& [key, unit] : get_object(run, "units").items()) {
    if (get_text(unit, "phase") == "fled") continue;
    const Value* member = member_by_uid(*s.model, get_int(unit, "uid"));
    if (!member) continue;
    if (departure >= 0) {
      if (const Value* runner = find(b.battle_exit_runners, key)) {
        // The position is worked out afresh from the start point and the departure age, not
        // accumulated. A runner from 600 at speed 200 is at 0 after three seconds and stops at the
        // limit, which is -450 or further left when the view itself reaches beyond that.
        const double limit = std::min(-450.0, camera + visible.x - 128);
        const double start = as_real(get(get(*runner, "point"), 0));
        const double fx = std::max(limit, start - get_real(*runner, "speed", 1.0) * departure);
        // A copy, so the age set for this draw does not alter the stored runner.
        Value pose = *runner;
        pose["age"] = departure;
        camp->draw_camp_actor_pose(*member, pose, {fx - camera, as_real(get(get(*runner, "point"), 1)) + shake}, true);
        continue;
      }
    }
    // Heroes left out of the walk, such as the fallen, have no pose here and fall through to their
    // battle frame, as does everyone before the walk begins.
    if (s.screen == "dungeon_result" && b.battle_result_walk) {
      if (const Value* pose = find(b.battle_result_walk->poses, key)) {
        const Value& p = get(*pose, "point");
        camp->draw_camp_actor_pose(*member, *pose, {as_real(get(p, 0)) - camera, as_real(get(p, 1)) + shake}, true);
        continue;
      }
    }
    const std::string frame = BattleStep::frame_key(*s.model, unit);
    const Vec2 at = s.battle_unit_point(unit);
    const double elapsed_run = get_real(run, "elapsed");
    Color tint = WHITE;
    // Both effects end when the run's clock reaches their time. Freezing wins when a hero is also
    // burning.
    if (get_real(unit, "freeze_until") > elapsed_run) {
      tint = HERO_FROZEN;
    } else if (get_real(unit, "burn_until") > elapsed_run) {
      tint = HERO_BURNING;
    }
    const bool mirrored = BattleStep::visual_facing(*s.model, unit) < 0;
    s.sprite_mirrored(frame, {at.x - 128, at.y - 164, -1, -1}, mirrored, tint);
  }
  // 4. The run's visual objects.
  for (const Value& object : get_array(get_object(run, "visuals"), "objects")) {
    draw_battle_visual_object(object, get_real(run, "fraction"), host);
  }
  // 5. The settlement's fragments, which outlive the run's store.
  if (b.battle_result_fragments.is_array()) {
    // Their age already moves by whole frame times in advance_result_fragments, so no extra
    // fraction is added.
    for (const Value& object : b.battle_result_fragments)
      draw_battle_visual_object(object, 0, remains.active() ? static_cast<Dungeon::BattleHost&>(remains) : host);
  }
  // 6. The replay's visual objects, on its own clock.
  if (remains.active()) {
    for (const Value& object : get_array(get_object(remains.dungeon(), "visuals"), "objects"))
      draw_battle_visual_object(object, remains.fraction(), remains);
  }
  // 7. Damage numbers.
  if (get_bool(s.model->settings, "damage_numbers", true)) {
    const int64_t language = get_int(s.model->settings, "language", 0);
    for (const Value& popup : get_array(run, "numbers")) {
      // On the result screen its age is added, so the last blow's numbers go on rising and expire.
      // A popup stored at 0.4 is 0.7 old when the result is 0.3 old.
      const double age = get_real(popup, "age") + (s.screen == "dungeon_result" ? b.battle_result_age : extra);
      const double lifetime = StrikePresentation::number_lifetime(popup);
      if (age >= lifetime) continue;
      const std::string raw = get_text(popup, "text");
      // Numbers without a throw direction rise straight up at 70 units a second and stay opaque
      // until their lifetime ends.
      Vec2 at{get_real(popup, "x") - camera, 470 - 70 * age + shake};
      float opacity = 1;
      const bool critical = !raw.empty() && raw.back() == '!';
      if (has(popup, "throw_direction")) {
        // A struck enemy throws its number up and away from the blow.
        const int direction = get_int(popup, "throw_direction") < 0 ? -1 : 1;
        const VisualObjects::Point fly = StrikePresentation::damage_number_offset(age, direction, critical);
        at = {get_real(popup, "x") - camera + fly.x, get_real(popup, "y") + shake + fly.y};
        // Opaque for the first half second, then eased out to nothing at the lifetime. With a
        // lifetime of 1.5, the opacity at age 1 is 0.5.
        opacity = static_cast<float>(1 - smoothstep(0.5, lifetime, age));
      }
      // Handled before the label is rebuilt, which would put a minus sign in front of it.
      if (raw == "MISS") {
        s.text(TextFormat::localized(s.model->data(), language, UI_TEXTS, 136), at.x - 50, at.y, 28,
             palette::BATTLE_BRIGHT, 100, MainScene::ALIGN_CENTER);
        continue;
      }
      std::string label = raw;
      // The trailing mark only flags a critical hit and is not shown. An existing minus is removed
      // first so that exactly one remains: "-35!" and "35" both become "-35".
      if (critical) label.pop_back();
      if (!label.empty() && label.front() == '-') label.erase(0, 1);
      label = "-" + label;
      const bool friendly = get_bool(popup, "friendly");
      const Color color = (friendly || critical ? palette::BATTLE_BRIGHT : palette::INK).with_alpha(opacity);
      // Friendly is tested first for the size, so a friendly critical number is drawn at 24, not
      // 36.
      s.battle_number(label, at, friendly ? 24 : critical ? 36 : 28, color, MainScene::ALIGN_CENTER, FontSlot::HitNumbers);
    }
  }
  // 8. Essence orbs, fading in over two seconds.
  if (running) {
    Canvas& target = s.canvas_target();
    const Texture* orb_art = s.art.texture("icon_jinghua");
    for (const Value& orb : get_array(get_object(run, "essence"), "objects")) {
      if (!orb_art) break;
      const auto [x, y] = BattleEssence::point(*s.model, orb, extra);
      const double age = get_real(orb, "age");
      SpriteOptions o;
      o.tint = essence_colour(get_text(orb, "kind")).with_alpha(static_cast<float>(std::clamp(age / 2, 0.0, 1.0)));
      // The speed is in degrees per second and the canvas takes radians: 60 degrees a second at
      // age 3 is half a turn.
      o.rotation = age * get_real(orb, "rotation_speed") * std::numbers::pi / 180;
      // Rounded to whole units, with 15 being half of the 30 by 30 orb.
      target.draw_texture(*orb_art, {std::round(x - 15), std::round(y + shake - 15), 30, 30}, o);
    }
  }
}

// The host supplies both the contracts and the position, so it must be the one the object belongs
// to, and extra must come from that host's clock.
void BattleView::draw_battle_visual_object(const Value& object, double extra, Dungeon::BattleHost& host) {
  if (!ui) return;
  MainScene& s = *ui;
  const BattleVisuals::Picture picture = BattleVisuals::picture(VisualObjects::contracts(host), object, extra);
  // Additive light belongs to the glow layer over the stage.
  if (picture.blend_mode == 2) return;
  const VisualObjects::Point at = VisualObjects::canvas_point(host, object, extra);
  s.draw_visual_picture(picture, {at.x, at.y});
}

}  // namespace tovel
