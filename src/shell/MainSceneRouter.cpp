// The screen router: every screen change goes through `go`, which writes
// the save at the crossings between title, camp and tavern. Also the back
// chain shared by Escape and the platform's back request, and the walk
// through the tavern door.
#include <algorithm>
#include <cmath>

#include "camp/CampActors.hpp"
#include "dungeon/views/BattleView.hpp"
#include "camp/views/AdventureView.hpp"
#include "arena/views/ArenaLobbyView.hpp"
#include "camp/QuestDayClock.hpp"
#include "camp/views/TavernView.hpp"

#include "base/Log.hpp"
#include "camp/views/CampScreenState.hpp"
#include "camp/AuxiliaryEffects.hpp"
#include "camp/views/DispatchView.hpp"
#include "camp/views/SanctuaryUI.hpp"
#include "camp/views/TrainingView.hpp"
#include "dungeon/RoleActorParameters.hpp"
#include "dungeon/views/BattleScreenState.hpp"
#include "heroes/Commerce.hpp"
#include "heroes/Progression.hpp"
#include "model/HelpHints.hpp"
#include "world/WorldTime.hpp"
#include "party/views/BooksScreenState.hpp"
#include "shell/SystemView.hpp"
#include "party/views/EquipmentView.hpp"
#include "party/views/MixerScreenState.hpp"
#include "party/views/PartyScreenState.hpp"
#include "party/views/MembersView.hpp"
#include "shell/MainScene.hpp"
#include "shell/Routes.hpp"

namespace tovel {

namespace {

bool one_of(const std::string& s, std::initializer_list<std::string_view> list) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

// A name missing from the route table yields a null row, and `go` drops such a request before it
// touches any state.
bool known_route(const std::string& s) { return find_route(s) != nullptr; }

bool book_route(const std::string& s) {
  const RouteRow* r = find_route(s);
  return r && r->book;
}

bool paged_route(const std::string& s) {
  const RouteRow* r = find_route(s);
  return r && r->paged;
}

// Decides whether a change of screen must write the save. It has to run before `go` assigns
// `screen`, since it compares the old screen with the target. Help is judged by the screen it will
// return to, so opening the book inside the tavern counts as staying there.
bool crossing_save_due(const MainScene& s, const std::string& to) {
  const std::string context = to == "help" ? s.state<BooksScreenState>().book_parent : to;
  bool to_tavern = s.is_tavern(context);
  // While the entry slide runs this stays false: the camp is already the current screen, but the
  // pending save waits for `TitleFlow::advance_startup`, which writes it once the slide has ended.
  bool camp_entry = s.screen == "title" && to == "adventure" && !s.title_flow.startup.entry_running();
  // True in both directions, walking in and walking out. Moving between two tavern screens gives
  // equal sides and no save.
  bool tavern_boundary = to_tavern != s.is_tavern();
  bool camp_return = to == "adventure" && s.screen != "adventure" && s.screen != "title" && !s.battle_transition_active();
  return camp_entry || tavern_boundary || camp_return;
}

// The cast gives null when the feature is absent or of another type, so callers test the result
// before using it.
DispatchView* mail_view(MainScene& s) { return dynamic_cast<DispatchView*>(s.feature_view("Dispatch")); }

SystemView* system_view(MainScene& s) { return dynamic_cast<SystemView*>(s.feature_view("System")); }

}  // namespace

// ---------------------------------------------------------------- go

void MainScene::go(const std::string& to_route, const std::string& member_origin, int64_t restore_page) {
  if (!known_route(to_route)) return;
  // A copy, because the target may be redirected below and because callers pass members such as
  // `inventory_parent_screen`, which this method can itself change.
  std::string to = to_route;
  last_go_refusal.clear();
  // 1. Mobile players log in before leaving the title.
  if (screen == "title" && to != "title" && tap_service.mobile && !tap_service.authenticated) {
    last_go_refusal = "login";
    return;
  }
  // The shrine keeps its records, but its screen is switched off.
  if (to == "sanctuary" && !SanctuaryUI::enabled()) to = "adventure";
  // 4. The crossing save: the warriors' walking record follows the camp, and
  // the pending save is written at the camp and tavern thresholds.
  if (live_game && model && !model->read_only) {
    // Help takes the side of its parent screen, so reading it in the tavern does not put the
    // warriors back in the camp.
    const std::string context = to == "help" ? state<BooksScreenState>().book_parent : to;
    bool visible = !is_tavern(context);
    // The third argument says whether this crossing must also be written. On failure the method
    // leaves before anything of the old screen has been torn down.
    if (!RoleActorParameters::set_visible(*model, visible, crossing_save_due(*this, to))) {
      last_go_refusal = "save";
      notify(model->last_error.empty() ? model->store->error() : model->last_error);
      return;
    }
  }
  // 5. Gestures and holds of the old screen end here.
  destructive_hold.cancel();
  scene_camera.cancel();
  pointer.actor_pressed_uid = 0;
  // Help lies over the battle, so the inspected foe must still be selected when the book closes.
  if (to != "help") state<BattleScreenState>().inspected_foe_uid = 0;
  // Battle leftovers are dropped at the camp or the title, not on leaving the battle, so the
  // result screen and the books opened from it still find them.
  if (to == "adventure" || to == "title") {
    state<BattleScreenState>().battle_result_fragments = Value::array();
    state<BattleScreenState>().battle_remains.clear();
    state<BattleScreenState>().announced_tower_items = Value::object();
  }
  // The chests live only as long as the result screen is shown. A detour to help clears them too,
  // and coming back fills them again from the model.
  if (to != "dungeon_result") {
    state<BattleScreenState>().quest_chests.clear();
    state<CampScreenState>().quest_chest_hover = 0;
  } else if (live_game && model) {
    state<BattleScreenState>().quest_chests.sync(*model);
  }
  // Read before `screen` changes; it is needed again below to tell whether the tavern door was
  // crossed.
  bool inside_now = is_tavern();
  // Set when the camp is reached from inside the tavern. Passing through help, in or out, leaves
  // the flag alone; reaching the camp from elsewhere does as well, and other targets clear it.
  if (to == "adventure" && inside_now) {
    state<CampScreenState>().hint_from_tavern = true;
  } else if (to != "adventure" && to != "help" && screen != "help") {
    state<CampScreenState>().hint_from_tavern = false;
  }
  // 12. A save that cannot be written keeps the player on the title.
  if (live_game && model && model->read_only) {
    screen = "title";
    modal = Value::object();
    page = 0;
    if (!model->last_error.empty()) notify(model->last_error);
    rebuild();
    return;
  }
  if (to == "quests" && live_game && model) {
    // The board opens only on a confirmed quest day, refilled for it.
    if (quest_day_clock) quest_day_clock->sync_board();
    if (!Progression::ensure_quests(*model)) {
      last_go_refusal = "quests";
      notify(model->last_error);
      return;
    }
  }
  // Placed after the refusal above, so a board that cannot open stays silent, as does a repeated
  // request while it is already showing.
  if (to == "quests" && live_game && model && screen != "quests") play_ui_event(ui_cue::OPEN);
  // The shop's data must be ready before its screen is; otherwise the player stays where they are
  // and sees the model's error.
  if (to == "shop" && live_game && model && !Commerce::ensure(*model)) {
    last_go_refusal = "shop";
    notify(model->last_error);
    return;
  }
  // Records where back leads from the bag. The listed screens are reached from the bag or lead
  // back into it, so they keep the stored parent: going dungeon_result, inventory, warehouse,
  // inventory still returns to dungeon_result. Arriving from any other screen sets the camp.
  if (to == "inventory" && !one_of(screen, {"inventory", "warehouse", "party", "equipment_pick", "item_targets"}) &&
      !(screen == "help" && state<BooksScreenState>().book_parent == "inventory")) {
    inventory_parent_screen = screen == "dungeon_result" ? "dungeon_result" : "adventure";
  }
  // 16. The selected figure follows the screen.
  if (to == "party" && live_game && model) {
    // An explicit origin wins. Without one, the party's own screens, and help opened over the
    // party, keep the stored return screen. From elsewhere it is the old screen, except that
    // item_targets becomes inventory and title becomes adventure.
    if (!member_origin.empty()) {
      member_return_screen = member_origin;
    } else if (screen != "party" && screen != "member_records" && !(screen == "help" && state<BooksScreenState>().book_parent == "party")) {
      member_return_screen = screen == "item_targets" ? "inventory" : screen == "title" ? "adventure" : screen;
    }
    const Value& shown = get(model->members, model->selected_member);
    // An empty member record leaves the previous selection standing.
    if (!shown.empty()) selection.selected_actor_uid = get_int(shown, "uid");
  } else if (to == "item_targets") {
    selection.selected_actor_uid = state<PartyScreenState>().pending_target;
  } else if (to == "equipment_pick") {
    selection.selected_actor_uid = state<PartyScreenState>().equipment_target_uid;
  } else if (to == "guest") {
    // Help and letters fall through this chain untouched, so the figure is still selected after
    // them. Targets without a figure of their own reset it to 0.
    selection.selected_actor_uid = state<CampScreenState>().selected_guest_uid;
  } else if (to != "help" && to != "letters") {
    selection.selected_actor_uid = 0;
  }
  // These values compare the old screen with the target, so they must be taken before `screen` is
  // assigned; afterwards the two would be equal and none of the follow-up steps would run.
  bool was_inside = inside_now;
  const std::string from = screen;
  bool result_return = live_game && screen == "dungeon_result" && to == "adventure";
  bool title_reopened = live_game && to == "title" && screen != "title";
  bool new_book = live_game && screen != to && book_route(to);
  if (title_reopened) title_flow.startup.reopen_title();
  if (screen != to && screen != "help" && to != "help") state<PartyScreenState>().selection_dots.clear();
  // 19. The switch; the views of both screens hear of it.
  modal = Value::object();
  screen = to;
  // Clamped after the switch: with a highest page of 3, a restored page of 5 becomes 3 and -1
  // becomes 0. Routes without pages start at 0.
  page = paged_route(to) ? std::clamp<int64_t>(restore_page, 0, popup.max_page()) : 0;
  // A repeated request for the same route rebuilds the screen but sends no leave or enter call.
  // The interface is set up first because both lookups go through it, and the old view is told
  // before the new one.
  if (from != to) {
    initialize_interface();
    if (FeatureView* left = interface->active_feature(from)) left->on_leave(from, to);
    if (FeatureView* entered = interface->active_feature(to)) entered->on_enter(from, to);
  }
  bool inside = is_tavern();
  if (live_game && inside != was_inside) {
    // 1.0 is passed when the player walks in through the door, as the passage is still active
    // while it calls `go`. Leaving, or jumping in directly, passes 0.0.
    state<CampScreenState>().guest_motion.enter(inside && tavern_passage.active() && tavern_passage.entering() ? 1.0 : 0.0);
  }
  if (result_return && model) CampActors::reset_warriors(*model);
  if (new_book) play_ui_sound("002-System02");
  sync_scene_camera();
  title_flow.update_film_overlay();
  if (title_reopened && audio.game_audio && audio_enabled) audio.start_music();
  // Follows the new screen, so the visitor lock is on inside the tavern and off again outside it.
  if (live_game && model) model->set_visitor_view_locked(inside);
  rebuild();
  invalidate_ui();
  // Comes last because it tests the new screen, and opening the mail may change what was just
  // built.
  present_offline_dialog();
}

// Tried after each completed `go` and again at the end of a door walk. A blocked attempt returns
// without marking anything, so the next call tries again.
void MainScene::present_offline_dialog() {
  if (!live_game || !model || screen != "adventure" || (arena_lobby && arena_lobby->active()) || modal_open() ||
      title_flow.startup.entry_running() || tavern_passage.active() || battle_transition_active() || renovation_age >= 0 ||
      WorldTime::busy(*model) || offline_presented) {
    return;
  }
  // A member's level-up burst plays out first; the book comes after it.
  for (const Value& o : get_array(model->auxiliary, "objects"))
    if (get_int(o, "actor") == AuxiliaryEffects::BURST) return;
  // Marked before the mail opens, so a nested call stops at the check above. With no mail waiting
  // it is marked as well, and the question is settled.
  offline_presented = true;
  if (DispatchView* mail = WorldTime::has_offline_mail(*model) ? mail_view(*this) : nullptr) mail->open_letters();
}

// ---------------------------------------------------------------- keys and back

bool MainScene::handle_key(const KeyEvent& key) {
  if (!key.pressed || key.repeat) return false;
  if (arena_lobby && arena_lobby->active()) {
    if (key.key == Key::Escape) handle_back("key");
    return true;
  }
  if (key.key == Key::Escape) {
    handle_back("keyboard");
    return true;
  }
  if (suspended || title_flow.title_presentation() || tavern_passage.active() || renovation_age >= 0 ||
      battle_transition_active() || modal_open()) {
    return false;
  }
  if (screen == "party" && (key.key == Key::Left || key.key == Key::Right)) {
    selection.cycle_member(key.key == Key::Left ? -1 : 1);
    return true;
  }
  // Number keys are off on the quest board, during a run and during training, where switching
  // screens would bypass the confirmations that back asks for.
  if (live_game && model && (screen == "quests" || model->run_active() || model->training_running())) return false;
  if (int digit = key_digit(key.key); digit > 0) {
    // Buttons are numbered from zero, so key 1 looks up nav_0.
    const HitTarget* h = find_hit("nav_" + std::to_string(digit - 1));
    if (h && h->visible && h->action) {
      play_ui_event(ui_cue::CLICK);
      // Copied before the call, since the action can rebuild the screen and with it the hit target
      // that owns the function.
      std::function<void()> run = h->action;
      run();
    }
    // A digit counts as handled even when no matching button is visible.
    return true;
  }
  return false;
}

// One step back, by the first rule that fits. Blocking states come first, then an open dialog,
// then overlays and detail screens, then a running battle or training, and last the plain chain
// from side screens through the camp to the title and out of the game.
void MainScene::handle_back(const std::string& origin) {
  const std::string action = get_text(modal, "action");
  // These two dialogs need an answer, so back cannot dismiss them. The press is not recorded for
  // the debounce either.
  if (action == "privacy" || action == "blocking_notice") return;
  if (origin != "ui") {
    // A press that follows another within the debounce time is dropped, which catches one press
    // reported by two sources. Two Android requests in a row both count. A dropped press does not
    // move the stored time, so the window is not extended.
    int64_t now = services_.clock->monotonic_ms();
    bool both_android = origin == "android" && pointer.last_back_origin == "android";
    if (now - pointer.last_back_tick < ScenePointer::BACK_DEBOUNCE_MS && !both_android) return;
    pointer.last_back_origin = origin;
    pointer.last_back_tick = now;
  }
  // Help is the exception during a door walk, because `advance_tavern_passage` can open it before
  // the walk is over.
  if (title_flow.startup.entry_running() || (tavern_passage.active() && screen != "help") || renovation_age >= 0 ||
      battle_transition_active()) {
    return;
  }
  if (arena_lobby && arena_lobby->active() && !modal_open()) {
    arena_lobby->back();
    return;
  }
  if (title_flow.startup.intro_running()) return;
  if (screen == "title" && title_flow.startup.credits_showing()) {
    // With the credits showing, this call closes them and does not start the game.
    title_flow.request_start();
    return;
  }
  if (services_.display->is_android() && services_.in_editor) log_out("NAV_BACK " + origin + " " + screen);
  state<BattleScreenState>().encourage_pending = false;
  const bool live = live_game && model;

  // An open dialog takes the whole press and the screen below does not move. The teacher_departure
  // dialog stays open and still uses the press up.
  if (modal_open()) {
    if (action == "quest_start") {
      if (auto* camp = dynamic_cast<AdventureView*>(feature_view("Adventure"))) camp->close_quest_detail();
    } else if (action == "tactics") {
      // There is no leaving the radar without applying it.
      if (auto* members = dynamic_cast<MembersView*>(feature_view("Members"))) members->close_tactics();
    } else if (action != "teacher_departure") {
      close_modal();
    }
    return;
  }
  if (screen == "guest") {
    if (TavernView* tavern = tavern_view()) tavern->close_guest();
    return;
  }
  if (screen == "audio_settings" || screen == "achievements") return go("settings");
  if (screen == "member_records") {
    if (SystemView* system = system_view(*this)) system->close_member_records();
    return;
  }
  if (live && (screen == "codex" || screen == "help" || screen == "statistics")) {
    if (SystemView* system = system_view(*this)) system->close_source_book();
    return;
  }
  // Help is reached here only without a live game; the live case was handled by the system view
  // just above.
  if (screen == "help" || screen == "battle_log" || screen == "messages") return go(state<BooksScreenState>().book_parent);
  if (screen == "local_records") return go("settings");
  if (screen == "letters" || screen == "frontline") {
    if (DispatchView* mail = mail_view(*this)) mail->return_from_letters();
    return;
  }
  if (screen == "item_targets") {
    if (EquipmentView* bag = equipment_view()) bag->return_to_inventory();
    return;
  }
  if (screen == "equipment_pick") {
    if (EquipmentView* bag = equipment_view()) bag->equipment_back();
    return;
  }
  if (live && screen == "party") {
    if (auto* members = dynamic_cast<MembersView*>(feature_view("Members"))) members->close_member_detail();
    return;
  }
  // Must stand before the retreat check: the first press ends the inspection, the next one asks
  // about leaving the battle.
  if (live && screen == "battle" && state<BattleScreenState>().inspected_foe_uid != 0) {
    if (auto* battle = dynamic_cast<BattleView*>(feature_view("Battle"))) battle->clear_foe_inspection();
    invalidate_ui();
    return;
  }
  auto* training = dynamic_cast<TrainingView*>(feature_view("Training"));
  // The result is acknowledged at once, whatever line it shows.
  if (live && screen == "training_result" && training) {
    training->ack_training_result();
    return;
  }
  // During a run back asks about the retreat; on the result it leaves when
  // the screen offers a way out.
  if (live && model->run_active()) return BattleView::of(*this).request_dungeon_retreat();
  if (live && screen == "dungeon_result") {
    BattleView& battle = BattleView::of(*this);
    if (battle.battle_result_has_manual_exit() || battle.battle_result_press_ready()) battle.finish_dungeon();
    return;
  }
  if (live && model->training_running() && training) return training->request_training_stop();
  if (screen == "warehouse") return go("inventory");
  if (screen == "formations" || screen == "auras") return go("team");
  if (screen == "inventory") return go(inventory_parent_screen);
  // The other tavern rooms lead to its main room first; from there back starts the walk through
  // the door, not a direct switch.
  if (is_tavern(screen) && screen != "tavern") return go("tavern");
  if (screen == "tavern") return request_tavern_passage("adventure");
  if (screen == "adventure") return go("title");
  if (screen == "title") {
    // Tested from left to right. Without a live game, or with a read-only save, there is nothing
    // to write and the game quits. Otherwise the checkpoint is tried, and only if it fails does a
    // second close request count. When all of these fail the close is refused.
    if (!live_game || (model && model->read_only) || checkpoint_on_exit() || second_close_quits()) {
      quit_requested_ = true;
      if (services_.quit) services_.quit(0);
    } else if (model) {
      refuse_close();
    }
    return;
  }
  go("adventure");
}

// ---------------------------------------------------------------- tavern passage

TavernView* MainScene::tavern_view() { return dynamic_cast<TavernView*>(feature_view("Tavern")); }

// Starts the walk but does not change the screen; `advance_tavern_passage` calls `go` when the
// picture is dark. Without a live game there is no walk and the switch is immediate. A request for
// the side the player is already on does nothing.
void MainScene::request_tavern_passage(const std::string& destination) {
  if (!live_game) {
    go(destination);
    return;
  }
  if (tavern_passage.active() || renovation_age >= 0 || title_flow.startup.entry_running() || modal_open() || suspended) return;
  if ((destination == "tavern") == is_tavern()) return;
  if (destination != "tavern" && destination != "adventure") return;
  tavern_passage.begin(destination, CAMP_CAMERA_ORIGIN + camp_camera());
  // The press that started the walk belongs to controls about to be rebuilt, so it is dropped
  // here.
  cancel_ui_pointer();
  play_ui_sound("open_door", 0.7);
  rebuild();
  invalidate_ui();
}

// Moves the walk on by one frame. Each timed event tests whether its moment lies between the
// previous and the new age, so a slow frame does not skip it and a later frame does not repeat it.
void MainScene::advance_tavern_passage(double delta) {
  TavernPassage& p = tavern_passage;
  // Written as a negated comparison so that a NaN delta is turned away along with zero and
  // negative ones.
  if (!p.active() || suspended || !(delta > 0)) return;
  const double previous = p.age;
  p.age = std::min(previous + delta, p.duration());
  // The swap: one fully dark frame first, the new screen on the next.
  if (previous <= TavernPassage::SWAP_AT && TavernPassage::SWAP_AT <= p.age) {
    // The frame that would pass SWAP_AT is cut back to exactly that age and drawn dark. On the
    // next call `previous` equals SWAP_AT, so the outer test still holds, this one fails and `go`
    // runs. After that the age has moved past it and the block is not entered again.
    if (previous < TavernPassage::SWAP_AT) {
      p.age = TavernPassage::SWAP_AT;
      invalidate_ui();
      return;
    }
    const std::string destination = p.destination;
    go(destination);
    // `go` may refuse, for instance when the save fails. The walk is then dropped and the old
    // screen is built again.
    if (screen != destination) {
      p.clear();
      rebuild();
      invalidate_ui();
      return;
    }
  }
  if (p.entering() && p.age >= 1.5 && previous < 3.5) {
    auto steps = [](double t) { return static_cast<int64_t>(std::floor(t / TavernPassage::CAPTION_JITTER)); };
    // A new shift is drawn when the age enters another CAPTION_JITTER interval, so the caption's
    // rhythm does not depend on the frame rate.
    if (steps(p.age) != steps(previous)) {
      p.caption_shift = title_flow.startup.title_rng.randf_range(-2.5, 2.5);
    }
  }
  const double hint_at = p.entering() ? p.reveal_at() : p.close_at();
  // On the way out the hint yields to offline mail that has not been presented yet, so the two do
  // not open over each other.
  if (auto_hints && model && previous < hint_at && hint_at <= p.age &&
      (p.entering() || offline_presented || !WorldTime::has_offline_mail(*model))) {
    // Topic 10 belongs to entering. Topic 7, on returning, also needs a member whose kind is 2.
    // `open_help` counts from zero, so topic 10 is passed as 9.
    int64_t topic = p.entering() ? 10 : 7;
    bool teacher = std::any_of(model->members.begin(), model->members.end(),
                               [](const Value& m) { return get_int(m, "kind") == 2; });
    if ((topic == 10 || teacher) && !HelpHints::seen(*model, topic)) {
      if (SystemView* system = system_view(*this)) system->open_help(topic - 1);
    }
  }
  if (previous < p.close_at() && p.close_at() <= p.age) play_ui_sound("close_door", 0.7);
  if (p.age >= p.duration()) {
    // Back in the camp the camera is placed by hand at the door's position. The direction has to
    // be read before `clear` ends the passage.
    if (!p.entering()) {
      scene_camera.manual = true;
      scene_camera.context = "camp";
      scene_camera.x = TavernPassage::RETURN_ORIGIN;
    }
    p.clear();
    rebuild();
    // Held back until now because the mail check refuses while a passage is active; the attempt
    // made by `go` at the swap was turned away.
    present_offline_dialog();
  }
  invalidate_ui();
}

}  // namespace tovel
