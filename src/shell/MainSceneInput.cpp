// Pointer and key input of the main scene: the registry of invisible hit
// targets, the press rule (an action runs on release only when the press
// context is unchanged), press feedback, coin strokes on the battle result
// and the encouragement tap in battle.
#include <algorithm>
#include <cmath>
#include <string_view>

#include "shell/MainScene.hpp"
#include "shell/PanelChromeView.hpp"
#include "shell/Routes.hpp"

namespace tovel {

namespace {

bool starts(const std::string& s, std::string_view prefix) { return s.rfind(prefix, 0) == 0; }

bool one_of(const std::string& s, std::initializer_list<std::string_view> list) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

// "guest_3" but not "guest_trait_3" nor "guest_info".
bool guest_selection(const std::string& id) {
  if (!starts(id, "guest_") || starts(id, "guest_trait_")) return false;
  size_t cut = id.rfind('_');
  std::string tail = id.substr(cut + 1);
  return !tail.empty() && std::all_of(tail.begin(), tail.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool integer_suffix(const std::string& id, std::string_view prefix) {
  if (!starts(id, prefix) || id.size() == prefix.size()) return false;
  return std::all_of(id.begin() + static_cast<std::ptrdiff_t>(prefix.size()), id.end(),
                     [](char c) { return c >= '0' && c <= '9'; });
}

bool mixer_control(const std::string& id) { return starts(id, "blend_") || id == "craft_output" || id == "item_mix"; }

double distance(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Whether a segment touches a coin's 33 x 39 box centred on its point: an
// end inside, or the segment crossing one of its edges.
bool stroke_hits(Vec2 centre, Vec2 from, Vec2 to) {
  const double left = centre.x - 16.5, right = centre.x + 16.5, top = centre.y - 19.5, bottom = centre.y + 19.5;
  auto inside = [&](Vec2 p) { return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom; };
  if (inside(from) || inside(to)) return true;
  auto cross = [](Vec2 a, Vec2 b, Vec2 c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); };
  auto segments_meet = [&](Vec2 p1, Vec2 p2, Vec2 q1, Vec2 q2) {
    double d1 = cross(q1, q2, p1), d2 = cross(q1, q2, p2), d3 = cross(p1, p2, q1), d4 = cross(p1, p2, q2);
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
  };
  const Vec2 corners[4] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
  for (int i = 0; i < 4; ++i) {
    if (segments_meet(from, to, corners[i], corners[(i + 1) % 4])) return true;
  }
  return false;
}

}  // namespace

// ---------------------------------------------------------------- registry

HitTarget* MainScene::find_hit_mut(const std::string& id) {
  for (HitTarget& h : hits_) {
    if (h.id == id) return &h;
  }
  return nullptr;
}

const HitTarget* MainScene::find_hit(const std::string& id) const {
  for (const HitTarget& h : hits_) {
    if (h.id == id && h.visible) return &h;
  }
  return nullptr;
}

bool MainScene::activates_on_press(const std::string& id) const {
  if (id == "start" && live_game && startup.enabled && !startup.credits_showing()) return true;
  if (live_game && guest_selection(id)) return true;
  return source_book_view() && (starts(id, "codex_category_") || starts(id, "help_"));
}

bool MainScene::control_fixed(const std::string& id) const {
  return id == "modal_blocker" || id == "taptap_community" || id == "enter_tavern" || starts(id, "nav_");
}

void MainScene::hit(const std::string& id, Rect rect, std::function<void()> action) {
  HitTarget control;
  auto it = std::find_if(hits_.begin(), hits_.end(), [&](const HitTarget& h) { return h.id == id; });
  if (it != hits_.end()) {
    control = std::move(*it);
    hits_.erase(it);
  } else {
    control.id = id;
  }
  control.on_press = activates_on_press(id);
  control.popup_motion = !control_fixed(id) && (popup_is_dialog || !popup_route.empty());
  control.rect = rect;
  control.placed = rect;
  if (control.popup_motion) control.placed.y += popup_offset_y;
  control.used = true;
  control.visible = true;
  control.action = std::move(action);
  // The latest registration lies on top.
  hits_.push_back(std::move(control));
  button_rects[id] = rect;
}

void MainScene::rebuild() {
  if (!model) {
    hits_.clear();
    button_rects.clear();
    return;
  }
  if (const RouteRow* r = find_route(screen);
      r && (r->clamp == PageClamp::ALWAYS || (live_game && r->clamp == PageClamp::LIVE_GAME))) {
    page = std::clamp<int64_t>(page, 0, max_page());
  }
  for (HitTarget& h : hits_) h.used = false;
  button_rects.clear();
  sync_popup_motion();
  build_controls();
  if (tap_community_visible() && !modal_open() && screen != "achievements") {
    hit("taptap_community", tap_community_rect(), [this] { open_tap_community(); });
  }
  // Leftovers are freed; pooled bag cells only hide.
  std::vector<HitTarget> kept;
  kept.reserve(hits_.size());
  for (HitTarget& h : hits_) {
    if (h.used) {
      kept.push_back(std::move(h));
    } else if (h.bag_pool) {
      h.visible = false;
      h.pending = false;
      kept.push_back(std::move(h));
    }
  }
  hits_ = std::move(kept);
}

void MainScene::build_controls() {
  if (tap_service.community_open) return;
  if (startup.entry_running() || (tavern_passage.active() && screen != "help") || renovation_age >= 0 ||
      battle_transition_active()) {
    return;
  }
  // The dialog registers its own controls.
  if (modal_open()) return;
  if (arena_lobby && arena_lobby->active()) {
    arena_lobby->bind();
    return;
  }
  initialize_interface();
  FeatureView* view = interface ? interface->active_feature(screen) : nullptr;
  if (!view) return;
  if (view->bind_primary()) return;
  if (auto* chrome = dynamic_cast<PanelChromeView*>(feature_view("PanelChrome"))) {
    if (screen != "title") chrome->bind_navigation();
  }
  if (!view->bind_panel()) add_scene_controls();
  if (arena_lobby && screen != "title") arena_lobby->bind_machine();
}

HitTarget* MainScene::control_at(Vec2 point) {
  for (auto it = hits_.rbegin(); it != hits_.rend(); ++it) {
    if (it->visible && it->placed.contains(point)) return &*it;
  }
  return nullptr;
}

// ---------------------------------------------------------------- press rule

Value MainScene::press_context() const {
  return Value{{"screen", screen},         {"page", page},           {"modal_token", modal_token},
               {"selected", selected_actor_uid}, {"target", pending_target}, {"slot", equipment_slot}};
}

bool MainScene::ui_action_allowed(const std::string& id) const {
  if (suspended || ui_pointer_cancelled || ui_touches.size() > 1) return false;
  if (mixer_control(id) && mixer_material_elapsed >= 0) return false;
  if (id != ui_pointer_control) return true;
  const Value& then = ui_pointer_context;
  if (get_text(then, "screen") != screen || get_int(then, "page") != page ||
      get_int(then, "selected") != selected_actor_uid || get_int(then, "target") != pending_target ||
      get_int(then, "slot") != equipment_slot) {
    return false;
  }
  // A dialog is the same only when no other was opened since, whatever
  // changed inside it; closing one empties it in place and keeps it the same.
  return get_int(then, "modal_token") == modal_token;
}

bool MainScene::control_held(const std::string& id) const {
  return ui_pointer_down && !ui_pointer_cancelled && ui_pointer_control == id;
}

void MainScene::cancel_ui_pointer() {
  lamp_pointer_slot = -1;
  lamp_drag_x = std::numeric_limits<double>::quiet_NaN();
  ui_pointer_cancelled = true;
  ui_pointer_down = false;
  set_reward_hint("");
  book_drag = false;
  book_dragged = false;
  coin_pointer_active = false;
  tactic_drag = false;
  mixer_gold_pressed = false;
  destructive_hold_elapsed = 0;
  destructive_hold_modal = Value::object();
  destructive_hold_action.clear();
  scene_camera.cancel();
  actor_pressed_uid = 0;
  encourage_pending = false;
  for (HitTarget& h : hits_) h.pending = false;
  redraw_requested_ = true;
}

bool MainScene::source_book_view() const {
  return live_game && (screen == "codex" || screen == "help" || screen == "statistics");
}

int64_t MainScene::source_book_cue(const std::string& id) const {
  const std::string action = get_text(modal, "action");
  if (action == "information" && (id == "modal_text_previous" || id == "modal_text_next")) return 2003;
  if (live_game && screen == "messages" && id == "book_refresh") return 2003;
  bool log_book = live_game && (screen == "battle_log" || history_reading_view()) && screen != "local_records" &&
                  screen != "messages";
  if (log_book && id == "book_return") return 2004;
  if (log_book && (id == "book_previous" || id == "book_next" || id == "book_refresh" ||
                   starts(id, "member_record_category_"))) {
    return 2003;
  }
  if (id == "portrait_records" && member_return_screen != "battle") return 2002;
  if (screen == "local_records" && id == "book_return") return 2004;
  if (screen == "title" && startup.credits_showing() && id == "start") return 2008;
  if (screen == "settings" && std::find(SYSTEM_ENTRIES.begin(), SYSTEM_ENTRIES.end(), id) != SYSTEM_ENTRIES.end()) {
    return 2003;
  }
  if (screen == "letters" && id == "letters_claim") return 2004;
  if (screen == "letters" && (id == "mail_previous" || id == "mail_next")) return 2003;
  if (source_book_view() && id == "book_return") return 2004;
  if (source_book_view() && (id == "book_previous" || id == "book_next" || starts(id, "codex_category_") ||
                             starts(id, "help_"))) {
    return 2003;
  }
  return 0;
}

bool MainScene::default_click_exempt(const std::string& id) const {
  const std::string action = get_text(modal, "action");
  if (one_of(id, {"information_surface", "book_scroll", "messages"})) return true;
  if (id == "book_return" && screen == "messages") return true;
  if (const HitTarget* h = find_hit(id); h && !h->selection_dot_key.empty()) return true;
  if (source_book_cue(id) != 0) return true;
  if (id == "modal_blocker" &&
      one_of(action, {"tactics", "dispatch_send", "teacher_departure", "offline_claim", "information"})) {
    return true;
  }
  if (screen == "inventory" && !quick_sale && integer_suffix(id, "item_")) return true;
  for (std::string_view prefix : {"modal_quest_reward_", "modal_offline_reward_", "rune_", "guest_", "equipped_",
                                  "lamp_", "modal_light_", "blend_"}) {
    if (starts(id, prefix)) return true;
  }
  if (screen == "party" && starts(id, "member_")) return true;
  if (live_game && starts(id, "row_") && one_of(screen, {"contracts", "drinks", "music", "shop", "quests"})) return true;
  if (live_game && id == "return" && screen == "training") return true;
  if (one_of(id, {"start", "enter_tavern", "tavern_info", "leave_tavern", "certificate", "training", "quests",
                  "dungeon", "modal_locked", "expand", "equipment_back", "portrait_tactics", "portrait_dispatch",
                  "staff_dismiss", "quick_sale", "blend_action", "craft_output", "item_mix", "shop_refresh",
                  "target_cancel", "quest_board_close", "formation_hint", "mailbox", "modal_apply",
                  "item_primary"})) {
    return true;
  }
  if (id == "modal_cancel" && get_bool(modal, "cancel_on_press")) return true;
  if (id == "modal_confirm" &&
      (get_bool(modal, "trade") ||
       one_of(action, {"recruit", "staff_dismiss", "expand", "shop_refresh", "shop", "exam_apply", "exam_start",
                       "training_start", "training_stop", "quest_start", "quest_overflow", "rune_delete",
                       "dispatch_send", "equipment_manage", "music", "teacher_departure", "offline_claim"}))) {
    return true;
  }
  return false;
}

void MainScene::activate_control(const std::string& id) {
  if (!ui_action_allowed(id)) return;
  const std::string action = get_text(modal, "action");
  if (id == "modal_blocker" && action != "information" && action != "equipment_manage") return;
  if (starts(id, "trait_")) return;
  if (scene_camera.dragging || scene_camera.suppress_release) return;
  if (!default_click_exempt(id)) {
    if (id == "modal_cancel" || id == "modal_close") {
      play_ui_event(2004);
    } else if (id.find("page") != std::string::npos || id == "book_next" || id == "book_previous") {
      play_ui_event(2003);
    } else if (starts(id, "actor_")) {
      play_ui_event(2008);
    } else {
      play_ui_event(2001);
    }
  }
  // Read now: the latest registration wins. Copied, as the action may
  // rebuild the very registry it lives in.
  const HitTarget* h = find_hit(id);
  if (!h || !h->action) return;
  std::function<void()> run = h->action;
  run();
}

void MainScene::ui_button_press(const std::string& id) {
  if (ui_pointer_cancelled) return;
  if (mixer_control(id) && mixer_material_elapsed >= 0) {
    ui_pointer_cancelled = true;
    return;
  }
  ui_pointer_control = id;
  ui_pointer_context = press_context();
  ui_feedback[id] = Value{{"return_time", 0.0}};
  redraw_requested_ = true;
  const std::string action = get_text(modal, "action");
  if (int64_t cue = source_book_cue(id); cue != 0) play_ui_event(cue);
  if (one_of(id, {"training", "tavern_info", "leave_tavern", "expand"}) ||
      (id == "return" && screen == "training" && live_game)) {
    play_ui_event(2003);
  }
  if (one_of(id, {"shop_refresh", "target_cancel", "quest_board_close"}) ||
      (id == "modal_cancel" && get_bool(modal, "cancel_on_press")) ||
      (id == "modal_confirm" && action == "offline_claim") || (id == "modal_blocker" && action == "information")) {
    play_ui_event(2004);
  }
  if (id == "blend_action" && live_game) {
    mixer_hold_elapsed = 0;
    if (!mixer_open || (model && model->blend.empty() && model->craft_output.empty())) play_ui_event(2007);
  }
  if (is_reward_control(id) || id == "formation_hint" || starts(id, "guest_trait_") || starts(id, "trait_")) {
    play_ui_event(2000);
  }
  if (starts(id, "equipped_")) play_ui_sound("tianfu_1", 0.8);
}

// ---------------------------------------------------------------- reward hints

bool MainScene::is_reward_control(const std::string& id) const {
  return starts(id, "modal_quest_reward_") || starts(id, "modal_offline_reward_");
}

std::string MainScene::reward_hint_at(Vec2 point) const {
  const std::string action = get_text(modal, "action");
  if (action != "quest_start" && action != "offline_claim") return "";
  for (const HitTarget& h : hits_) {
    if (h.visible && is_reward_control(h.id) && h.placed.contains(point)) return h.id;
  }
  return "";
}

void MainScene::set_reward_hint(const std::string& id) {
  if (id == reward_hint_control) return;
  reward_hint_control = id;
  redraw_requested_ = true;
}

// ---------------------------------------------------------------- press feedback

double MainScene::ui_button_offset(const std::string& id) const {
  const Value* entry = find(ui_feedback, id);
  if (!entry) return 0.0;
  double travel = 10.0;
  if (id == "portrait_tactics" || id == "portrait_dispatch") {
    travel = 3.0;
  } else if (id == "portrait_records") {
    travel = 4.0;
  } else if (id == "mailbox") {
    travel = 5.0;
  } else if (starts(id, "arena_slot_")) {
    travel = -4.0;
  }
  if (control_held(id)) return travel;
  double t = 1.0 - std::min(1.0, get_real(*entry, "return_time") / 0.1);
  return travel * t * t;
}

void MainScene::advance_ui_feedback(double delta) {
  if (ui_feedback.empty()) return;
  Value next = Value::object();
  for (const auto& [id, entry] : ui_feedback.items()) {
    double time = get_real(entry, "return_time");
    if (!control_held(id)) time += std::max(0.0, delta);
    if (time < 0.1) next[id] = Value{{"return_time", time}};
  }
  ui_feedback = std::move(next);
  redraw_requested_ = true;
}

// ---------------------------------------------------------------- sounds

void MainScene::play_ui_event(int64_t id) {
  ui_sound_log.push_back(Value{{"kind", "event"}, {"event", id}});
  if (game_audio && model) {
    game_audio->apply(*model);
    game_audio->event(id);
  }
}

void MainScene::play_ui_sound(const std::string& name, double volume) {
  ui_sound_log.push_back(Value{{"kind", "play"}, {"name", name}, {"volume", volume}});
  if (game_audio && model) {
    game_audio->apply(*model);
    game_audio->play(name, volume);
  }
}

// ---------------------------------------------------------------- dispatch

void MainScene::handle_input(const InputEvent& event) {
  if (const auto* life = std::get_if<LifecycleEvent>(&event)) {
    handle_lifecycle(life->kind);
    return;
  }
  if (!model || suspended) return;
  Vec2 point{};
  if (const auto* b = std::get_if<MouseButtonEvent>(&event)) point = display_layout.to_canvas(b->position);
  if (const auto* m = std::get_if<MouseMotionEvent>(&event)) point = display_layout.to_canvas(m->position);
  if (const auto* t = std::get_if<TouchEvent>(&event)) point = display_layout.to_canvas(t->position);
  if (const auto* d = std::get_if<TouchDragEvent>(&event)) point = display_layout.to_canvas(d->position);
  if (scene_input(event, point)) return;
  if (control_input(event, point)) return;
  unhandled_input(event, point);
}

bool MainScene::scene_input(const InputEvent& event, Vec2 point) {
  if (arena_lobby && arena_lobby->stage == ArenaLobbyView::Stage::DUEL) return true;
  if (battle_escape_focus()) return true;
  if (handle_ui_pointer(event, point)) return true;
  if ((tavern_passage.active() && screen != "help") || battle_transition_active() || renovation_age >= 0) return true;
  if (handle_scene_pan(event)) return true;
  return coin_input(event, point);
}

bool MainScene::handle_ui_pointer(const InputEvent& event, Vec2 point) {
  if (const auto* touch = std::get_if<TouchEvent>(&event)) {
    const std::string key = std::to_string(touch->index);
    if (touch->pressed) {
      ui_touches[key] = true;
    } else {
      ui_touches.erase(key);
    }
    if (touch->cancelled || ui_touches.size() > 1) cancel_ui_pointer();
    return true;
  }
  if (std::holds_alternative<TouchDragEvent>(event)) return true;
  if (const auto* key = std::get_if<KeyEvent>(&event)) {
    if (key->pressed) {
      if (ui_pointer_down || lamp_pointer_slot >= 0) cancel_ui_pointer();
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
      if (ui_touches.size() > 1 || (!ui_touches.empty() && !button->from_touch)) {
        cancel_ui_pointer();
        return true;
      }
      ui_pointer_down = true;
      ui_pointer_cancelled = false;
      ui_pointer_control.clear();
      actor_pressed_uid = 0;
      set_reward_hint(reward_hint_at(point));
    } else {
      ui_pointer_down = false;
      set_reward_hint("");
      if (!ui_pointer_control.empty()) {
        const HitTarget* h = find_hit(ui_pointer_control);
        if (!h || !h->placed.contains(point)) ui_pointer_cancelled = true;
      }
    }
    if (button->cancelled) cancel_ui_pointer();
    return false;
  }
  if (const auto* motion = std::get_if<MouseMotionEvent>(&event)) {
    bool hover = !ui_pointer_down && motion->buttons == 0 && !motion->from_touch && ui_touches.empty();
    const std::string action = get_text(modal, "action");
    bool reward_drag = ui_pointer_down && !ui_pointer_cancelled && motion->held(MouseButton::Left) &&
                       (is_reward_control(ui_pointer_control) ||
                        (ui_pointer_control == "modal_blocker" &&
                         (action == "quest_start" || action == "offline_claim"))) &&
                       get_int(ui_pointer_context, "modal_token") == modal_token;
    if (hover || reward_drag) {
      set_reward_hint(reward_hint_at(point));
    } else if (ui_pointer_down && !ui_pointer_control.empty() && !ui_pointer_cancelled) {
      const HitTarget* h = find_hit(ui_pointer_control);
      if (!h || !h->placed.contains(point)) {
        // Leaving the control ends the press for good.
        ui_pointer_cancelled = true;
        destructive_hold_elapsed = 0;
        destructive_hold_modal = Value::object();
        destructive_hold_action.clear();
        if (ui_pointer_control == "blend_action") mixer_gold_pressed = false;
        redraw_requested_ = true;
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
    const std::string id = h->id;
    const bool on_press = h->on_press;
    h->pending = !ui_pointer_cancelled;
    ui_button_press(id);
    if (on_press) {
      if (HitTarget* again = find_hit_mut(id)) again->pending = false;
      activate_control(id);
    }
    return true;
  }
  // The control that took the press takes its release.
  auto it = std::find_if(hits_.begin(), hits_.end(), [](const HitTarget& h) { return h.pending; });
  if (it == hits_.end()) return false;
  it->pending = false;
  const std::string id = it->id;
  if (it->visible && it->placed.contains(point) && !button->cancelled) activate_control(id);
  return true;
}

void MainScene::unhandled_input(const InputEvent& event, Vec2 point) {
  if (const auto* key = std::get_if<KeyEvent>(&event)) {
    if (key->pressed && !key->repeat) handle_key(*key);
    return;
  }
  const auto* button = std::get_if<MouseButtonEvent>(&event);
  const auto* motion = std::get_if<MouseMotionEvent>(&event);
  if (!button && !motion) return;
  if (!live_game || screen != "battle" || battle_transition_active() || modal_open() || !model->run_active()) {
    encourage_pending = false;
    return;
  }
  if (button && button->button == MouseButton::Left) {
    if (button->pressed) {
      encourage_pending = true;
      encourage_point = point;
      encourage_dragged = false;
      return;
    }
    bool tap = encourage_pending && !encourage_dragged && distance(point, encourage_point) <= ENCOURAGE_SLOP;
    encourage_pending = false;
    if (!tap) return;
    if (inspected_foe_uid != 0) {
      inspected_foe_uid = 0;
      redraw_requested_ = true;
      return;
    }
    double before = get_real(get(model->dungeon, "mood"), "encouragement");
    if (encourage_at && encourage_at(point)) {
      ++encourage_count;
      dialogue.encouraged(*model, before);
    }
    return;
  }
  if (motion && encourage_pending && distance(point, encourage_point) > ENCOURAGE_SLOP) encourage_dragged = true;
}

// ---------------------------------------------------------------- coins

bool MainScene::collect_coin_stroke(Vec2 from, Vec2 to) {
  if (!model) return false;
  bool picked = false;
  for (const Value& coin : get_array(model->dungeon, "coin_rewards")) {
    if (get_bool(coin, "claimed")) continue;
    const std::string token = std::to_string(get_int(coin, "token"));
    if (has(coin_sweep, token)) continue;
    // A coin still in the air cannot be picked.
    bool landing = false;
    for (const Value& l : battle_coin_landings) {
      if (get_int(l, "token") == get_int(coin, "token") && !get_bool(l, "landed", true)) landing = true;
    }
    if (landing) continue;
    if (!stroke_hits({get_real(coin, "x"), get_real(coin, "y")}, from, to)) continue;
    double amount = get_real(coin, "amount");
    coin_sweep[token] = amount;
    battle_coin_total += amount;
    picked = true;
  }
  if (picked) {
    battle_coin_display = battle_coin_total;
    battle_coin_notice = 5.0;
    Value cue{{"kind", "sound_node"}, {"source", "A067-B00023"}, {"x", 375.0}};
    ui_sound_log.push_back(cue);
    if (game_audio) game_audio->receive(*model, cue);
  }
  return picked;
}

bool MainScene::coin_input(const InputEvent& event, Vec2 point) {
  if (!live_game || screen != "dungeon_result" || modal_open()) return false;
  if (get_text(model->dungeon, "reason") == "retreat") return false;
  const auto* button = std::get_if<MouseButtonEvent>(&event);
  const auto* motion = std::get_if<MouseMotionEvent>(&event);
  Vec2 previous = point;
  if (motion) {
    Vec2 before = display_layout.to_canvas({motion->position.x - motion->relative.x,
                                            motion->position.y - motion->relative.y});
    previous = before;
  }
  if (motion && !motion->held(MouseButton::Left)) {
    bool hovering = !motion->from_touch && ui_touches.empty() && !ui_pointer_down;
    return hovering && collect_coin_stroke(previous, point);
  }
  if (button && button->button == MouseButton::Left && !button->pressed) {
    if (!coin_pointer_active) return false;
    coin_pointer_active = false;
    if (!ui_pointer_cancelled) collect_coin_stroke(coin_pointer, point);
    return true;
  }
  bool press = button && button->button == MouseButton::Left && button->pressed;
  bool drag = motion && motion->held(MouseButton::Left);
  if (!press && !drag) return false;
  if (press && point.y > COIN_GROUND_Y + 19.5) return false;
  if (press && ui_pointer_down && !ui_pointer_cancelled) {
    coin_pointer_active = true;
    coin_sweep_start_count = static_cast<int64_t>(coin_sweep.size());
  } else if (drag && !coin_pointer_active && ui_pointer_down && !ui_pointer_cancelled && ui_pointer_control.empty()) {
    coin_pointer_active = true;
    coin_sweep_start_count = static_cast<int64_t>(coin_sweep.size());
  }
  coin_pointer = point;
  if (!coin_pointer_active || ui_pointer_cancelled) return false;
  return collect_coin_stroke(drag ? previous : point, point);
}

}  // namespace tovel
