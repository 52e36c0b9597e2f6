// The dungeon's glue in the main scene: the start dialog, the run out of the
// camp and the arrival, the retreat, the departure back to the camp and the
// result screen's timing and exit.
#include <algorithm>
#include <cmath>

#include "camp/CampActors.hpp"
#include "dungeon/views/BattleView.hpp"
#include "dungeon/BattleClock.hpp"
#include "dungeon/BattleEssence.hpp"
#include "dungeon/BattleMood.hpp"
#include "dungeon/CoinRewards.hpp"
#include "dungeon/Dungeon.hpp"
#include "dungeon/RoleActorParameters.hpp"
#include "dungeon/views/BattleScreenState.hpp"
#include "heroes/Gear.hpp"
#include "model/TextFormat.hpp"
#include "shell/MainScene.hpp"

namespace tovel {

namespace {

constexpr const char* HINTS = "1_提示文本表_Table";
constexpr const char* UI_TEXTS = "1_翻译文本表_Table";
constexpr double DEPARTURE_END = BattleScreenState::BATTLE_CAMP_REVEAL + BattleScreenState::BATTLE_RETURN_FADE;
constexpr double DEPARTURE_CAPTION_AT = 4.5;

bool crossed(double previous, double now, double mark) { return previous < mark && mark <= now; }

// Heroes who cannot walk: fallen, reviving or running away.
bool out_of_action(const Value& unit) {
  const std::string phase = get_text(unit, "phase");
  return get_real(unit, "hp") <= 0 || phase == "dead" || phase == "revive" || phase == "flee" || phase == "fled" ||
         phase == "flee_wait";
}

const Value* member_by_uid(const RuntimeState& m, int64_t uid) {
  for (const Value& member : m.members) {
    if (get_int(member, "uid") == uid) return &member;
  }
  return nullptr;
}

bool has_press_delay(const Value& run) { return BattleOutcome::press_delay(run) >= 0; }

}  // namespace

// ---------------------------------------------------------------- entry

void MainScene::open_dungeon() {
  if (!model) return;
  if (Dungeon::active(*model)) return go("battle");
  if (get_text(model->dungeon, "state") == "finished") return go("dungeon_result");
  const int64_t language = get_int(model->settings, "language", 0);
  std::string title = TextFormat::replace_values(TextFormat::localized(model->data(), language, HINTS, 109),
                                                 {Dungeon::floor_number(*model)});
  show_dialog(title, TextFormat::localized(model->data(), language, HINTS, 108), "dungeon_start");
}

void MainScene::start_dungeon() {
  request_battle_entry([this] { return Dungeon::start(*model); });
}

void MainScene::request_battle_entry(std::function<bool()> begin) {
  if (battle_transition_active() || !begin || !model) return;
  BattleScreenState& b = state<BattleScreenState>();
  if (runtime_test) {
    // Scripted runs start the battle at once, without the party's walk.
    cancel_ui_pointer();
    if (begin()) {
      enter_battle();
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
  battle_approach.begin(*model, b.battle_arrival_origin, exit_camera + screen_rect().right());
  // Nobody to run out: the arrival starts at once.
  if (!battle_approach.active()) b.battle_arrival_left = BattleScreenState::BATTLE_ARRIVAL_DURATION;
  cancel_ui_pointer();
  rebuild();
}

void MainScene::advance_battle_arrival(double& combat_delta, bool& stop_frame) {
  BattleScreenState& b = state<BattleScreenState>();
  if (battle_approach.active()) {
    FootstepSink steps;
    if (game_audio) {
      steps = [this](const std::string& node, double x, double camera) { game_audio->source_node(node, x, camera); };
    }
    combat_delta = battle_approach.advance(combat_delta, steps);
    if (!battle_approach.active()) {
      b.battle_arrival_origin = BattleApproach::CAMERA_X;
      b.battle_arrival_left = BattleScreenState::BATTLE_ARRIVAL_DURATION;
    }
  }
  if (!(b.battle_arrival_left > 0)) return;
  const double previous = b.battle_arrival_left;
  b.battle_arrival_left = std::max(0.0, b.battle_arrival_left - combat_delta);
  if (b.battle_entry_action) {
    combat_delta = 0;
    if (b.battle_arrival_left <= BattleScreenState::BATTLE_ARRIVAL_HOLD) {
      b.battle_arrival_left = BattleScreenState::BATTLE_ARRIVAL_HOLD;
      // The fully black frame shows before the model does any work.
      if (previous > BattleScreenState::BATTLE_ARRIVAL_HOLD) {
        stop_frame = true;
        return;
      }
      auto action = std::move(b.battle_entry_action);
      b.battle_entry_action = nullptr;
      if (action()) {
        enter_battle();
      } else {
        b.battle_arrival_left = 0;
        battle_approach.clear();
        if (!model->last_error.empty()) notify(model->last_error, 3.0);
        reported_error = model->last_error;
        rebuild();
      }
    }
  }
  update_battle_caption(BattleScreenState::BATTLE_ARRIVAL_DURATION - previous,
                        BattleScreenState::BATTLE_ARRIVAL_DURATION - b.battle_arrival_left, 1.5);
  if (b.battle_arrival_left <= 0) rebuild();
}

void MainScene::enter_battle() {
  BattleScreenState& b = state<BattleScreenState>();
  b.battle_victory_cues = false;
  b.announced_tower_items = Value::object();
  go("battle");
  const std::string mode = get_text(model->dungeon, "mode", "tower");
  if (mode == "tower") show_source_banner(65);
  if (mode == "quest") show_source_banner(62);
}

std::string MainScene::battle_arrival_caption() const {
  if (!model) return "";
  const int64_t language = get_int(model->settings, "language", 0);
  const std::string mode = get_text(model->dungeon, "mode", "tower");
  if (mode == "quest") return TextFormat::localized(model->data(), language, UI_TEXTS, 137);
  const int64_t n = mode == "exam" ? get_int(model->dungeon, "difficulty", 1) : get_int(model->dungeon, "start_floor", 1);
  return TextFormat::replace_values(TextFormat::localized(model->data(), language, UI_TEXTS, 54), {n});
}

void MainScene::update_battle_caption(double previous, double age, double start) {
  if (!(start <= age && age < start + 2.0)) return;
  auto step = [&](double t) { return std::floor((t - start) / BATTLE_CAPTION_JITTER); };
  if (step(previous) != step(age)) {
    state<BattleScreenState>().battle_caption_shift = startup.title_rng.randf_range(-2.5, 2.5);
  }
}

void MainScene::draw_battle_transition_caption(const std::string& value) {
  text(value, 0, 617 - state<BattleScreenState>().battle_caption_shift, 32, palette::INK, W, ALIGN_CENTER);
}

// ---------------------------------------------------------------- retreat

void MainScene::request_dungeon_retreat() {
  if (!model || !Dungeon::accepts_commands(*model)) return;
  const int64_t language = get_int(model->settings, "language", 0);
  const int64_t row = get_text(model->dungeon, "mode") == "exam" ? 28 : 5;
  show_dialog("撤退回营地", TextFormat::localized(model->data(), language, HINTS, row), "dungeon_retreat");
}

void MainScene::confirm_dungeon_retreat() {
  if (!Dungeon::retreat(*model)) {
    reported_error = model->last_error;
    notify(model->last_error);
    return;
  }
  go("dungeon_result");
  // Scripted runs check the result screen before they leave it.
  if (!runtime_test) finish_dungeon();
}

// ---------------------------------------------------------------- departure

int64_t MainScene::battle_loot_overflow() const {
  if (!model) return 0;
  const auto loot = static_cast<int64_t>(get_array(model->dungeon, "loot").size());
  if (get_text(model->dungeon, "reason") == "retreat") return loot;
  const int64_t room = std::max<int64_t>(0, Gear::capacity(*model) - static_cast<int64_t>(model->inventory.size()));
  return std::max<int64_t>(0, loot - room);
}

void MainScene::finish_dungeon() {
  BattleScreenState& b = state<BattleScreenState>();
  if (b.battle_departure_age >= 0 || !model) return;
  if (runtime_test) {
    // Scripted runs leave at once, without the walk back.
    if (screen == "dungeon_result" && acknowledge_battle_result()) {
      b.battle_victory_cues = false;
      rebuild();
    }
    return;
  }
  b.battle_auto_exit_tried = true;
  b.battle_victory_cues = false;
  b.battle_exit_runners = Value::object();
  for (const auto& [key, unit] : get_object(model->dungeon, "units").items()) {
    if (out_of_action(unit)) continue;
    const int64_t uid = get_int(unit, "uid");
    Value point = Value::array({get_real(unit, "x"), get_real(unit, "y", Dungeon::GROUND_Y)});
    if (b.battle_result_walk) {
      if (const Value* pose = find(b.battle_result_walk->poses, key)) point = get(*pose, "point");
    }
    double speed = 1.0;
    if (const Value* member = member_by_uid(*model, uid)) speed = std::max(1.0, RoleActorParameters::value(*model, *member));
    b.battle_exit_runners[key] = Value{{"point", point}, {"speed", speed},   {"facing", -1.0},
                                       {"age", 0.0},     {"state", "move"}, {"teacher", false}};
  }
  b.battle_departure_age = 0;
  b.battle_caption_shift = 0;
  cancel_ui_pointer();
  rebuild();
}

void MainScene::advance_battle_departure(double delta) {
  BattleScreenState& b = state<BattleScreenState>();
  if (b.battle_departure_age < 0 || !model) return;
  const double previous = b.battle_departure_age;
  b.battle_departure_age = std::min(previous + std::max(0.0, delta), DEPARTURE_END);
  update_battle_caption(previous, b.battle_departure_age, DEPARTURE_CAPTION_AT);
  if (crossed(previous, b.battle_departure_age, BattleScreenState::BATTLE_CAMP_REVEAL)) {
    if (!acknowledge_battle_result()) {
      b.battle_departure_age = -1;
      rebuild();
      return;
    }
    begin_battle_camp_reveal();
  }
  if (b.battle_departure_age >= DEPARTURE_END) {
    scene_camera.configure("camp");
    scene_camera.manual = true;
    scene_camera.x = SourceStartup::CAMP_ORIGIN;
    b.battle_departure_age = -1;
    rebuild();
    present_offline_dialog();
  }
}

bool MainScene::acknowledge_battle_result() {
  BattleScreenState& b = state<BattleScreenState>();
  const int64_t mailed = battle_loot_overflow();
  if (!Dungeon::acknowledge(*model, true)) {
    // The result screen stays with its run; nothing was paid or lost.
    reported_error = model->last_error;
    notify(model->last_error);
    return false;
  }
  reported_error = model->last_error;
  b.coin_sweep = Value::object();
  b.battle_exit_runners = Value::object();
  go("adventure");
  if (mailed > 0) notify(TextFormat::replace_values("战利品 %d 件已寄到邮箱，7 天内可领取", {mailed}));
  return true;
}

void MainScene::draw_battle_departure() {
  const BattleScreenState& b = state<BattleScreenState>();
  const double age = b.battle_departure_age;
  if (age < 0) return;
  double fade = std::clamp(age / BattleScreenState::BATTLE_EXIT_FADE, 0.0, 1.0);
  double opacity = fade * fade;
  if (age >= BattleScreenState::BATTLE_CAMP_REVEAL) {
    double back = std::clamp((age - BattleScreenState::BATTLE_CAMP_REVEAL) / BattleScreenState::BATTLE_RETURN_FADE, 0.0, 1.0);
    opacity = 1 - back * back;
  }
  canvas_target().fill_rect(screen_rect(), BLACK.with_alpha(static_cast<float>(opacity)));
  if (age >= DEPARTURE_CAPTION_AT && age < BattleScreenState::BATTLE_CAMP_REVEAL && model) {
    const int64_t language = get_int(model->settings, "language", 0);
    draw_battle_transition_caption(TextFormat::localized(model->data(), language, UI_TEXTS, 53));
  }
}

void MainScene::begin_battle_camp_reveal(const std::vector<int64_t>& warrior_ids) {
  if (!model) return;
  const double initial = SceneCamera::constrain(BattleScreenState::BATTLE_RETURN_ORIGIN, model->view_visible_width);
  CampActors::begin_battle_return(*model, initial + screen_rect().right(), warrior_ids);
}

void MainScene::begin_duel_return(const std::vector<int64_t>& warrior_ids) {
  BattleScreenState& b = state<BattleScreenState>();
  if (!model || (screen != "title" && screen != "adventure") || model->read_only) return;
  if (tap_service.mobile && !tap_service.authenticated) return;
  startup.configure(false);
  b.battle_departure_age = BattleScreenState::BATTLE_CAMP_REVEAL;
  if (!model->checkpoint_if_pending()) notify(model->last_error);
  go("adventure");
  if (screen == "adventure") {
    begin_battle_camp_reveal(warrior_ids);
  } else {
    b.battle_departure_age = -1;
  }
}

bool MainScene::battle_escape_focus() const {
  return live_game && model && camera_context() == "battle" && BattleMood::focus_unit(*model) != nullptr;
}

void MainScene::update_escape_camera() {
  BattleScreenState& b = state<BattleScreenState>();
  const Value* unit = battle_escape_focus() ? BattleMood::focus_unit(*model) : nullptr;
  const bool show = unit && BattleMood::FLEE_WAIT - get_real(*unit, "timer") >= BattleMood::FOCUS_DELAY;
  const bool was = escape_camera_layer_visible;
  escape_camera_layer_visible = show;
  if (was && !show && model && Dungeon::active(*model) && camera_context() == "battle") {
    // The scene camera takes over where the close-up looked.
    const double origin = b.escape_camera_focus_x < 562.5 ? 0.0 : b.escape_camera_focus_x - 375;
    scene_camera.manual = true;
    scene_camera.focus_left = 0;
    scene_camera.x = SceneCamera::constrain(origin, model->view_visible_width);
    sync_scene_camera();
  }
  if (show && !was) {
    cancel_ui_pointer();
    pointer.ui_touches = Value::object();
  }
  if (!show) return;
  const double focus = get_real(*unit, "x");
  b.escape_camera_focus_x = focus;
  const double left = focus < 375 ? 0.0 : std::clamp(focus - 187.5, 0.0, 1125.0);
  escape_layer_position = {(battle_camera() - left) * 2, -624};
  redraw_requested_ = true;
}

void MainScene::draw_escape_stage() {
  Canvas& c = canvas_target();
  c.push_transform(escape_layer_position, 2.0);
  draw_stage(false, false);
  const Rect visible = screen_rect();
  sprite("image_tag2", (visible.x - 25 - escape_layer_position.x) / 2, (-3 - escape_layer_position.y) / 2,
         (visible.w + 50) / 2, 667);
  c.pop_transform();
}

void MainScene::pickup_essence(int64_t id) {
  if (!model) return;
  if (!BattleEssence::pickup(*model, id)) {
    reported_error = model->last_error;
    notify(model->last_error);
  }
}

// ---------------------------------------------------------------- result screen

void MainScene::advance_result_screen(double delta) {
  BattleScreenState& b = state<BattleScreenState>();
  if (quest_chests.step(*model, delta)) rebuild();
  const double previous = b.battle_result_age;
  b.battle_result_age += delta;
  auto* battle = dynamic_cast<BattleView*>(feature_view("Battle"));
  if (battle && b.battle_departure_age < 0) battle->advance_result_walk(delta);
  if (battle) {
    battle->update_battle_coin_notice(delta);
    battle->advance_coin_presentation(delta);
  }
  // A resting finger takes the coins that land under it.
  if (b.coin_pointer_active && pointer.ui_pointer_down && !pointer.ui_pointer_cancelled) collect_coin_stroke(b.coin_pointer, b.coin_pointer);
  advance_battle_result(previous);
}

bool MainScene::battle_result_has_manual_exit() const {
  const BattleScreenState& b = state<BattleScreenState>();
  if (!model || b.battle_departure_age >= 0 || b.battle_result_age < BattleScreenState::REWARD_EXIT_AT) return false;
  const bool loot_left = !get_array(model->dungeon, "loot").empty();
  if (has_press_delay(model->dungeon)) return loot_left;
  // The screen never leaves by itself in a scripted run: the button does.
  auto* battle = dynamic_cast<BattleView*>(interface ? interface->view("Battle") : nullptr);
  return runtime_test || b.battle_auto_exit_tried || (battle && battle->battle_coins_waiting()) || loot_left;
}

bool MainScene::battle_result_press_ready() const {
  if (!model) return false;
  const double delay = BattleOutcome::press_delay(model->dungeon);
  return delay >= 0 && state<BattleScreenState>().battle_result_age >= delay &&
         get_array(model->dungeon, "loot").empty();
}

void MainScene::advance_battle_result(double previous) {
  BattleScreenState& b = state<BattleScreenState>();
  const double age = b.battle_result_age;
  const Value& run = model->dungeon;
  if (b.battle_victory_cues) {
    if (crossed(previous, age, BattleScreenState::VICTORY_NOTICE_AT)) play_notice_sound(2);
    if (age >= BattleScreenState::QUEST_REWARD_AT) {
      if (get_text(run, "mode") == "quest") play_notice_sound(63);
      b.battle_victory_cues = false;
    }
  }
  if (crossed(previous, age, BattleScreenState::REWARD_EXIT_AT)) rebuild();
  // Scripted runs leave the result screen only through its controls.
  if (runtime_test) return;
  if (battle_transition_active() || modal_open() || b.coin_pointer_active || !b.battle_coin_pickups.empty()) return;
  if (get_text(run, "reason") == "retreat") {
    if (!b.battle_auto_exit_tried) finish_dungeon();
    return;
  }
  if (has_press_delay(run)) {
    if (battle_result_press_ready() && pointer.ui_pointer_down && !pointer.ui_pointer_cancelled && !battle_result_has_manual_exit()) {
      finish_dungeon();
    }
    return;
  }
  auto* battle = dynamic_cast<BattleView*>(feature_view("Battle"));
  const bool coins_waiting = battle && battle->battle_coins_waiting();
  if (!b.battle_auto_exit_tried && age >= BattleScreenState::REWARD_EXIT_AT && !coins_waiting &&
      get_array(run, "loot").empty()) {
    finish_dungeon();
    if (screen == "dungeon_result") rebuild();
  }
}

}  // namespace tovel
