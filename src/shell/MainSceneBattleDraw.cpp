// The battle stage under the battle screens (backdrop, ground, enemies,
// heroes, damage numbers), whether the camp's figures wander, and the
// selection dots.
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

namespace {

constexpr const char* COORDINATES = "1_坐标配置表_Table";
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
  return {0.85f, 0.6f, 1.0f, 1};
}

double smoothstep(double from, double to, double x) {
  if (!(to > from)) return x < from ? 0.0 : 1.0;
  const double t = std::clamp((x - from) / (to - from), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

const Value* member_by_uid(const RuntimeState& m, int64_t uid) {
  for (const Value& member : m.members) {
    if (get_int(member, "uid") == uid) return &member;
  }
  return nullptr;
}

}  // namespace

// ---------------------------------------------------------------- camera

double MainScene::battle_camera() const { return model ? Dungeon::camera_offset(*model) : 0.0; }

double MainScene::battle_scene_shake(double extra) const {
  if (!model) return 0.0;
  // The replay of the run's last moments shakes on its own clock.
  if (battle_remains.active()) return MonsterFeedback::shake_y(battle_remains, battle_remains.fraction());
  const ModelHost host(*model);
  return MonsterFeedback::shake_y(host, extra);
}

Vec2 MainScene::battle_unit_point(const Value& unit) const {
  if (!model) return {};
  const BattleStep::Point p = BattleStep::visual_point(*model, unit);
  return {p.x, p.y + battle_scene_shake(get_real(model->dungeon, "fraction"))};
}

// ---------------------------------------------------------------- stage

void MainScene::draw_battle_stage() {
  const double camera = battle_camera();
  const double shake = battle_scene_shake(get_real(model->dungeon, "fraction"));
  const double x = std::clamp(camera, 0.0, 750.0);
  sprite("ground13_bg", -65 - 0.8 * x, 20 + shake, 1630, 748);
  sprite("ground14_bg", -65 - 1.1 * x, -10 + shake, 1630, 748);
  sprite("ground15_bg", -1.17 * x, 0.5 + shake, 1630, 667);
  draw_dungeon_hazards(true);
  sprite("ground12_bg", -25 - x, 627 + shake, 1630, 706);
  draw_dungeon_actors();
  if (auto* battle = dynamic_cast<BattleView*>(feature_view("Battle")); battle && battle->battle_retreat_visible()) {
    battle->draw_battle_retreat();
  }
}

void MainScene::draw_dungeon_hazards(bool behind_ground) {
  if (!model || !has(model->dungeon, "monster")) return;
  const bool replaying = battle_remains.active();
  const double extra = replaying                ? battle_remains.fraction()
                       : Dungeon::active(*model) ? get_real(model->dungeon, "fraction")
                                                 : 0.0;
  const double camera = battle_camera();
  const double shake = battle_scene_shake(extra);
  const SourceContract& contract = DungeonSource::contract(model->data());
  auto draw = [&](const Value& hazard) {
    if (!has(hazard, "actor") || DungeonHazards::behind_ground(contract, hazard) != behind_ground) return;
    const SourceActor* actor = contract.find(get_int(hazard, "actor"));
    if (!actor || !actor->visible) return;
    const DungeonHazards::Picture picture = DungeonHazards::picture(contract, hazard, extra);
    const double alpha = picture.tinted ? picture.alpha : actor->alpha;
    if (picture.image.empty() || !(alpha > 0)) return;
    const Texture* t = art.texture(std::string(picture.image));
    if (!t) return;
    SpriteOptions o;
    o.tint = {1, 1, 1, static_cast<float>(alpha)};
    o.rotation = picture.rotation;
    o.flip_h = picture.facing < 0;
    const double x = picture.point.x - camera, y = 1337 - picture.point.y + shake;
    canvas_target().draw_texture(*t, {x - picture.width / 2, y - picture.height / 2, picture.width, picture.height}, o);
  };
  for (const Value& hazard : get_array(model->dungeon, "hazards")) draw(hazard);
  if (replaying)
    for (const Value& hazard : get_array(battle_remains.dungeon(), "hazards")) draw(hazard);
}

void MainScene::sprite_mirrored(const std::string& key, Rect rect, bool mirrored, Color tint) {
  const Texture* t = art.texture(key);
  if (!t) return;
  if (rect.w < 0) rect.w = t->width();
  if (rect.h < 0) rect.h = t->height();
  rect.x = std::round(rect.x);
  rect.y = std::round(rect.y);
  SpriteOptions o;
  o.tint = tint;
  o.flip_h = mirrored;
  canvas_target().draw_texture(*t, rect, o);
}

void MainScene::draw_dungeon_actors() {
  if (!model || !has(model->dungeon, "monster")) return;
  const Value& run = model->dungeon;
  const bool running = Dungeon::active(*model);
  const double extra = running ? get_real(run, "fraction") : 0.0;
  const double shake = battle_scene_shake(extra);
  const double camera = battle_camera();
  const BattleScreenState& b = state<BattleScreenState>();
  ModelHost host(*model);
  // 1. Enemies.
  for (const Value* enemy : Dungeon::enemies(*model)) {
    if (get_bool(*enemy, "rewarded")) continue;
    const int64_t id = get_int(*enemy, "id");
    if (!MonsterMotion::spawned(*enemy)) continue;
    const double w = model->number(Dungeon::ENEMIES, id, 4), h = model->number(Dungeon::ENEMIES, id, 5);
    const std::string key = BattleStep::monster_frame(*model, *enemy, extra);
    const double fx = MonsterFeedback::point_x(host, *enemy, extra) - camera;
    const double fy = MonsterMotion::point_y(host, *enemy, extra) + shake;
    const bool mirrored = get_real(get_object(*enemy, "feedback"), "facing", 1.0) < 0;
    sprite_mirrored(key, {fx - w / 2, fy - h, w, h}, mirrored, get_real(*enemy, "hurt") > 0 ? ENEMY_HURT : WHITE);
  }
  draw_dungeon_hazards(false);
  // 3. Heroes.
  const Rect visible = screen_rect();
  const double departure = b.battle_departure_age;
  // Heroes leaving the stage walk as their camp figures do.
  auto* camp = dynamic_cast<AdventureView*>(feature_view("Adventure"));
  for (const auto& [key, unit] : get_object(run, "units").items()) {
    if (get_text(unit, "phase") == "fled") continue;
    const Value* member = member_by_uid(*model, get_int(unit, "uid"));
    if (!member) continue;
    if (departure >= 0) {
      if (const Value* runner = find(b.battle_exit_runners, key)) {
        const double limit = std::min(-450.0, camera + visible.x - 128);
        const double start = as_real(get(get(*runner, "point"), 0));
        const double fx = std::max(limit, start - get_real(*runner, "speed", 1.0) * departure);
        Value pose = *runner;
        pose["age"] = departure;
        camp->draw_camp_actor_pose(*member, pose, {fx - camera, as_real(get(get(*runner, "point"), 1)) + shake}, true);
        continue;
      }
    }
    if (screen == "dungeon_result" && b.battle_result_walk) {
      if (const Value* pose = find(b.battle_result_walk->poses, key)) {
        const Value& p = get(*pose, "point");
        camp->draw_camp_actor_pose(*member, *pose, {as_real(get(p, 0)) - camera, as_real(get(p, 1)) + shake}, true);
        continue;
      }
    }
    const std::string frame = BattleStep::frame_key(*model, unit);
    const Vec2 at = battle_unit_point(unit);
    const double elapsed_run = get_real(run, "elapsed");
    Color tint = WHITE;
    if (get_real(unit, "freeze_until") > elapsed_run) {
      tint = HERO_FROZEN;
    } else if (get_real(unit, "burn_until") > elapsed_run) {
      tint = HERO_BURNING;
    }
    const bool mirrored = BattleStep::visual_facing(*model, unit) < 0;
    sprite_mirrored(frame, {at.x - 128, at.y - 164, -1, -1}, mirrored, tint);
  }
  // 4. The run's visual objects.
  for (const Value& object : get_array(get_object(run, "visuals"), "objects")) {
    draw_battle_visual_object(object, get_real(run, "fraction"), host);
  }
  // 5. The settlement's fragments, which outlive the run's store.
  if (b.battle_result_fragments.is_array()) {
    for (const Value& object : b.battle_result_fragments)
      draw_battle_visual_object(object, 0, battle_remains.active() ? static_cast<Dungeon::BattleHost&>(battle_remains) : host);
  }
  // 6. The replay's visual objects, on its own clock.
  if (battle_remains.active()) {
    for (const Value& object : get_array(get_object(battle_remains.dungeon(), "visuals"), "objects"))
      draw_battle_visual_object(object, battle_remains.fraction(), battle_remains);
  }
  // 7. Damage numbers.
  if (get_bool(model->settings, "damage_numbers", true)) {
    const int64_t language = get_int(model->settings, "language", 0);
    for (const Value& popup : get_array(run, "numbers")) {
      const double age = get_real(popup, "age") + (screen == "dungeon_result" ? b.battle_result_age : extra);
      const double lifetime = StrikePresentation::number_lifetime(popup);
      if (age >= lifetime) continue;
      const std::string raw = get_text(popup, "text");
      Vec2 at{get_real(popup, "x") - camera, 470 - 70 * age + shake};
      float opacity = 1;
      const bool critical = !raw.empty() && raw.back() == '!';
      if (has(popup, "throw_direction")) {
        // A struck enemy throws its number up and away from the blow.
        const int direction = get_int(popup, "throw_direction") < 0 ? -1 : 1;
        const VisualObjects::Point fly = StrikePresentation::damage_number_offset(age, direction, critical);
        at = {get_real(popup, "x") - camera + fly.x, get_real(popup, "y") + shake + fly.y};
        opacity = static_cast<float>(1 - smoothstep(0.5, lifetime, age));
      }
      if (raw == "MISS") {
        text(TextFormat::localized(model->data(), language, UI_TEXTS, 136), at.x - 50, at.y, 28,
             palette::BATTLE_BRIGHT, 100, ALIGN_CENTER);
        continue;
      }
      std::string label = raw;
      if (critical) label.pop_back();
      if (!label.empty() && label.front() == '-') label.erase(0, 1);
      label = "-" + label;
      const bool friendly = get_bool(popup, "friendly");
      const Color color = (friendly || critical ? palette::BATTLE_BRIGHT : palette::INK).with_alpha(opacity);
      battle_number(label, at, friendly ? 24 : critical ? 36 : 28, color, ALIGN_CENTER, FontSlot::HitNumbers);
    }
  }
  // 8. Essence orbs, fading in over two seconds.
  if (running) {
    Canvas& target = canvas_target();
    const Texture* orb_art = art.texture("icon_jinghua");
    for (const Value& orb : get_array(get_object(run, "essence"), "objects")) {
      if (!orb_art) break;
      const auto [x, y] = BattleEssence::point(*model, orb, extra);
      const double age = get_real(orb, "age");
      SpriteOptions o;
      o.tint = essence_colour(get_text(orb, "kind")).with_alpha(static_cast<float>(std::clamp(age / 2, 0.0, 1.0)));
      o.rotation = age * get_real(orb, "rotation_speed") * std::numbers::pi / 180;
      target.draw_texture(*orb_art, {std::round(x - 15), std::round(y + shake - 15), 30, 30}, o);
    }
  }
}

void MainScene::draw_battle_visual_object(const Value& object, double extra, Dungeon::BattleHost& host) {
  const BattleVisuals::Picture picture = BattleVisuals::picture(VisualObjects::contracts(host), object, extra);
  // Additive light belongs to the glow layer over the stage.
  if (picture.blend_mode == 2) return;
  const VisualObjects::Point at = VisualObjects::canvas_point(host, object, extra);
  draw_visual_picture(picture, {at.x, at.y});
}

void MainScene::draw_effect_primitive(Vec2 size, Color tint, double rotation) {
  const double c = std::cos(rotation), sn = std::sin(rotation);
  const double hw = size.x / 2, hh = size.y / 2;
  const Vec2 corners[4] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
  Vec2 turned[4];
  for (int i = 0; i < 4; ++i) turned[i] = {corners[i].x * c - corners[i].y * sn, corners[i].x * sn + corners[i].y * c};
  canvas_target().fill_polygon(turned, tint);
}

void MainScene::battle_number(const std::string& value, Vec2 centre, int size, Color color, int alignment,
                              FontSlot font_slot) {
  Canvas& target = canvas_target();
  FontMetrics& metrics = target.metrics();
  const double w = metrics.text_width(font_slot, size, value);
  const double x = alignment == ALIGN_RIGHT ? centre.x - w : centre.x - w / 2;
  const double y = centre.y + (metrics.ascent(font_slot, size) - metrics.descent(font_slot, size)) / 2;
  target.draw_text(font_slot, size, {std::round(x), std::round(y)}, value, color);
}

// ---------------------------------------------------------------- camp wandering

bool MainScene::camp_wandering() const {
  if (!live_game || !model) return false;
  const std::string ctx = camera_context();
  if (ctx != "camp" && ctx != "title") return false;
  const double departure = state<BattleScreenState>().battle_departure_age;
  return (screen == "adventure" && departure >= BattleScreenState::BATTLE_CAMP_REVEAL) || !battle_transition_active();
}

// ---------------------------------------------------------------- ranking and dots

BattleRanking::Scene MainScene::ranking_scene() const {
  BattleRanking::Scene r;
  r.model = model.get();
  r.tablet = display_layout.tablet;
  r.desktop = display_layout.desktop;
  r.live_game = live_game;
  r.screen = screen;
  r.member_return_screen = member_return_screen;
  r.safe = safe_screen_rect();
  r.foe_inspected = state<BattleScreenState>().inspected_foe_uid > 0;
  r.mode = battle_rank_mode;
  return r;
}

Rect MainScene::selection_dot_rect(const std::string& group, int64_t index, int64_t count, int64_t uid,
                                   int64_t selected) const {
  const double x = model ? model->number(COORDINATES, 6 + index, 2 * count - 1) : 0.0;
  SelectionDot& dot = state<PartyScreenState>().selection_dots[group + ":" + std::to_string(uid)];
  const double target = uid == selected ? 10.0 : 0.0;
  if (target != dot.target) {
    dot.from = dot.offset;
    dot.target = target;
    dot.age = 0;
  }
  return {x - 15, H - 60 - dot.offset, 30, 30};
}

void MainScene::hit_selection_dot(const std::string& id, const std::string& group, int64_t uid, Rect rect,
                                  std::function<void()> action) {
  auto on_press = [this, action = std::move(action)] {
    play_ui_sound("button3");
    if (action) action();
  };
  hit(id, rect, std::move(on_press), {.on_press = true, .click_cue = ui_cue::NONE});
  if (HitTarget* h = find_hit_mut(id)) h->selection_dot_key = group + ":" + std::to_string(uid);
}

void MainScene::advance_selection_dots(double delta) {
  auto& dots = state<PartyScreenState>().selection_dots;
  if (dots.empty()) return;
  for (auto& [key, dot] : dots) {
    dot.age = std::min(0.1, dot.age + delta);
    const double p = 1 - dot.age / 0.1;
    dot.offset = dot.from + (dot.target - dot.from) * (1 - p * p);
  }
  // The touch areas follow the drawn dots.
  for (HitTarget& h : hits_) {
    if (h.selection_dot_key.empty()) continue;
    auto it = dots.find(h.selection_dot_key);
    if (it == dots.end()) continue;
    move_hit(h.id, {h.rect.x, H - 60 - it->second.offset, h.rect.w, h.rect.h});
  }
}

Rect MainScene::member_trait_rect(int64_t index) const {
  // Offsets from the first chip, read like the dots (from row 26, column 3).
  auto t = [this](int64_t row, int64_t column) { return model ? model->number(COORDINATES, row, column) : 0.0; };
  return {146 + t(26 + index, 3) - t(26, 3), H - t(26 + index, 4) - 19, 285, 38};
}

void MainScene::add_battle_controls() {
  auto* battle = dynamic_cast<BattleView*>(feature_view("Battle"));
  if (!battle) return;
  const std::vector<Value> pool = battle->battle_selection_pool();
  const auto n = static_cast<int64_t>(pool.size());
  const int64_t inspected = state<BattleScreenState>().inspected_foe_uid;
  for (int64_t i = 0; i < n; ++i) {
    const Value& enemy = pool[static_cast<size_t>(i)];
    if (get_real(enemy, "hp") <= 0) continue;
    const int64_t uid = get_int(enemy, "uid");
    hit("battle_foe_" + std::to_string(uid), battle->foe_screen_rect(enemy),
        [battle, uid] { battle->select_battle_foe(uid); });
    if (inspected > 0) {
      hit_selection_dot("battle_foe_tab_" + std::to_string(uid), "foe", uid, battle->battle_foe_tab(i, n, uid),
                        [battle, uid] { battle->select_battle_foe(uid); });
    }
  }
  // A hero standing before an enemy takes the tap.
  std::stable_partition(hits_.begin(), hits_.end(), [](const HitTarget& h) { return !h.id.starts_with("actor_"); });
  if (battle->battle_retreat_visible()) {
    hit("dungeon_retreat", battle->battle_retreat_rect(), [this] { request_dungeon_retreat(); }, {.fixed = true});
  }
}

}  // namespace tovel
