// The dungeon's flow around the battle screens: the start dialog, the
// arrival, the retreat, the departure back to the camp, the escape close-up
// and the result screen's timing and exit.
#include <algorithm>
#include <cmath>
#include <utility>

#include "camp/CampActors.hpp"
#include "dungeon/BattleClock.hpp"
#include "dungeon/BattleEssence.hpp"
#include "dungeon/BattleMood.hpp"
#include "dungeon/CoinRewards.hpp"
#include "dungeon/Dungeon.hpp"
#include "dungeon/RoleActorParameters.hpp"
#include "dungeon/views/BattleScreenState.hpp"
#include "dungeon/views/BattleView.hpp"
#include "heroes/Gear.hpp"
#include "model/TextFormat.hpp"
#include "shell/MainScene.hpp"

namespace tovel {

namespace {

constexpr const char* HINTS = "1_提示文本表_Table";
constexpr const char* UI_TEXTS = "1_翻译文本表_Table";
// The departure turns black, holds until the camp reveal, then fades back in; this is the moment
// the last fade ends.
constexpr double DEPARTURE_END = BattleScreenState::BATTLE_CAMP_REVEAL + BattleScreenState::BATTLE_RETURN_FADE;
constexpr double DEPARTURE_CAPTION_AT = 4.5;

// The start is excluded and the end included, so a mark fires in one frame only. For mark 2.0, the
// step 1.9 to 2.0 fires and 2.0 to 2.1 does not. A long frame that jumps over the mark still
// fires.
bool crossed(double previous, double now, double mark) { return previous < mark && mark <= now; }

// Heroes who cannot walk: fallen, reviving or running away.
bool out_of_action(const Value& unit) {
  const std::string phase = get_text(unit, "phase");
  return get_real(unit, "hp") <= 0 || phase == "dead" || phase == "revive" || phase == "flee" || phase == "fled" ||
         phase == "flee_wait";
}

// Returns a pointer into the model's own members, or null for a uid with no member. Don't hold it
// across a change to that list.
const Value* member_by_uid(const RuntimeState& m, int64_t uid) {
  for (const Value& member : m.members) {
    if (get_int(member, "uid") == uid) return &member;
  }
  return nullptr;
}

// A negative delay means the run has none. This splits the result screen in two: runs with a delay
// are left by a press, the others leave by themselves.
bool has_press_delay(const Value& run) { return BattleOutcome::press_delay(run) >= 0; }

}  // namespace

// ---------------------------------------------------------------- held entry

void BattleView::request_battle_entry(std::function<bool()> begin) {
  if (!ui) return;
  MainScene& s = *ui;
  // Refusing while a transition is active keeps a second request from replacing the action already
  // held.
  if (s.battle_transition_active() || !begin || !s.model) return;
  BattleScreenState& b = s.state<BattleScreenState>();
  if (s.dev_runs.flags.runtime_test) {
    // Scripted runs start the battle at once, without the party's walk.
    s.cancel_ui_pointer();
    if (begin()) {
      enter_battle();
    } else {
      s.reported_error = s.model->last_error;
      if (!s.model->last_error.empty()) s.notify(s.model->last_error, 3.0);
      s.rebuild();
    }
    return;
  }
  // Only stored here. advance_battle_arrival calls it once the screen is black, so the model does
  // not enter the battle while the party is still walking out of the camp.
  b.battle_entry_action = std::move(begin);
  b.battle_arrival_origin = MainScene::CAMP_CAMERA_ORIGIN + s.camp_camera();
  b.battle_caption_shift = 0;
  const double exit_camera = SceneCamera::constrain(BattleApproach::CAMERA_X, s.model->view_visible_width);
  // The last argument is the world x of the screen's right edge with the camera at its constrained
  // exit position.
  b.battle_approach.begin(*s.model, b.battle_arrival_origin, exit_camera + s.screen_rect().right());
  // Nobody to run out: the arrival starts at once.
  if (!b.battle_approach.active()) b.battle_arrival_left = BattleScreenState::BATTLE_ARRIVAL_DURATION;
  s.cancel_ui_pointer();
  s.rebuild();
}

// ---------------------------------------------------------------- entry

void BattleView::open_dungeon() {
  MainScene& s = *ui;
  if (!s.model) return;
  // A run in progress or an unacknowledged result takes priority, so the start dialog appears only
  // when neither is there to return to.
  if (Dungeon::active(*s.model)) return s.go("battle");
  if (get_text(s.model->dungeon, "state") == "finished") return s.go("dungeon_result");
  const int64_t language = get_int(s.model->settings, "language", 0);
  std::string title = TextFormat::replace_values(TextFormat::localized(s.model->data(), language, HINTS, 109),
                                                 {Dungeon::floor_number(*s.model)});
  s.show_dialog(title, TextFormat::localized(s.model->data(), language, HINTS, 108), "dungeon_start");
}

// The action runs many frames later, so it captures the scene pointer by value and reads the model
// through it at that time. The scene must outlive the held action.
void BattleView::start_dungeon() {
  MainScene* scene = ui;
  request_battle_entry([scene] { return Dungeon::start(*scene->model); });
}

// Takes the frame's time through the walk, the fade to black, the held start and the fade in. It
// may shorten combat_delta, and it sets stop_frame when the caller should draw before going on.
void BattleView::advance_battle_arrival(double& combat_delta, bool& stop_frame) {
  MainScene& s = *ui;
  BattleScreenState& b = s.state<BattleScreenState>();
  if (b.battle_approach.active()) {
    FootstepSink steps;
    if (s.audio.game_audio) {
      steps = [&s](const std::string& node, double x, double camera) { s.audio.game_audio->source_node(node, x, camera); };
    }
    // The walk's result replaces the frame's time, and if the walk has just ended, the arrival
    // countdown below starts in the same frame with that value.
    combat_delta = b.battle_approach.advance(combat_delta, steps);
    if (!b.battle_approach.active()) {
      b.battle_arrival_origin = BattleApproach::CAMERA_X;
      b.battle_arrival_left = BattleScreenState::BATTLE_ARRIVAL_DURATION;
    }
  }
  if (!(b.battle_arrival_left > 0)) return;
  const double previous = b.battle_arrival_left;
  b.battle_arrival_left = std::max(0.0, b.battle_arrival_left - combat_delta);
  if (b.battle_entry_action) {
    // Combat gets no time while the start is still held. Once the action has run, the rest of the
    // countdown passes while the battle moves.
    combat_delta = 0;
    if (b.battle_arrival_left <= BattleScreenState::BATTLE_ARRIVAL_HOLD) {
      // Pins the countdown to the hold mark, so that even a long frame cannot skip the black
      // picture. The first visit stops the frame; on the next, previous equals the mark and the
      // action runs.
      b.battle_arrival_left = BattleScreenState::BATTLE_ARRIVAL_HOLD;
      // The fully black frame shows before the model does any work.
      if (previous > BattleScreenState::BATTLE_ARRIVAL_HOLD) {
        stop_frame = true;
        return;
      }
      auto action = std::move(b.battle_entry_action);
      // A moved-from std::function has no guaranteed state, so it is cleared explicitly. Doing
      // this before the call also keeps the action from running twice.
      b.battle_entry_action = nullptr;
      if (action()) {
        enter_battle();
      } else {
        // A failed start ends the arrival at once and drops the walk, leaving the player on the
        // screen they came from with the error shown.
        b.battle_arrival_left = 0;
        b.battle_approach.clear();
        if (!s.model->last_error.empty()) s.notify(s.model->last_error, 3.0);
        s.reported_error = s.model->last_error;
        s.rebuild();
      }
    }
  }
  // The countdown runs down while the caption wants an age, so both times are turned round: 0.5
  // left means an age of the full duration minus 0.5.
  update_battle_caption(BattleScreenState::BATTLE_ARRIVAL_DURATION - previous,
                        BattleScreenState::BATTLE_ARRIVAL_DURATION - b.battle_arrival_left, 1.5);
  if (b.battle_arrival_left <= 0) s.rebuild();
}

// Call it only after the start has succeeded, since the banner is chosen from the mode of the run
// now in the model. Modes other than tower and quest get no banner.
void BattleView::enter_battle() {
  MainScene& s = *ui;
  BattleScreenState& b = s.state<BattleScreenState>();
  b.battle_victory_cues = false;
  b.announced_tower_items = Value::object();
  s.go("battle");
  const std::string mode = get_text(s.model->dungeon, "mode", "tower");
  if (mode == "tower") s.show_source_banner(65);
  if (mode == "quest") s.show_source_banner(62);
}

std::string BattleView::battle_arrival_caption() const {
  const MainScene& s = *ui;
  if (!s.model) return "";
  const int64_t language = get_int(s.model->settings, "language", 0);
  const std::string mode = get_text(s.model->dungeon, "mode", "tower");
  if (mode == "quest") return TextFormat::localized(s.model->data(), language, UI_TEXTS, 137);
  // An exam is captioned by its difficulty and other numbered runs by their starting floor; a
  // quest has already returned its fixed text.
  const int64_t n =
      mode == "exam" ? get_int(s.model->dungeon, "difficulty", 1) : get_int(s.model->dungeon, "start_floor", 1);
  return TextFormat::replace_values(TextFormat::localized(s.model->data(), language, UI_TEXTS, 54), {n});
}

// Shakes the caption for two seconds from start. Time is cut into BATTLE_CAPTION_JITTER steps and
// a new shift is drawn only when the step number changes, so the shake does not depend on the
// frame rate. A previous time before start gives a negative step, so the first frame inside gets a
// shift too.
void BattleView::update_battle_caption(double previous, double age, double start) {
  if (!(start <= age && age < start + 2.0)) return;
  auto step = [&](double t) { return std::floor((t - start) / BATTLE_CAPTION_JITTER); };
  if (step(previous) != step(age)) {
    ui->state<BattleScreenState>().battle_caption_shift = ui->title_flow.startup.title_rng.randf_range(-2.5, 2.5);
  }
}

void BattleView::draw_battle_transition_caption(const std::string& value) {
  ui->text(value, 0, 617 - ui->state<BattleScreenState>().battle_caption_shift, 32, palette::INK, MainScene::W,
           MainScene::ALIGN_CENTER);
}

// ---------------------------------------------------------------- retreat

void BattleView::request_dungeon_retreat() {
  MainScene& s = *ui;
  if (!s.model || !Dungeon::accepts_commands(*s.model)) return;
  const int64_t language = get_int(s.model->settings, "language", 0);
  const int64_t row = get_text(s.model->dungeon, "mode") == "exam" ? 28 : 5;
  s.show_dialog("撤退回营地", TextFormat::localized(s.model->data(), language, HINTS, row), "dungeon_retreat");
}

void BattleView::confirm_dungeon_retreat() {
  MainScene& s = *ui;
  if (!Dungeon::retreat(*s.model)) {
    s.reported_error = s.model->last_error;
    s.notify(s.model->last_error);
    return;
  }
  // The result screen must be current before finish_dungeon, because the departure runs over it
  // and a failed acknowledgement falls back to it.
  s.go("dungeon_result");
  // Scripted runs check the result screen before they leave it.
  if (!s.dev_runs.flags.runtime_test) finish_dungeon();
}

// ---------------------------------------------------------------- departure

int64_t BattleView::battle_loot_overflow() const {
  const MainScene& s = *ui;
  if (!s.model) return 0;
  const auto loot = static_cast<int64_t>(get_array(s.model->dungeon, "loot").size());
  // After a retreat the whole loot counts as overflow, even when the bag has room.
  if (get_text(s.model->dungeon, "reason") == "retreat") return loot;
  // The floor at 0 covers a bag already over capacity. With capacity 50, 47 items held and 5 in
  // the loot, room is 3 and 2 items overflow.
  const int64_t room =
      std::max<int64_t>(0, Gear::capacity(*s.model) - static_cast<int64_t>(s.model->inventory.size()));
  return std::max<int64_t>(0, loot - room);
}

// Starts the walk out but does not settle the run; advance_battle_departure acknowledges it under
// the black screen. A call during a departure is ignored, so several exits may trigger it safely
// in one frame.
void BattleView::finish_dungeon() {
  MainScene& s = *ui;
  BattleScreenState& b = s.state<BattleScreenState>();
  if (b.battle_departure_age >= 0 || !s.model) return;
  if (s.dev_runs.flags.runtime_test) {
    // Scripted runs leave at once, without the walk back.
    if (s.screen == "dungeon_result" && acknowledge_battle_result()) {
      b.battle_victory_cues = false;
      s.rebuild();
    }
    return;
  }
  // Remembered so that, if the acknowledgement fails, the result screen does not try to leave
  // again each frame. For runs without a press delay it also brings up the manual exit.
  b.battle_auto_exit_tried = true;
  b.battle_victory_cues = false;
  b.battle_exit_runners = Value::object();
  for (const auto& [key, unit] : get_object(s.model->dungeon, "units").items()) {
    if (out_of_action(unit)) continue;
    const int64_t uid = get_int(unit, "uid");
    Value point = Value::array({get_real(unit, "x"), get_real(unit, "y", Dungeon::GROUND_Y)});
    // Heroes who moved during the result walk start from their pose there; otherwise they would
    // jump back to where the battle left them.
    if (b.battle_result_walk) {
      if (const Value* pose = find(b.battle_result_walk->poses, key)) point = get(*pose, "point");
    }
    double speed = 1.0;
    if (const Value* member = member_by_uid(*s.model, uid)) {
      // Nobody runs slower than 1, and a unit with no matching member keeps that speed.
      speed = std::max(1.0, RoleActorParameters::value(*s.model, *member));
    }
    b.battle_exit_runners[key] = Value{{"point", point}, {"speed", speed},   {"facing", -1.0},
                                       {"age", 0.0},     {"state", "move"}, {"teacher", false}};
  }
  // Zero or more means a departure is running and a negative age means none; the checks elsewhere
  // rely on this sign.
  b.battle_departure_age = 0;
  b.battle_caption_shift = 0;
  s.cancel_ui_pointer();
  s.rebuild();
}

void BattleView::advance_battle_departure(double delta) {
  MainScene& s = *ui;
  BattleScreenState& b = s.state<BattleScreenState>();
  if (b.battle_departure_age < 0 || !s.model) return;
  const double previous = b.battle_departure_age;
  // The clamp makes the age land exactly on the end, and a negative delta cannot turn it back.
  b.battle_departure_age = std::min(previous + std::max(0.0, delta), DEPARTURE_END);
  update_battle_caption(previous, b.battle_departure_age, DEPARTURE_CAPTION_AT);
  // The run is settled here, while the picture is still black, so the change of screen is not
  // seen. Crossing fires even when one long frame jumps straight to the end.
  if (crossed(previous, b.battle_departure_age, BattleScreenState::BATTLE_CAMP_REVEAL)) {
    if (!acknowledge_battle_result()) {
      // Ending the departure uncovers the result screen again, with its sweep intact.
      b.battle_departure_age = -1;
      s.rebuild();
      return;
    }
    begin_battle_camp_reveal();
  }
  if (b.battle_departure_age >= DEPARTURE_END) {
    // Sets the camp camera by hand at its origin before the rebuild, and shows the offline dialog
    // only after the fade is over.
    s.scene_camera.configure("camp");
    s.scene_camera.manual = true;
    s.scene_camera.x = SourceStartup::CAMP_ORIGIN;
    b.battle_departure_age = -1;
    s.rebuild();
    s.present_offline_dialog();
  }
}

bool BattleView::acknowledge_battle_result() {
  MainScene& s = *ui;
  BattleScreenState& b = s.state<BattleScreenState>();
  // Counted before the acknowledgement, while the run still has its loot and the bag has not yet
  // received any.
  const int64_t mailed = battle_loot_overflow();
  if (!Dungeon::acknowledge(*s.model, true)) {
    // The result screen stays with its run; nothing was paid or lost.
    s.reported_error = s.model->last_error;
    s.notify(s.model->last_error);
    return false;
  }
  s.reported_error = s.model->last_error;
  // Cleared only on success. Left over, its tokens would make equal tokens in a later run look
  // already swept.
  b.coin_sweep = Value::object();
  b.battle_exit_runners = Value::object();
  s.go("adventure");
  if (mailed > 0) s.notify(TextFormat::replace_values("战利品 %d 件已寄到邮箱，7 天内可领取", {mailed}));
  return true;
}

void BattleView::draw_battle_departure() {
  MainScene& s = *ui;
  const BattleScreenState& b = s.state<BattleScreenState>();
  const double age = b.battle_departure_age;
  if (age < 0) return;
  double fade = std::clamp(age / BattleScreenState::BATTLE_EXIT_FADE, 0.0, 1.0);
  // Squaring makes the black start slowly: halfway through the exit fade it is 0.25. The return
  // mirrors it, still 0.75 black at its halfway point. Between the two the clamp holds it at full
  // black.
  double opacity = fade * fade;
  if (age >= BattleScreenState::BATTLE_CAMP_REVEAL) {
    double back = std::clamp((age - BattleScreenState::BATTLE_CAMP_REVEAL) / BattleScreenState::BATTLE_RETURN_FADE, 0.0, 1.0);
    opacity = 1 - back * back;
  }
  s.canvas_target().fill_rect(s.screen_rect(), BLACK.with_alpha(static_cast<float>(opacity)));
  if (age >= DEPARTURE_CAPTION_AT && age < BattleScreenState::BATTLE_CAMP_REVEAL && s.model) {
    const int64_t language = get_int(s.model->settings, "language", 0);
    draw_battle_transition_caption(TextFormat::localized(s.model->data(), language, UI_TEXTS, 53));
  }
}

void BattleView::begin_battle_camp_reveal(const std::vector<int64_t>& warrior_ids) {
  MainScene& s = *ui;
  if (!s.model) return;
  // Uses the camera position the camp will open with, so the returning party is given the right
  // edge of that view as its x.
  const double initial = SceneCamera::constrain(BattleScreenState::BATTLE_RETURN_ORIGIN, s.model->view_visible_width);
  CampActors::begin_battle_return(*s.model, initial + s.screen_rect().right(), warrior_ids);
}

bool BattleView::battle_escape_focus(const MainScene& ui) {
  return ui.live_game && ui.model && ui.camera_context() == "battle" && BattleMood::focus_unit(*ui.model) != nullptr;
}

// Called to decide whether the close-up shows, and also keeps its layer position and focus up to
// date. The previous visibility is compared with the new one, so the hand-over and the pointer
// reset each happen once.
bool BattleView::update_escape_camera() {
  MainScene& s = *ui;
  BattleScreenState& b = s.state<BattleScreenState>();
  const Value* unit = battle_escape_focus(s) ? BattleMood::focus_unit(*s.model) : nullptr;
  // The timer runs down from FLEE_WAIT, so the difference is the time already waited; the close-up
  // holds back until FOCUS_DELAY has passed.
  const bool show = unit && BattleMood::FLEE_WAIT - get_real(*unit, "timer") >= BattleMood::FOCUS_DELAY;
  const bool was = b.escape_camera_layer_visible;
  b.escape_camera_layer_visible = show;
  if (was && !show && s.model && Dungeon::active(*s.model) && s.camera_context() == "battle") {
    // The scene camera takes over where the close-up looked.
    const double origin = b.escape_camera_focus_x < 562.5 ? 0.0 : b.escape_camera_focus_x - 375;
    s.scene_camera.manual = true;
    s.scene_camera.focus_left = 0;
    s.scene_camera.x = SceneCamera::constrain(origin, s.model->view_visible_width);
    s.sync_scene_camera();
  }
  if (show && !was) {
    // Drops presses and touches begun on the normal view, so that they cannot finish on something
    // else under the close-up.
    s.cancel_ui_pointer();
    s.pointer.ui_touches = Value::object();
  }
  if (!show) return false;
  const double focus = get_real(*unit, "x");
  b.escape_camera_focus_x = focus;
  // At double scale, 187.5 stage units equal 375 on the screen. For a focus of 600, left is 412.5;
  // with the battle camera at 300 the layer sits at -225, and the unit, 300 into the stage, lands
  // at 300 * 2 - 225 = 375.
  const double left = focus < 375 ? 0.0 : std::clamp(focus - 187.5, 0.0, 1125.0);
  b.escape_layer_position = {(battle_camera() - left) * 2, -624};
  return true;
}

void BattleView::draw_escape_stage() {
  MainScene& s = *ui;
  const Vec2 position = s.state<BattleScreenState>().escape_layer_position;
  Canvas& c = s.canvas_target();
  c.push_transform(position, 2.0);
  s.draw_stage(false, false);
  const Rect visible = s.screen_rect();
  // Undoes the layer's shift and scale, so the frame keeps its place on the screen while the stage
  // moves. It reaches 25 past each side of the visible width.
  s.sprite("image_tag2", (visible.x - 25 - position.x) / 2, (-3 - position.y) / 2, (visible.w + 50) / 2, 667);
  c.pop_transform();
}

void BattleView::pickup_essence(int64_t id) {
  MainScene& s = *ui;
  if (!s.model) return;
  if (!BattleEssence::pickup(*s.model, id)) {
    s.reported_error = s.model->last_error;
    s.notify(s.model->last_error);
  }
}

// ---------------------------------------------------------------- result screen

void BattleView::advance_result_screen(double delta) {
  MainScene& s = *ui;
  BattleScreenState& b = s.state<BattleScreenState>();
  if (b.quest_chests.step(*s.model, delta)) s.rebuild();
  // Kept so that advance_battle_result can tell which marks this frame crossed.
  const double previous = b.battle_result_age;
  b.battle_result_age += delta;
  // The walk stops once the departure begins, as the runners have taken over its poses.
  if (b.battle_departure_age < 0) advance_result_walk(delta);
  update_battle_coin_notice(delta);
  advance_coin_presentation(delta);
  // A resting finger takes the coins that land under it.
  if (b.coin_pointer_active && s.pointer.ui_pointer_down && !s.pointer.ui_pointer_cancelled) {
    collect_coin_stroke(b.coin_pointer, b.coin_pointer);
  }
  // Runs last, so coins taken earlier in this frame already count when it decides whether to
  // leave.
  advance_battle_result(previous);
}

bool BattleView::battle_result_has_manual_exit() const {
  const MainScene& s = *ui;
  const BattleScreenState& b = s.state<BattleScreenState>();
  if (!s.model || b.battle_departure_age >= 0 || b.battle_result_age < BattleScreenState::REWARD_EXIT_AT) return false;
  const bool loot_left = !get_array(s.model->dungeon, "loot").empty();
  // With a press delay a press already leaves, so the button is needed only when loot remains and
  // blocks that press.
  if (has_press_delay(s.model->dungeon)) return loot_left;
  // The screen never leaves by itself in a scripted run: the button does.
  return s.dev_runs.flags.runtime_test || b.battle_auto_exit_tried || battle_coins_waiting() || loot_left;
}

bool BattleView::battle_result_press_ready() const {
  const MainScene& s = *ui;
  if (!s.model) return false;
  const double delay = BattleOutcome::press_delay(s.model->dungeon);
  // Loot still on the screen keeps presses from leaving, so it cannot be passed over by a stray
  // tap.
  return delay >= 0 && s.state<BattleScreenState>().battle_result_age >= delay &&
         get_array(s.model->dungeon, "loot").empty();
}

void BattleView::advance_battle_result(double previous) {
  MainScene& s = *ui;
  BattleScreenState& b = s.state<BattleScreenState>();
  const double age = b.battle_result_age;
  const Value& run = s.model->dungeon;
  if (b.battle_victory_cues) {
    if (crossed(previous, age, BattleScreenState::VICTORY_NOTICE_AT)) s.notices.play_notice_sound(2);
    if (age >= BattleScreenState::QUEST_REWARD_AT) {
      if (get_text(run, "mode") == "quest") s.notices.play_notice_sound(63);
      // Lowering the flag makes the cues play once per victory. A frame that jumps past both marks
      // still plays the notice sound first.
      b.battle_victory_cues = false;
    }
  }
  // The manual exit can first appear at this age, so the controls are rebuilt once as it is
  // reached.
  if (crossed(previous, age, BattleScreenState::REWARD_EXIT_AT)) s.rebuild();
  // Scripted runs leave the result screen only through its controls.
  if (s.dev_runs.flags.runtime_test) return;
  // Waits for running transitions, open dialogs, a sweep under way and pickups still in flight, so
  // none of them is cut off by the exit.
  if (s.battle_transition_active() || s.modal_open() || b.coin_pointer_active || !b.battle_coin_pickups.empty()) return;
  if (get_text(run, "reason") == "retreat") {
    // A retreat leaves at the first chance, but only once; after a failed attempt it stays put.
    if (!b.battle_auto_exit_tried) finish_dungeon();
    return;
  }
  if (has_press_delay(run)) {
    // Reads the held pointer, not a new press, so a finger already down leaves as soon as the
    // delay has passed.
    if (battle_result_press_ready() && s.pointer.ui_pointer_down && !s.pointer.ui_pointer_cancelled &&
        !battle_result_has_manual_exit()) {
      finish_dungeon();
    }
    return;
  }
  const bool coins_waiting = battle_coins_waiting();
  // Runs without a press delay leave by themselves only when no coin or loot would be left behind.
  if (!b.battle_auto_exit_tried && age >= BattleScreenState::REWARD_EXIT_AT && !coins_waiting &&
      get_array(run, "loot").empty()) {
    finish_dungeon();
    if (s.screen == "dungeon_result") s.rebuild();
  }
}

}  // namespace tovel
