// Pointer and key input of the main scene: the registry of invisible hit
// targets, the press rule (an action runs on release only when the press
// context is unchanged), press feedback, coin strokes on the battle result
// and the encouragement tap in battle.
#include <algorithm>
#include <cmath>
#include <string_view>

#include "arena/views/ArenaLobbyView.hpp"
#include "dungeon/views/BattleView.hpp"
#include "camp/views/CampScreenState.hpp"
#include "camp/views/DispatchView.hpp"
#include "camp/views/TavernView.hpp"
#include "dungeon/BattleMood.hpp"
#include "dungeon/views/BattleScreenState.hpp"
#include "party/views/BooksScreenState.hpp"
#include "party/views/EquipmentView.hpp"
#include "party/views/MixerScreenState.hpp"
#include "party/views/PartyScreenState.hpp"
#include "dungeon/CoinRewards.hpp"
#include "party/views/MembersView.hpp"
#include "shell/MainScene.hpp"
#include "shell/SystemView.hpp"
#include "shell/PanelChromeView.hpp"
#include "shell/Routes.hpp"
#include "shell/TacticsState.hpp"

namespace tovel {

namespace {

double distance(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

}  // namespace

// ---------------------------------------------------------------- registry

HitTarget* MainScene::find_hit_mut(const std::string& id) {
  // Hidden targets match too, unlike in find_hit(), so a pooled cell that is out of view can still
  // be reached by id. The pointer leads into hits_ and lasts only until the next hit() or
  // rebuild(), as both move the elements.
  for (HitTarget& h : hits_) {
    if (h.id == id) return &h;
  }
  return nullptr;
}

// A hidden target answers as absent, so callers on the press path treat a pooled cell out of use
// as if it were not registered.
const HitTarget* MainScene::find_hit(const std::string& id) const {
  for (const HitTarget& h : hits_) {
    if (h.id == id && h.visible) return &h;
  }
  return nullptr;
}

// Registering an id again takes the old target out, refreshes it and puts it last. Fields not
// written here, such as pending and bag_pool, carry over, so a press in progress outlives a
// rebuild. With a, b, c registered, a second hit("a") leaves b, c, a.
void MainScene::hit(const std::string& id, Rect rect, std::function<void()> action, HitOptions options) {
  HitTarget control;
  auto it = std::find_if(hits_.begin(), hits_.end(), [&](const HitTarget& h) { return h.id == id; });
  if (it != hits_.end()) {
    control = std::move(*it);
    hits_.erase(it);
  } else {
    control.id = id;
  }
  control.options = std::move(options);
  // Fixed once per registration: a control that is not marked fixed moves with the popup when a
  // dialog or a popup route is up. With rect.y 100 and offset_y 12, placed.y is 112. Pointer tests
  // use placed, while rect stays unshifted.
  control.popup_motion = !control.options.fixed && (popup.is_dialog || !popup.route.empty());
  control.rect = rect;
  control.placed = rect;
  if (control.popup_motion) control.placed.y += popup.offset_y;
  control.used = true;
  control.visible = true;
  control.action = std::move(action);
  // The latest registration lies on top.
  hits_.push_back(std::move(control));
  button_rects[id] = rect;
}

// Changes the place only. Stacking order, action and the popup_motion choice stay as registered,
// and an unknown id is ignored.
void MainScene::move_hit(const std::string& id, Rect rect) {
  HitTarget* h = find_hit_mut(id);
  if (!h) return;
  h->rect = rect;
  h->placed = rect;
  if (h->popup_motion) h->placed.y += popup.offset_y;
  button_rects[id] = rect;
}

// Works as mark and sweep: every target is marked unused, hit() marks those registered again, and
// the rest are dropped or hidden. Clearing hits_ up front would lose the pending flag that leads a
// release back to its control.
void MainScene::rebuild() {
  if (!model) {
    hits_.clear();
    button_rects.clear();
    return;
  }
  if (const RouteRow* r = find_route(screen);
      r && (r->clamp == PageClamp::ALWAYS || (live_game && r->clamp == PageClamp::LIVE_GAME))) {
    // Done before the controls are built, so that they are laid out for a page that exists: page 7
    // with a max_page() of 4 becomes 4.
    page = std::clamp<int64_t>(page, 0, popup.max_page());
  }
  for (HitTarget& h : hits_) h.used = false;
  button_rects.clear();
  // Has to come ahead of build_controls(), since hit() reads the popup's is_dialog, route and
  // offset_y to place each control.
  popup.sync();
  build_controls();
  // Registered after everything else, so it lies on top, and it is reached even when
  // build_controls() returned early.
  if (title_flow.tap_community_visible() && !modal_open() && screen != "achievements") {
    hit("taptap_community", title_flow.tap_community_rect(), [this] { title_flow.open_tap_community(); }, {.fixed = true});
  }
  // Leftovers are freed; pooled bag cells only hide.
  std::vector<HitTarget> kept;
  kept.reserve(hits_.size());
  for (HitTarget& h : hits_) {
    if (h.used) {
      kept.push_back(std::move(h));
    } else if (h.bag_pool) {
      // A hidden cell must give up its pending press as well, or control_input() would hand it the
      // next release.
      h.visible = false;
      h.pending = false;
      kept.push_back(std::move(h));
    }
  }
  hits_ = std::move(kept);
  sync_reading_panel();
}

void MainScene::build_controls() {
  // Each early return leaves the targets not yet registered unmarked, so rebuild() then sweeps
  // them away. That is how a transition or an open community page takes the scene's controls out
  // of reach.
  if (tap_service.community_open) return;
  if (title_flow.startup.entry_running() || (tavern_passage.active() && screen != "help") || renovation_age >= 0 ||
      battle_transition_active()) {
    return;
  }
  initialize_interface();
  // The dialog registers its own controls, and only those.
  if (modal_open()) {
    if (interface && interface->overlay) interface->overlay->bind_modal();
    return;
  }
  if (arena_lobby && arena_lobby->active()) {
    arena_lobby->bind();
    return;
  }
  FeatureView* view = interface ? interface->active_feature(screen) : nullptr;
  if (!view) return;
  // The guests' figures follow the visitors whenever the tavern rebuilds.
  if (live_game && is_tavern() && model) state<CampScreenState>().guest_motion.sync(*model);
  // A view that returns true here has claimed the whole screen: no navigation, machine, scene
  // controls or mailbox are added after it.
  if (view->bind_primary()) return;
  // Navigation is bound first and so lies lowest; where a later control overlaps it, the later one
  // takes the tap.
  if (auto* chrome = dynamic_cast<PanelChromeView*>(feature_view("PanelChrome"))) {
    if (screen != "title") chrome->bind_navigation();
  }
  // The machine stands behind the figures and the mailbox in front of them,
  // so a tap goes to what is drawn on top.
  if (arena_lobby && screen != "title") arena_lobby->bind_machine();
  // A view without a panel of its own returns false and gets the general scene controls instead.
  if (!view->bind_panel()) add_scene_controls();
  if (auto* mail = dynamic_cast<DispatchView*>(feature_view("Dispatch"))) mail->bind_mailbox();
}

// Walks from the newest registration to the oldest, so the topmost visible target under the point
// wins. The result points into hits_ and must not be kept across a registration.
HitTarget* MainScene::control_at(Vec2 point) {
  for (auto it = hits_.rbegin(); it != hits_.rend(); ++it) {
    if (it->visible && it->placed.contains(point)) return &*it;
  }
  return nullptr;
}

// ---------------------------------------------------------------- press rule

Value ScenePointer::press_context() const {
  // Snapshot taken by ui_button_press() and compared field by field in ui_action_allowed(). A
  // value added here has no effect until it is compared there too.
  return Value{{"screen", s_.screen},
               {"page", s_.page},
               {"modal_token", s_.modal_token},
               {"selected", s_.selection.selected_actor_uid},
               {"target", s_.state<PartyScreenState>().pending_target},
               {"slot", s_.state<PartyScreenState>().equipment_slot}};
}

// Asked at the moment an action would run. Suspension, a cancelled gesture, a second finger or a
// busy control refuse it for any id; the comparison with the press context follows only for the
// control that was pressed.
bool ScenePointer::ui_action_allowed(const std::string& id) const {
  if (s_.suspended || ui_pointer_cancelled || ui_touches.size() > 1) return false;
  if (const HitTarget* h = s_.find_hit(id); h && h->options.busy && h->options.busy()) return false;
  // A control other than the pressed one has no snapshot to compare with, so it passes here. This
  // also holds after a key press, which empties ui_pointer_control.
  if (id != ui_pointer_control) return true;
  const Value& then = ui_pointer_context;
  // Pressed on page 2 and released after the page turned to 3, the action is refused, although the
  // same id may still lie under the finger.
  if (get_text(then, "screen") != s_.screen || get_int(then, "page") != s_.page ||
      get_int(then, "selected") != s_.selection.selected_actor_uid || get_int(then, "target") != s_.state<PartyScreenState>().pending_target ||
      get_int(then, "slot") != s_.state<PartyScreenState>().equipment_slot) {
    return false;
  }
  // A dialog is the same only when no other was opened since, whatever
  // changed inside it; closing one empties it in place and keeps it the same.
  return get_int(then, "modal_token") == s_.modal_token;
}

// Leaving the control sets ui_pointer_cancelled, so it stops counting as held at once, even while
// the finger is still down.
bool ScenePointer::control_held(const std::string& id) const {
  return ui_pointer_down && !ui_pointer_cancelled && ui_pointer_control == id;
}

// Ends the gesture for every part that may be following it. The cancelled flag stays set until the
// next left press or key press clears it, so nothing can be activated in between.
void MainScene::cancel_ui_pointer() {
  state<CampScreenState>().lamp_pointer_slot = -1;
  state<CampScreenState>().lamp_drag_x = std::numeric_limits<double>::quiet_NaN();
  pointer.ui_pointer_cancelled = true;
  pointer.ui_pointer_down = false;
  pointer.set_reward_hint("");
  state<BooksScreenState>().book_drag = false;
  state<BooksScreenState>().book_dragged = false;
  state<BattleScreenState>().coin_pointer_active = false;
  state<TacticsState>().tactic_drag = false;
  // A gold hold ends with the gesture (and delivers what it upgraded); a
  // pending gold tap runs on.
  if (auto* bag = equipment_view(); bag && state<MixerScreenState>().mixer_gold_pressed) bag->stop_mixer_hold();
  state<MixerScreenState>().mixer_gold_pressed = false;
  destructive_hold.cancel();
  if (reading_panel) reading_panel->stop_scroll();
  scene_camera.cancel();
  pointer.actor_pressed_uid = 0;
  state<BattleScreenState>().encourage_pending = false;
  // With no target pending, the coming release finds no control to run, and with encourage_pending
  // cleared it does not count as a battle tap either.
  for (HitTarget& h : hits_) h.pending = false;
  redraw_requested_ = true;
}

// Runs a control's action if every gate lets it through. The gates come before the click cue, so a
// refused tap makes no click sound.
void ScenePointer::activate_control(const std::string& id) {
  if (!ui_action_allowed(id)) return;
  // Read now: the latest registration wins. Copied, as the action may
  // rebuild the very registry it lives in.
  const HitTarget* h = s_.find_hit(id);
  if (!h) return;
  const HitOptions& o = h->options;
  if (o.dialog_outside && !o.outside_tap_closes) return;
  if (o.hold_only) return;
  // A release that ends a camera drag must not also count as a tap on the control beneath it.
  if (s_.scene_camera.dragging || s_.scene_camera.suppress_release) return;
  if (o.click_cue != ui_cue::NONE) s_.play_ui_event(o.click_cue);
  // Looked up afresh after the cue, so the action that runs is the one registered now. The
  // reference o belongs to the earlier lookup and is not used past this point.
  h = s_.find_hit(id);
  if (!h || !h->action) return;
  std::function<void()> run = h->action;
  run();
}

// Starts a press by id, without a pointer position. It only marks and records the press; unlike
// the press branch of control_input(), it does not run the action of an on_press control.
void MainScene::press_control(const std::string& id) {
  HitTarget* h = find_hit_mut(id);
  if (!h) return;
  h->pending = !pointer.ui_pointer_cancelled;
  pointer.ui_button_press(id);
}

void ScenePointer::ui_button_press(const std::string& id) {
  if (ui_pointer_cancelled) return;
  const HitTarget* h = s_.find_hit(id);
  // Cancelling here makes the whole press void: should the control stop being busy before the
  // release, its action still does not run.
  if (h && h->options.busy && h->options.busy()) {
    ui_pointer_cancelled = true;
    return;
  }
  ui_pointer_control = id;
  // Taken before the on_pressed hook runs, so a page or screen change made by the hook itself also
  // makes the later release fail the context check.
  ui_pointer_context = press_context();
  // Zero restarts the feedback, also when the control was still on its way back from an earlier
  // press.
  ui_feedback[id] = Value{{"return_time", 0.0}};
  s_.redraw_requested_ = true;
  if (!h) return;
  // Copied: a press hook may register controls again.
  HitOptions o = h->options;
  if (o.press_cue != ui_cue::NONE) s_.play_ui_event(o.press_cue);
  if (!o.press_sound.empty()) s_.play_ui_sound(o.press_sound, o.press_sound_volume);
  if (o.on_pressed) o.on_pressed();
}

// ---------------------------------------------------------------- reward hints

std::string ScenePointer::reward_hint_at(Vec2 point) const {
  // Hints exist in these two dialogs only. Targets are walked in registration order, so the
  // earliest of two overlapping icons is chosen; an empty string means no hint.
  const std::string action = get_text(s_.modal, "action");
  if (action != "quest_start" && action != "offline_claim") return "";
  for (const HitTarget& h : s_.hit_targets()) {
    if (h.visible && h.options.reward_icon && h.placed.contains(point)) return h.id;
  }
  return "";
}

void ScenePointer::set_reward_hint(const std::string& id) {
  // Pointer motion calls this again and again, so an unchanged hint must not ask for a redraw.
  if (id == reward_hint_control) return;
  reward_hint_control = id;
  s_.redraw_requested_ = true;
}

// ---------------------------------------------------------------- press feedback

double MainScene::ui_button_offset(const std::string& id) const {
  const Value* entry = find(pointer.ui_feedback, id);
  if (!entry) return 0.0;
  const HitTarget* h = find_hit(id);
  // A control that is gone or hidden falls back to the default travel, so its feedback can still
  // run out.
  double travel = h ? h->options.press_travel : HitOptions{}.press_travel;
  if (pointer.control_held(id)) return travel;
  // The way back takes 0.1 and eases out by the square: at return_time 0.05, t is 0.5 and a
  // quarter of the travel is left; from 0.1 on the offset is 0.
  double t = 1.0 - std::min(1.0, get_real(*entry, "return_time") / 0.1);
  return travel * t * t;
}

// Time stands still for the held control and runs for the others; an entry is dropped on reaching
// 0.1. With steps of 0.04 a released control goes 0.04, 0.08 and is gone at the third step. A
// negative delta counts as zero.
void ScenePointer::advance_ui_feedback(double delta) {
  if (ui_feedback.empty()) return;
  Value next = Value::object();
  for (const auto& [id, entry] : ui_feedback.items()) {
    double time = get_real(entry, "return_time");
    if (!control_held(id)) time += std::max(0.0, delta);
    if (time < 0.1) next[id] = Value{{"return_time", time}};
  }
  ui_feedback = std::move(next);
  // Also requested when the last entry has just been dropped, so the control is drawn once more at
  // rest.
  s_.redraw_requested_ = true;
}

// ---------------------------------------------------------------- sounds

void MainScene::play_ui_event(int64_t id) {
  // Logged whether or not there is audio to play it; the sound itself needs both game_audio and a
  // model.
  audio.ui_sound_log.push_back(Value{{"kind", "event"}, {"event", id}});
  if (audio.game_audio && model) {
    audio.game_audio->apply(*model);
    audio.game_audio->event(id);
  }
}

void MainScene::play_ui_sound(const std::string& name, double volume, double pitch) {
  Value entry{{"kind", "play"}, {"name", name}, {"volume", volume}};
  // The log names the pitch only when it differs from the normal 1.0.
  if (pitch != 1.0) entry["pitch"] = pitch;
  audio.ui_sound_log.push_back(std::move(entry));
  if (audio.game_audio && model) {
    audio.game_audio->apply(*model);
    audio.game_audio->play(name, volume, pitch);
  }
}

// ---------------------------------------------------------------- dispatch

namespace {

// A press of any kind: what lets a held start-up error go.
bool player_acts(const InputEvent& event) {
  if (const auto* b = std::get_if<MouseButtonEvent>(&event)) return b->pressed;
  if (const auto* t = std::get_if<TouchEvent>(&event)) return t->pressed;
  if (const auto* k = std::get_if<KeyEvent>(&event)) return k->pressed;
  return false;
}

}  // namespace

void MainScene::handle_input(const InputEvent& event) {
  // Handled before the suspended check below, so lifecycle events still get through while the
  // scene is suspended.
  if (const auto* life = std::get_if<LifecycleEvent>(&event)) {
    handle_lifecycle(life->kind);
    return;
  }
  if (!model || suspended) return;
  if (player_acts(event)) title_flow.startup_error.clear();
  // Key events leave this at its default; the other kinds are converted to canvas coordinates, the
  // space in which hit targets are placed.
  Vec2 point{};
  if (const auto* b = std::get_if<MouseButtonEvent>(&event)) point = display_layout.to_canvas(b->position);
  if (const auto* m = std::get_if<MouseMotionEvent>(&event)) point = display_layout.to_canvas(m->position);
  if (const auto* t = std::get_if<TouchEvent>(&event)) point = display_layout.to_canvas(t->position);
  if (const auto* d = std::get_if<TouchDragEvent>(&event)) point = display_layout.to_canvas(d->position);
  // Three stages in fixed order, where true means the event is used up. The pointer state is
  // updated in the first, so the control stage already sees whether the press was cancelled.
  if (scene_input(event, point)) return;
  if (control_input(event, point)) return;
  unhandled_input(event, point);
}

bool MainScene::scene_input(const InputEvent& event, Vec2 point) {
  // The duel screen takes the pointer; the back key still reaches the lobby.
  if (arena_lobby && arena_lobby->stage == ArenaLobbyView::Stage::DUEL) return !std::holds_alternative<KeyEvent>(event);
  if (BattleView::battle_escape_focus(*this)) return true;
  if (TavernView* tavern = is_tavern() ? tavern_view() : nullptr; tavern && tavern->handle_lamp_pointer(event, point)) {
    return true;
  }
  // Touch events end here. The steps below work from mouse events, which carry a from_touch flag.
  if (pointer.handle_ui_pointer(event, point)) return true;
  if (screen == "inventory" || screen == "warehouse") {
    if (auto* bag = equipment_view(); bag && bag->bag_pointer(event, point)) {
      return true;
    }
  }
  if (auto* system = screen == "messages" || screen == "battle_log" ? dynamic_cast<SystemView*>(feature_view("System"))
                                                                     : nullptr;
      system && !modal_open() && system->book_scroll_input(event, point)) {
    return true;
  }
  if (reading_panel_input(event, point)) return true;
  if (get_text(modal, "action") == "tactics") {
    auto* members = dynamic_cast<MembersView*>(feature_view("Members"));
    if (members && members->tactics_input(event, point)) return true;
  }
  // Swallows what is left during a transition, keys included. It stands after the pointer
  // handling, so a release in that time is still recorded and no control stays held.
  if ((tavern_passage.active() && screen != "help") || battle_transition_active() || renovation_age >= 0) return true;
  if (handle_scene_pan(event)) return true;
  auto* battle = dynamic_cast<BattleView*>(feature_view("Battle"));
  return battle && battle->coin_input(event, point);
}

// Keeps the gesture's state and mostly returns false, so that control_input() can act on the same
// event with the flags up to date. True is returned for touch events and for a press that is
// refused.
bool ScenePointer::handle_ui_pointer(const InputEvent& event, Vec2 point) {
  if (const auto* touch = std::get_if<TouchEvent>(&event)) {
    const std::string key = std::to_string(touch->index);
    if (touch->pressed) {
      ui_touches[key] = true;
    } else {
      ui_touches.erase(key);
    }
    // A second finger cancels the whole gesture; lifting it again does not bring the first press
    // back.
    if (touch->cancelled || ui_touches.size() > 1) s_.cancel_ui_pointer();
    return true;
  }
  if (std::holds_alternative<TouchDragEvent>(event)) return true;
  if (const auto* key = std::get_if<KeyEvent>(&event)) {
    if (key->pressed) {
      // A key press ends a pointer gesture in progress. The cancelled flag is then lowered again,
      // as ui_action_allowed() would otherwise refuse controls activated by key.
      if (ui_pointer_down || s_.state<CampScreenState>().lamp_pointer_slot >= 0) s_.cancel_ui_pointer();
      ui_pointer_control.clear();
      ui_pointer_cancelled = false;
      actor_pressed_uid = 0;
      set_reward_hint("");
    }
    return false;
  }
  if (const auto* button = std::get_if<MouseButtonEvent>(&event)) {
    if (button->button != MouseButton::Left) return false;
    if (button->pressed) {
      // Refuses a press while two fingers are down, or a real mouse press while a finger is.
      // Returning true keeps it from control_input().
      if (ui_touches.size() > 1 || (!ui_touches.empty() && !button->from_touch)) {
        s_.cancel_ui_pointer();
        return true;
      }
      ui_pointer_down = true;
      // A new press starts clean of an earlier cancel. ui_button_press() fills in the control
      // later in the same event, if one is hit.
      ui_pointer_cancelled = false;
      ui_pointer_control.clear();
      actor_pressed_uid = 0;
      set_reward_hint(reward_hint_at(point));
    } else {
      ui_pointer_down = false;
      set_reward_hint("");
      if (!ui_pointer_control.empty()) {
        const HitTarget* h = s_.find_hit(ui_pointer_control);
        // Set before control_input() sees the release, so activate_control() refuses a press that
        // ended outside its control.
        if (!h || !h->placed.contains(point)) ui_pointer_cancelled = true;
      }
    }
    // Clears the pending targets too, so the control stage finds nothing to release for a
    // cancelled event.
    if (button->cancelled) s_.cancel_ui_pointer();
    return false;
  }
  if (const auto* motion = std::get_if<MouseMotionEvent>(&event)) {
    bool hover = !ui_pointer_down && motion->buttons == 0 && !motion->from_touch && ui_touches.empty();
    const HitTarget* pressed = ui_pointer_control.empty() ? nullptr : s_.find_hit(ui_pointer_control);
    // A press begun on a reward icon or a hint_drag control may slide across the icons to show
    // their hints without being lost, as long as no other dialog has opened.
    bool reward_drag = ui_pointer_down && !ui_pointer_cancelled && motion->held(MouseButton::Left) && pressed &&
                       (pressed->options.reward_icon || pressed->options.hint_drag) &&
                       get_int(ui_pointer_context, "modal_token") == s_.modal_token;
    if (hover || reward_drag) {
      set_reward_hint(reward_hint_at(point));
    } else if (ui_pointer_down && !ui_pointer_control.empty() && !ui_pointer_cancelled) {
      s_.destructive_hold.motion(point);
      const HitTarget* h = s_.find_hit(ui_pointer_control);
      if (!h || !h->placed.contains(point)) {
        // Leaving the control ends the press for good.
        ui_pointer_cancelled = true;
        s_.destructive_hold.cancel();
        if (h && h->options.on_press_lost) {
          // Copied first, since the hook may register controls again and so move or replace the
          // target that owns it.
          std::function<void()> lost = h->options.on_press_lost;
          lost();
        }
        s_.redraw_requested_ = true;
      }
    }
    return false;
  }
  return false;
}

bool MainScene::control_input(const InputEvent& event, Vec2 point) {
  const auto* button = std::get_if<MouseButtonEvent>(&event);
  if (!button || button->button != MouseButton::Left) return false;
  if (button->pressed) {
    HitTarget* h = control_at(point);
    if (!h) return false;
    // Id and flag are copied because the press hook may rebuild the registry, after which h must
    // not be used.
    const std::string id = h->id;
    const bool on_press = h->options.on_press;
    h->pending = !pointer.ui_pointer_cancelled;
    pointer.ui_button_press(id);
    if (id.starts_with("actor_")) selection.actor_pointer_press(id, point);
    if (on_press) {
      // Cleared before the action runs, so the release cannot run it a second time. The target is
      // looked up again because the hook may have moved it.
      if (HitTarget* again = find_hit_mut(id)) again->pending = false;
      pointer.activate_control(id);
    }
    return true;
  }
  // The control that took the press takes its release.
  auto it = std::find_if(hits_.begin(), hits_.end(), [](const HitTarget& h) { return h.pending; });
  if (it == hits_.end()) return false;
  it->pending = false;
  const std::string id = it->id;
  const bool inside = it->visible && it->placed.contains(point) && !button->cancelled;
  // The hold learns of the release before any action runs, and is told whether it ended outside or
  // was cancelled.
  if (id == destructive_hold.control()) destructive_hold.release(!inside || pointer.ui_pointer_cancelled);
  if (inside) pointer.activate_control(id);
  return true;
}

void MainScene::unhandled_input(const InputEvent& event, Vec2 point) {
  if (const auto* key = std::get_if<KeyEvent>(&event)) {
    // Repeats from a key held down are dropped, so one press gives one action.
    if (key->pressed && !key->repeat) handle_key(*key);
    return;
  }
  const auto* button = std::get_if<MouseButtonEvent>(&event);
  const auto* motion = std::get_if<MouseMotionEvent>(&event);
  if (!button && !motion) return;
  BattleScreenState& battle = state<BattleScreenState>();
  // Leaving a running live battle, or opening a dialog, between press and release drops the tap.
  if (!live_game || screen != "battle" || battle_transition_active() || modal_open() || !model->run_active()) {
    battle.encourage_pending = false;
    return;
  }
  if (button && button->button == MouseButton::Left) {
    if (button->pressed) {
      battle.encourage_pending = true;
      battle.encourage_point = point;
      battle.encourage_dragged = false;
      return;
    }
    // Both the path and the end point count: a finger that strayed past ENCOURAGE_SLOP and came
    // back has encourage_dragged set and is no tap.
    bool tap = battle.encourage_pending && !battle.encourage_dragged &&
               distance(point, battle.encourage_point) <= BattleScreenState::ENCOURAGE_SLOP;
    battle.encourage_pending = false;
    if (!tap) return;
    // While a foe is being inspected, the tap only closes that and gives no encouragement.
    if (battle.inspected_foe_uid != 0) {
      battle.inspected_foe_uid = 0;
      redraw_requested_ = true;
      return;
    }
    // Read before the call below, which may change it; dialogue.encouraged() gets both this
    // earlier value and the model as it is afterwards.
    double before = get_real(get(model->dungeon, "mood"), "encouragement");
    // encourage_at replaces the default rule when it is set; only a tap that returns true is
    // counted and answered with dialogue.
    const bool cheered = battle.encourage_at ? battle.encourage_at(point) : BattleMood::encourage(*model, point.x, point.y);
    if (cheered) {
      ++battle.encourage_count;
      dialogue.encouraged(*model, before);
    }
    return;
  }
  if (motion && battle.encourage_pending && distance(point, battle.encourage_point) > BattleScreenState::ENCOURAGE_SLOP) {
    battle.encourage_dragged = true;
  }
}

}  // namespace tovel
