#include "shell/MainScene.hpp"
#include "platform/HttpClient.hpp"
#include "camp/QuestDayClock.hpp"
#include "arena/views/ArenaLobbyView.hpp"

#include <algorithm>
#include <cmath>

#include "base/Clock.hpp"
#include "base/Json.hpp"
#include "base/Log.hpp"
#include "base/NumberText.hpp"
#include "dungeon/views/BattleScreenState.hpp"
#include "camp/CampActors.hpp"
#include "dungeon/BattleEssence.hpp"
#include "camp/views/AdventureView.hpp"
#include "camp/views/CampScreenState.hpp"
#include "camp/views/DispatchView.hpp"
#include "camp/views/MarketView.hpp"
#include "camp/views/TavernView.hpp"
#include "camp/views/TrainingView.hpp"
#include "dungeon/views/BattleView.hpp"
#include "model/DataCheck.hpp"
#include "model/MemorySaveBackend.hpp"
#include "party/views/BooksScreenState.hpp"
#include "model/Messages.hpp"
#include "model/SaveStore.hpp"
#include "party/views/EquipmentView.hpp"
#include "party/views/MixerScreenState.hpp"
#include "party/views/TeamView.hpp"
#include "world/World.hpp"
#ifdef TOVEL_DEV_TOOLS
#include "devtools/PreviewState.hpp"
#endif
#include "world/WorldTime.hpp"
#include "platform/Files.hpp"
#include "platform/StoreBridge.hpp"
#include "shell/PanelChromeView.hpp"
#include "shell/Routes.hpp"
#include "shell/SystemView.hpp"
#include "shell/TitleView.hpp"
#include "store/views/CloudSavePanel.hpp"

namespace tovel {

const std::vector<std::string> MainScene::SYSTEM_ENTRIES = {"codex", "statistics", "help", "local_records", "audio"};

namespace {

// The camp's figures stroll inside the visible camp, a tenth of its width
// clear of either edge.
void update_camp_wander_range(MainScene& s) {
  const double width = s.model->view_visible_width;
  const double origin = SceneCamera::constrain(SourceStartup::CAMP_ORIGIN, width);
  const Rect visible = s.screen_rect();
  const double margin = 0.1 * width;
  s.model->camp_actors.wander_range = {origin + visible.x + margin, origin + visible.right() - margin};
}

bool one_of(const std::string& s, const std::vector<std::string>& list) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

// An interface data file; without it the screens lose their markers or
// navigation, so a missing or damaged one stops the start (the fault says
// which, for the player's message).
std::optional<Value> read_ui_file(Files& files, const std::string& name, DataLoadError& fault) {
  JsonFileError error;
  auto v = read_json_file(files, files.data_path(name), JsonShape::OBJECT, &error);
  if (!v && fault.file.empty()) fault = data_load_error(error.path, error.reason);
  return v;
}

// The first marker of `view` that is missing or lies outside the canvas,
// as the reason a start-up stop gives; empty when all are in place.
std::string missing_marker(const Value& layout, const std::string& view, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    const Value& r = get(get(layout, view), name);
    bool numbers = r.is_array() && r.size() == 4;
    for (size_t i = 0; numbers && i < 4; ++i) numbers = is_number(get(r, i));
    if (!numbers) return "marker " + view + "/" + name + " missing";
    double x = as_real(get(r, 0)), y = as_real(get(r, 1)), w = as_real(get(r, 2)), h = as_real(get(r, 3));
    if (!(x >= 0 && y >= 0 && w > 0 && h > 0 && x + w <= MainScene::W && y + h <= MainScene::H)) {
      return "marker " + view + "/" + name + " outside the screen";
    }
  }
  return "";
}

}  // namespace

MainScene::MainScene(ShellServices services) : art(*services.textures), services_(std::move(services)) {
  trace("companions");
}

MainScene::~MainScene() {
  if (!removed_) removed();
}

// ---------------------------------------------------------------- start-up

bool MainScene::load_ui_data() {
  Files& files = *services_.files;
  if (!services_.data_fault_file.empty())
    ui_data_fault_ = data_load_error(services_.data_fault_file, services_.data_fault_reason);
  if (auto layout = read_ui_file(files, "ui_layout.json", ui_data_fault_)) {
    interface_layout_ = *layout;
    // The dialogs cannot be answered without their buttons' markers.
    if (ui_data_fault_.file.empty()) {
      std::string bad = missing_marker(interface_layout_, "ModalView", ModalView::MARKERS);
      if (bad.empty()) bad = missing_marker(interface_layout_, "BattleView", BattleView::MARKERS);
      if (bad.empty()) bad = missing_marker(interface_layout_, "AdventureView", AdventureView::MARKERS);
      if (bad.empty()) bad = missing_marker(interface_layout_, "TavernView", TavernView::MARKERS);
      if (bad.empty()) bad = missing_marker(interface_layout_, "MarketView", MarketView::MARKERS);
      if (bad.empty()) bad = missing_marker(interface_layout_, "TrainingView", TrainingView::MARKERS);
      if (bad.empty()) bad = missing_marker(interface_layout_, "TeamView", TeamView::MARKERS);
      if (bad.empty()) bad = missing_marker(interface_layout_, "ArenaLobbyView", ArenaLobbyView::MARKERS);
      if (!bad.empty()) ui_data_fault_ = data_load_error(files.data_path("ui_layout.json"), bad);
    }
  }
  return ui_data_fault_.file.empty();
}

bool MainScene::start() {
  if (started_) return !model ? false : true;
  started_ = true;
  // 1. The version label.
  trace("version");
  title_flow.version_label = "v" + services_.version;

  // 2. The interface and its view layers.
  trace("interface");
  load_ui_data();
  uses_ui_layers = services_.layered;
  initialize_interface();

  // 3. The store service's signals, before the cloud service attaches, so
  // a login result reaches the scene first.
  trace("store_signals");
  tap_service.login_finished.connect(
      [this](bool success, const std::string& message) { title_flow.tap_login_finished(success, message); });
  tap_service.community_changed.connect([this](bool open) { title_flow.tap_community_changed(open); });
  for (auto* failed : {&tap_service.community_failed, &tap_service.leaderboard_failed,
                       &tap_service.achievement_view_failed}) {
    failed->connect([this](const std::string& message) { notify(message, 3.0); });
  }

  // 4. Cloud service, then the store service.
  trace("attach");
  cloud_host = std::make_unique<SceneCloudHost>(*this);
  if (services_.files && services_.clock) cloud_save.attach(tap_service, *cloud_host, *services_.files, *services_.clock);
  tap_service.attach(services_.bridge, services_.display->is_android(), services_.files, false, services_.clock);

  // 5. Window and font.
  trace("window");
  services_.display->set_title(WINDOW_TITLE);
  font = &services_.canvas->metrics();

  // 6. Layers and the music player.
  trace("layers");
  state<BattleScreenState>().escape_camera_layer_visible = false;
  audio.music_player_db = -12.0;

  // 7. Arguments (editor only) and the navigation lists.
  trace("arguments");
  dev_runs.flags = parse_self_test_flags(services_.arguments, services_.in_editor);
  if (auto routes = read_ui_file(*services_.files, "ui_routes.json", ui_data_fault_)) ui_routes = *routes;
  live_game = !dev_runs.flags.capture_mode && !dev_runs.flags.test_mode;

  // 8. The model.
  trace("model");
  if (ui_data_fault_.file.empty()) {
    model = create_model();
    // Kept now: a later commit clears the model's own copy.
    if (model) title_flow.startup_error = model->last_error;
  } else {
    // Without its interface data the game cannot be played; the stop
    // screen names the file.
    stop_message_ = ui_data_fault_.message;
    log_line(ui_data_fault_.log_line);
  }
  if (!model) {
    // The stop screen fits the window like any other; a development run
    // still ends, by its watchdog, with its report.
    display_layout.initialize(*this);
    dev_runs.self_test = make_self_test_run(*this, dev_runs.flags);
    return false;
  }
  // The guests stroll on a generator of their own, from the game's seed.
  state<CampScreenState>().guest_motion.seed(model->rng.seed() ^ 0x9E3779B97F4A7C15ull);
  if (live_game) {
    model->checkpoint_saved.connect([this] {
      cloud_save.local_saved();
      title_flow.sync_tap_achievements();
    });
  }

  // 9. The quest day clock: on desktop right away; on Android after the
  // store login. Runtime tests have the day ready at once.
  trace("quest_clock");
  if (live_game && !dev_runs.flags.runtime_test && !tap_service.mobile) title_flow.start_quest_day_clock();
  if (dev_runs.flags.runtime_test) model->quest_day_ready = true;

  // 10. Model signals.
  trace("signals");
  auto_hints = !dev_runs.flags.runtime_test;
  model->changed.connect([this] {
    // A battle frame may commit many steps: its targets are rebuilt once, after the tick.
    if (batching_changes_) {
      rebuild_due_ = true;
      return;
    }
    rebuild();
    invalidate_ui();
  });
  model->battle_likes_settled.connect([this](int64_t count) {
    if (live_game && !model->read_only) tap_service.submit_battle_likes(count);
  });
  model->battle_damage_settled.connect([this](int64_t damage) { tap_service.submit_battle_damage(damage); });

  // 11. Audio and the load error.
  trace("audio");
  if (live_game) {
    last_team_level = model->team_level;
    if (!audio.start(stop_message_)) return false;
    model->presentation_event.connect([this](const Value& cue) { audio.receive(cue); });
    audio_enabled = get_bool(model->settings, "audio", false);
    // The title shows it once at rest (show_startup_error); another first
    // screen shows it at once.
    if (!title_flow.startup_error.empty() && screen != "title") {
      notify(title_flow.startup_error, 3.0);
      title_flow.startup_error.clear();
    }
    reported_error = model->last_error;
  }

  // 12. Close and back are ours to handle.
  trace("back");
  if (services_.display->is_android()) android_back.setup(services_.back_dispatch, [this] { handle_back("android"); });

  // 13. Fixed time and the development screen switch.
  trace("fixed_time");
  fixed_time = dev_runs.flags.capture_mode || dev_runs.flags.test_mode || dev_runs.flags.runtime_test;
  if (find_route(dev_runs.flags.screen)) screen = dev_runs.flags.screen;

  // 14. First screen.
  trace("first_screen");
  if (live_game) {
    const std::string training_state = get_text(model->training, "state");
    if (training_state == "running") {
      screen = "training";
    } else if (training_state == "finished" && !get_bool(model->training, "acknowledged")) {
      screen = "training_result";
    }
    const std::string run_state = get_text(model->dungeon, "state");
    if (run_state == "running") {
      screen = "battle";
    } else if (run_state == "finished") {
      screen = "dungeon_result";
    }
  }
  // Opened on a finished training: its result is read from the first line.
  if (screen == "training_result") {
    if (auto* training = dynamic_cast<TrainingView*>(feature_view("Training"))) training->begin_training_result();
  }

  // 15. The login gate, and whether the offline letter is still to open.
  trace("gate");
  if (live_game) {
    title_flow.gate_startup_screen();
    offline_presented = screen != "adventure" || !WorldTime::has_offline_mail(*model);
  }

  // 16-17. Training result presentation and the start-up timeline.
  trace("startup_sequence");
  title_flow.startup.configure(live_game && !dev_runs.flags.runtime_test && screen == "title" && !model->read_only);

  // 18. Music and the display layout.
  trace("layout");
  if (live_game && audio_enabled && audio.game_audio) audio.start_music();
  display_layout.initialize(*this);

  // 19. The camp behind the title is populated.
  trace("camp");
  if (live_game && screen == "title") CampActors::scatter_warriors(*model);

  // 20. Controls and views.
  trace("rebuild");
  rebuild();
  invalidate_ui();
  title_flow.update_film_overlay();

  // 21. A development run, when one was asked for, starts after the first frame.
  dev_runs.self_test = make_self_test_run(*this, dev_runs.flags);
  return true;
}

std::unique_ptr<RuntimeState> MainScene::create_model() {
  Files& files = *services_.files;
  Clock& clock = *services_.clock;
#ifdef TOVEL_DEV_TOOLS
  if (!live_game) {
    // The preview runs show the showcase model; without its tables they stop here.
    std::string why;
    dev_runs.preview = PreviewState::create(files, &why);
    if (!dev_runs.preview) {
      stop_message_ = why;
      log_line("DATA " + why);
      return nullptr;
    }
    dev_runs.preview->changed.connect([this] {
      // The live screens behind the preview branches show the showcase gold.
      if (model) {
        model->gold = dev_runs.preview->gold;
        model->owned_contracts = dev_runs.preview->owned_contracts;
      }
      rebuild();
      invalidate_ui();
    });
  }
#endif
  DataTables tables;
  std::string error;
  if (!World::load_data(files, tables, &error)) {
    const DataLoadError& why = tables.load_error();
    stop_message_ = why.message.empty() ? error : why.message;
    log_line(why.log_line.empty() ? "DATA " + error : why.log_line);
    return nullptr;
  }
  // Runtime self-tests play on a throwaway slot; preview runs keep no save.
  const std::string slot = dev_runs.flags.runtime_test ? files.user_path("qa/ui_" + std::to_string(clock.monotonic_us()) + ".json")
                                        : files.user_path(SAVE_SLOT);
  dev_runs.model_slot = slot;
  // The data check already required the contract; a read that fails now
  // still stops the game rather than save against an empty contract.
  SaveCheckData check;
  JsonFileError failure;
  if (!load_check_data(files, tables.rules(), check, &failure)) {
    DataLoadError why = data_load_error(failure.path, failure.reason);
    stop_message_ = why.message;
    log_line(why.log_line);
    return nullptr;
  }
  std::unique_ptr<SaveBackend> backend;
  if (!live_game) {
    backend = std::make_unique<MemorySaveBackend>("preview:slot", check);
  } else if (services_.make_save_backend && !dev_runs.flags.runtime_test) {
    backend = services_.make_save_backend(files, clock, slot, check);
  } else {
    backend = std::make_unique<SaveStore>(files, clock, slot, check);
  }
  ModelOptions options;
  options.load_existing = live_game && !dev_runs.flags.runtime_test;
  options.process_offline = true;
  options.defer_offline_progress = true;
  auto made = World::open(std::move(tables), std::move(backend), clock, files, options);
  if (dev_runs.flags.runtime_test) made->gold = made->number("保存_数据表_Table", 7, 1);
#ifdef TOVEL_DEV_TOOLS
  if (dev_runs.preview) {
    made->gold = dev_runs.preview->gold;
    made->owned_contracts = dev_runs.preview->owned_contracts;
  }
#endif
  return made;
}

// ---------------------------------------------------------------- frame

void MainScene::update(double delta) {
  if (!model) return;
  if (!std::isfinite(delta) || delta < 0) delta = 0;
  // Store events and back gestures arrive on the frame loop, also while the
  // frame stands still.
  tap_service.poll();
  android_back.run_deferred();
  // 1-2. Suspended, behind the store's community panel, or in a duel.
  if (suspended || tap_service.community_open) return;
  if (arena_lobby && arena_lobby->stage == ArenaLobbyView::Stage::DUEL) return;
  display_layout.advance(delta);
  pointer.advance_ui_feedback(delta);
  destructive_hold.advance(delta);
  if (reading_panel && reading_panel->gliding()) {
    reading_panel->advance(delta);
    invalidate_ui();
  }
  popup.advance(delta);

  // 3-4. Store and cloud.
  if (live_game) {
    tap_service.pump_achievements();
    cloud_save.tick();
  }
  if (quest_day_clock) {
    if (services_.http) services_.http->poll();
    quest_day_clock->update();
  }

  // 6. Camera.
  scene_camera.finish_frame();
  sync_scene_camera();
  scene_camera.advance_focus(delta);

  // 7. Film overlay.
  title_flow.update_film_overlay(fixed_time ? 0.0 : delta);

  // 8-9. The departure, found items, fragments and battle leftovers.
  if (live_game) BattleView::of(*this).advance_battle_departure(delta);
  notices.advance_item_notices(delta);
  if (auto* battle = dynamic_cast<BattleView*>(feature_view("Battle"))) battle->advance_result_fragments(delta);
  BattleRemains& remains = state<BattleScreenState>().battle_remains;
  remains.advance(delta);
  if (audio.game_audio) {
    for (const Value& cue : remains.presentations) audio.receive(cue);
  }
  remains.presentations = Value::array();

  // 10. Result screen.
  if (live_game && screen == "dungeon_result") BattleView::of(*this).advance_result_screen(delta);

  // 11-13. Start-up timeline, passage, guests.
  if (!fixed_time) title_flow.advance_startup(delta);
  advance_tavern_passage(delta);
  if (live_game && is_tavern()) {
    TavernGuestMotion& guest_motion = state<CampScreenState>().guest_motion;
    const bool waiting = guest_motion.entry_left > 0;
    guest_motion.advance(delta, [this](const std::string& name, double volume) { play_ui_sound(name, volume); });
    // The guests and their targets appear together.
    if (waiting && guest_motion.entry_left <= 0) {
      rebuild();
      invalidate_ui();
    }
  }

  // 15. Camp figures.
  if (camp_wandering()) {
    bool wander = !(arena_lobby && arena_lobby->stage == ArenaLobbyView::Stage::ENTER);
    std::vector<int64_t> held;
    if (arena_lobby) {
      for (const auto& [uid, entry] : arena_lobby->line.items()) {
        (void)entry;
        held.push_back(to_int(parse_number_prefix(uid)));
      }
    }
    update_camp_wander_range(*this);
    CampActors::advance(*model, delta, wander, held);
  }
  selection.advance_selection_dots(delta);

  if (auto* camp = dynamic_cast<AdventureView*>(feature_view("Adventure"))) camp->advance_formation_badge(delta);
  if (auto* mail = dynamic_cast<DispatchView*>(feature_view("Dispatch"))) mail->advance_mailbox(delta);

  // 16. Lobby and timers.
  if (arena_lobby) arena_lobby->advance(delta);
  if (TavernView* tavern = tavern_view()) tavern->advance_renovation(delta);
  // The bag's glide and the mixer's clocks, before the result ages.
  if (EquipmentView* bag = equipment_view()) bag->advance(delta);
  state<MixerScreenState>().mixer_result_age = std::min(0.25, state<MixerScreenState>().mixer_result_age + delta);

  // 17. Presentation clock.
  if (!fixed_time) elapsed += delta;

  // 18-19. Walk to battle and arrival.
  double combat_delta = delta;
  bool stop_frame = false;
  BattleView::of(*this).advance_battle_arrival(combat_delta, stop_frame);
  if (stop_frame) {
    redraw_requested_ = true;
    return;
  }

  // 20. The world moves only off the title, outside coin sweeps, and on
  // mobile once logged in.
  const BattleScreenState& battle = state<BattleScreenState>();
  bool sweeping = screen == "dungeon_result" && (battle.coin_pointer_active || !battle.battle_coin_pickups.empty());
  bool logged_in = !tap_service.mobile || tap_service.authenticated;
  if (live_game && !dev_runs.flags.runtime_test && !title_flow.title_presentation() && !sweeping && logged_in) {
    batching_changes_ = screen == "battle";
    World::tick(*model, delta, combat_delta);
    batching_changes_ = false;
    if (rebuild_due_) {
      rebuild_due_ = false;
      rebuild();
      invalidate_ui();
    }
  }

  // 21. A finished battle shows its result.
  if (live_game && (screen == "battle" || (screen == "party" && member_return_screen == "battle")) &&
      get_text(model->dungeon, "state") == "finished") {
    go("dungeon_result");
  }

  if (BattleView::of(*this).update_escape_camera()) redraw_requested_ = true;
  if (auto* system = dynamic_cast<SystemView*>(feature_view("System"))) system->sync_member_records();

  // 22. Inspected foes that are gone.
  auto* battle_view = dynamic_cast<BattleView*>(feature_view("Battle"));
  if (live_game && screen == "battle" && state<BattleScreenState>().inspected_foe_uid != 0 && battle_view &&
      battle_view->inspected_foe().empty()) {
    battle_view->clear_foe_inspection();
  }

  // 23. A finished training shows its result.
  if (live_game && get_text(model->training, "state") == "finished" &&
      (screen == "training" ||
       ((screen == "party" || screen == "equipment_pick") && member_return_screen == "training"))) {
    go("training_result");
  }

  // The camp's once-per-visit question about exhausted teachers.
  if (auto* training = dynamic_cast<TrainingView*>(feature_view("Training"))) {
    training->advance_departure_prompt(delta);
  }

  // 24. Team levels and errors.
  if (live_game) {
    for (int64_t level = last_team_level + 1; level <= model->team_level; ++level) {
      Value values = Value::array({model->cell("2_战队配置表_Table", level, 2)});
      notify(Messages::render(*model, 68, values), Messages::duration(*model, 68));
    }
    last_team_level = std::max(last_team_level, model->team_level);
    if (!model->last_error.empty() && model->last_error != reported_error) notify(model->last_error, 3.0);
    reported_error = model->last_error;
  }

  // 25-26. Toasts and the banner; the offline letter once the camp is idle.
  title_flow.show_startup_error();
  notices.advance_toasts(delta);
  present_offline_dialog();

  // 27. A context met for the first time opens its help.
  if (auto* system = dynamic_cast<SystemView*>(feature_view("System"))) system->maybe_context_help();

  // 29. Speech lines.
  if (live_game && !title_flow.startup.entry_running() && !tavern_passage.active() && !battle_transition_active()) {
    std::string view = screen == "party" && member_return_screen == "battle" ? "battle" : screen;
    dialogue.tick(*model, view, delta, !modal_open());
  }

  // 30. Audio follows the settings and the situation.
  if (live_game && audio.game_audio) {
    audio_enabled = get_bool(model->settings, "audio", false);
    audio.game_audio->update(*model, audio.frame(delta));
  }

  // 31. The battle's additive light.
  if (auto* battle = dynamic_cast<BattleView*>(feature_view("Battle"))) battle->update_battle_glow();

  // 32. Targets that move with the scene.
  if (live_game && !modal_open()) replace_moving_targets();

  // 33. Redraw; the layers catch up.
  redraw_requested_ = true;
  if (uses_ui_layers && interface) {
    interface->sync(false);
  } else if (EquipmentView* bag = equipment_view()) {
    // Without layers the bag's clip still follows the route.
    bag->sync_bag_grid();
  }
}

void MainScene::replace_moving_targets() {
  // The battle's targets follow the camera, the shake and the motion.
  if (screen == "battle" || screen == "party") {
    for (HitTarget& h : hits_) {
      if (!h.visible) continue;
      std::optional<Rect> now;
      if (h.id == "dungeon_retreat") {
        if (auto* battle = dynamic_cast<BattleView*>(feature_view("Battle"))) now = battle->battle_retreat_rect();
      } else if (h.id.starts_with("battle_foe_") && !h.id.starts_with("battle_foe_tab_")) {
        const int64_t uid = to_int(parse_number_prefix(h.id.substr(11)));
        auto* battle = dynamic_cast<BattleView*>(feature_view("Battle"));
        for (const Value& enemy : battle ? battle->battle_selection_pool() : std::vector<Value>()) {
          if (get_int(enemy, "uid") == uid) now = battle->foe_screen_rect(enemy);
        }
      } else if (h.id.starts_with("essence_")) {
        const int64_t id = to_int(parse_number_prefix(h.id.substr(8)));
        for (const Value& orb : get_array(get_object(model->dungeon, "essence"), "objects")) {
          if (get_int(orb, "id") != id) continue;
          const auto [x, y] = BattleEssence::point(*model, orb, get_real(model->dungeon, "fraction"));
          now = Rect{x - 24, y - 24, 48, 48};
        }
      } else if (h.id.starts_with("actor_") && model->run_active()) {
        const int64_t uid = to_int(parse_number_prefix(h.id.substr(6)));
        const Value& unit = get_object(get_object(model->dungeon, "units"), std::to_string(uid));
        if (!unit.empty()) {
          const Vec2 p = battle_unit_point(unit);
          now = Rect{p.x - 40, p.y - 104, 80, 104};
        }
      }
      if (now) {
        h.rect = *now;
        h.placed = *now;
        button_rects[h.id] = *now;
      }
    }
  }
  // Camp and training figures walk; the one under a finger stays put.
  if (model && !model->run_active() && !is_tavern()) {
    const bool camp = camera_context() == "camp";
    for (const Value& member : model->members) {
      const std::string id = "actor_" + std::to_string(get_int(member, "uid"));
      const HitTarget* h = find_hit(id);
      if (!h || !h->visible || (camp && pointer.control_held(id))) continue;
      const Vec2 foot = selection.scene_member_point(member);
      move_hit(id, {foot.x - 40, foot.y - 104, 80, 104});
    }
  }
  if (live_game && is_tavern()) {
    if (TavernView* tavern = tavern_view()) tavern->update_guest_controls();
  }
  if (HitTarget* door = const_cast<HitTarget*>(find_hit("enter_tavern"))) {
    door->rect = tavern_entry_rect();
    door->placed = door->rect;  // fixed: never moves with the popup slide
    button_rects["enter_tavern"] = door->rect;
  }
}

// ---------------------------------------------------------------- lifecycle

bool MainScene::checkpoint_on_exit() {
  if (!model) return true;
  if (model->run_active()) return true;
  // Swept coins are paid before the save; a failed payment saves nothing.
  auto* battle = dynamic_cast<BattleView*>(feature_view("Battle"));
  if (battle && !battle->commit_swept_coins()) return false;
  return model->checkpoint_if_pending(true);
}

bool MainScene::second_close_quits() const {
  return close_refused_ms_ >= 0 && services_.clock->monotonic_ms() - close_refused_ms_ <= SECOND_CLOSE_MS;
}

void MainScene::refuse_close() {
  // The game stays open rather than lose the player's progress silently;
  // the player now knows why, and asking again leaves.
  notify(model->last_error.empty() ? model->store->error() : model->last_error, 3.0);
  close_refused_ms_ = services_.clock->monotonic_ms();
}

void MainScene::save_and_leave(bool closing) {
  cancel_ui_pointer();
  pointer.ui_touches = Value::object();
  bool saved = true;
  if (live_game && model && !model->read_only && !model->run_active()) {
    saved = checkpoint_on_exit();
    if (saved && !closing) cloud_save.flush_checkpoint();
  }
  // A repeated close soon after a refused one leaves even when this save
  // failed too: a failed write leaves the last good save as it was.
  if (closing && !saved && !second_close_quits()) {
    refuse_close();
    return;
  }
  if (audio.game_audio) {
    if (closing) {
      audio.game_audio->shutdown();
    } else {
      audio.game_audio->set_suspended(true);
    }
  }
  if (closing) {
    quit_requested_ = true;
    if (services_.quit) services_.quit(0);
  } else {
    suspended = true;
  }
}

void MainScene::handle_lifecycle(Lifecycle kind) {
  switch (kind) {
    case Lifecycle::FocusLost:
      if (EquipmentView* bag = equipment_view()) bag->focus_lost();
      cancel_ui_pointer();
      pointer.ui_touches = Value::object();
      break;
    case Lifecycle::PointerLeft:
      pointer.reward_hint_control.clear();
      break;
    case Lifecycle::BackRequest:
      // The Android back key also arrives as a key press; only this notice acts.
      handle_back("platform");
      break;
    case Lifecycle::CloseRequest:
      save_and_leave(true);
      break;
    case Lifecycle::Pause:
      if (EquipmentView* bag = equipment_view()) bag->focus_lost();
      save_and_leave(false);
      break;
    case Lifecycle::Resume: {
      display_layout.lock_android_orientation();
      display_layout.request_refresh();
      // Runtime self-test runs keep world time where the run put it.
      if (suspended && live_game && !dev_runs.flags.runtime_test && model) {
        Clock& clock = *services_.clock;
        WorldTime::resume(*model, clock.unix_seconds(), clock.tz_offset_minutes(), model->last_seen,
                          title_flow.title_presentation());
      }
      suspended = false;
      if (audio.game_audio) audio.game_audio->set_suspended(tap_service.community_open);
      break;
    }
    case Lifecycle::Resized:
      display_layout.request_refresh();
      break;
  }
}

void MainScene::removed() {
  if (removed_) return;
  removed_ = true;
  tap_service.close();
  android_back.close();
}

// ---------------------------------------------------------------- navigation

bool MainScene::is_tavern(const std::string& route) const {
  const RouteRow* r = find_route(route);
  return r && r->tavern;
}

bool MainScene::is_tavern() const {
  return is_tavern(screen) || (screen == "help" && is_tavern(state<BooksScreenState>().book_parent));
}

bool MainScene::battle_transition_active() const {
  const BattleScreenState& b = state<BattleScreenState>();
  return b.battle_approach.active() || b.battle_arrival_left > 0 || b.battle_departure_age >= 0;
}

bool MainScene::history_reading_view() const {
  if (!live_game) return false;
  if (screen == "messages" || screen == "battle_log" || screen == "local_records") return true;
  return screen == "member_records" && member_return_screen != "battle";
}

// ---------------------------------------------------------------- hit targets

void MainScene::add_scene_controls() {
  if (!live_game || !model || screen == "title" || screen == "training_result" || screen == "dungeon_result" ||
      is_tavern()) {
    return;
  }
  // Every figure on the stage takes a tap; in battle only the units do.
  const bool battle = model->run_active() && camera_context() == "battle";
  for (const Value& member : model->members) {
    const int64_t uid = get_int(member, "uid");
    if (battle && get_object(get_object(model->dungeon, "units"), std::to_string(uid)).empty()) continue;
    const Vec2 foot = selection.scene_member_point(member);
    if (foot.x == 0 && foot.y == 0) continue;
    hit("actor_" + std::to_string(uid), {foot.x - 40, foot.y - 104, 80, 104},
        [this, uid] { selection.select_scene_member(uid); }, {.click_cue = ui_cue::FIGURE});
  }
  if (!model->run_active() || (screen != "battle" && screen != "party")) return;
  const double extra = get_real(model->dungeon, "fraction");
  for (const Value& orb : get_array(get_object(model->dungeon, "essence"), "objects")) {
    const int64_t id = get_int(orb, "id");
    const auto [x, y] = BattleEssence::point(*model, orb, extra);
    hit("essence_" + std::to_string(id), {x - 24, y - 24, 48, 48}, [this, id] { BattleView::of(*this).pickup_essence(id); });
  }
}

// ---------------------------------------------------------------- layout and camera

void MainScene::layout_applied() {
  cancel_ui_pointer();
  scene_camera.set_visible_width(display_layout.visible.w);
  if (live_game && model) model->view_visible_width = scene_camera.visible_width;
  sync_scene_camera();
  rebuild();
  redraw_requested_ = true;
}

Rect MainScene::screen_rect() const {
  return display_layout.installed ? display_layout.visible : Rect{0, 0, W, H};
}

Rect MainScene::safe_screen_rect() const {
  if (!display_layout.installed) return screen_rect();
  const LayoutResult& a = display_layout.applied;
  const Rect& s = display_layout.safe;
  double scale = a.scale > 0 ? a.scale : 1;
  return {(s.x - a.origin.x) / scale, (s.y - a.origin.y) / scale, s.w / scale, s.h / scale};
}

std::string MainScene::camera_context() const {
  if (screen == "title") return "title";
  if (is_tavern()) return "tavern";
  if (screen == "dungeon_result") return "result";
  bool run = model && model->run_active();
  if (screen == "battle" || (screen == "help" && state<BooksScreenState>().book_parent == "battle") ||
      (screen == "member_records" && member_return_screen == "battle") ||
      ((screen == "party" || screen == "equipment_pick") && member_return_screen == "battle" && run)) {
    return "battle";
  }
  if (model && model->training_running() &&
      (screen == "training" || screen == "party" || screen == "equipment_pick")) {
    return "training";
  }
  return "camp";
}

void MainScene::sync_scene_camera() {
  if (!live_game || !model) return;
  if (scene_camera.model_instance != model.get()) {
    scene_camera.reset();
    scene_camera.model_instance = model.get();
  }
  const std::string ctx = camera_context();
  scene_camera.configure(ctx);
  if (scene_camera.manual && (ctx == "battle" || ctx == "training")) {
    model->view_camera_offset = scene_camera.x;
  } else {
    model->view_camera_offset = std::numeric_limits<double>::quiet_NaN();
  }
}

double MainScene::source_camp_camera() const {
  using B = BattleScreenState;
  const B& b = state<B>();
  const BattleApproach& approach = b.battle_approach;
  if (approach.active()) return approach.camera(approach.age) - CAMP_CAMERA_ORIGIN;
  if (b.battle_departure_age >= B::BATTLE_CAMP_REVEAL) {
    double t = std::clamp((b.battle_departure_age - B::BATTLE_CAMP_REVEAL) / B::BATTLE_RETURN_FADE, 0.0, 1.0);
    double eased = 1 - (1 - t) * (1 - t);
    return B::BATTLE_RETURN_ORIGIN + (SourceStartup::CAMP_ORIGIN - B::BATTLE_RETURN_ORIGIN) * eased - CAMP_CAMERA_ORIGIN;
  }
  if (b.battle_arrival_left > 0) return b.battle_arrival_origin - CAMP_CAMERA_ORIGIN;
  if (screen == "adventure" && tavern_passage.active() && !tavern_passage.entering()) {
    return tavern_passage.return_camera() - CAMP_CAMERA_ORIGIN;
  }
  if (title_flow.startup.entry_running() && live_game) return title_flow.startup.camera_origin() - CAMP_CAMERA_ORIGIN;
  if (screen == "title" && title_flow.startup.enabled && live_game) return 0 - CAMP_CAMERA_ORIGIN;
  if (!live_game) return 0;
  if (scene_camera.manual && scene_camera.context == "camp") return scene_camera.x - CAMP_CAMERA_ORIGIN;
  return SourceStartup::CAMP_ORIGIN - CAMP_CAMERA_ORIGIN;
}

double MainScene::camp_camera() const {
  double source = source_camp_camera();
  if (!live_game) return source;
  double width = model ? model->view_visible_width : scene_camera.visible_width;
  return SceneCamera::constrain(source + CAMP_CAMERA_ORIGIN, width) - CAMP_CAMERA_ORIGIN;
}

bool MainScene::handle_scene_pan(const InputEvent& event) {
  if ((arena_lobby && arena_lobby->active()) || !live_game || !model) return false;
  const auto* button = std::get_if<MouseButtonEvent>(&event);
  const auto* motion = std::get_if<MouseMotionEvent>(&event);
  if (!button && !motion) return false;
  sync_scene_camera();
  Vec2 point = display_layout.to_canvas(button ? button->position : motion->position);
  static const std::vector<std::string> pan_screens = {"adventure", "team",   "inventory", "shop",
                                                       "settings",  "formations", "auras", "battle",
                                                       "party",     "equipment_pick", "training", "item_targets"};
  bool allowed = !suspended && !title_flow.startup.intro_running() && !title_flow.startup.entry_running() && !tavern_passage.active() &&
                 !battle_transition_active() && !modal_open() && one_of(screen, pan_screens) && !is_tavern();
  if (button && button->button == MouseButton::Left) {
    if (button->pressed) {
      // The battle and training floors keep their own cameras.
      std::string ctx = camera_context();
      double current = ctx == "battle" || ctx == "training"
                           ? (std::isfinite(model->view_camera_offset) ? model->view_camera_offset : scene_camera.x)
                           : CAMP_CAMERA_ORIGIN + camp_camera();
      Rect visible = screen_rect();
      bool on_stage = point.y >= 0 && point.y < 681 && point.x >= visible.x && point.x < visible.right();
      scene_camera.begin(point, current, allowed && on_stage);
    } else if (scene_camera.release(point)) {
      state<BattleScreenState>().encourage_pending = false;
      pointer.actor_pressed_uid = 0;
    }
    return false;
  }
  if (motion && motion->held(MouseButton::Left)) {
    if (!allowed) {
      scene_camera.cancel();
      return false;
    }
    if (scene_camera.move(point)) {
      state<BattleScreenState>().encourage_pending = false;
      pointer.actor_pressed_uid = 0;
      sync_scene_camera();
      rebuild();
      redraw_requested_ = true;
      return true;
    }
  }
  return false;
}

// ---------------------------------------------------------------- view framework

void MainScene::initialize_interface() {
  if (!interface) {
    FontMetrics& metrics = services_.canvas->metrics();
    interface = std::make_unique<Interface>(metrics, interface_layout_);
  }
  if (!interface->configured()) {
    interface->configure(*this);
    arena_lobby = dynamic_cast<ArenaLobbyView*>(interface->view("ArenaLobby"));
  }
}

EquipmentView* MainScene::equipment_view() const {
  return interface ? dynamic_cast<EquipmentView*>(interface->view("Equipment")) : nullptr;
}

FeatureView* MainScene::feature_view(const std::string& feature) {
  initialize_interface();
  return interface->view(feature);
}

Canvas& MainScene::canvas_target() { return active_canvas ? *active_canvas : *services_.canvas; }

void MainScene::paint_on(Canvas& target, const std::function<void()>& paint) {
  Canvas* remembered = active_canvas;
  active_canvas = &target;
  paint();
  active_canvas = remembered;
}

void MainScene::invalidate_ui() {
  title_flow.sync_camp_version();
  redraw_requested_ = true;
  if (uses_ui_layers && model && interface) interface->sync(true);
}

bool MainScene::regular_feature_visible() const {
  const BattleScreenState& b = state<BattleScreenState>();
  const SourceStartup& startup = title_flow.startup;
  return font && !BattleView::battle_escape_focus(*this) && !b.battle_approach.active() && b.battle_arrival_left <= 0 &&
         !startup.intro_running() && !startup.entry_running() && !startup.opening_line_showing();
}

bool MainScene::feature_needs_animation() const {
  static const std::vector<std::string> animated = {"title",  "adventure", "quests", "tavern", "guest",
                                                    "party",  "battle",    "dungeon_result", "training",
                                                    "training_result", "codex", "music", "letters"};
  if (one_of(screen, animated)) return true;
  if ((screen == "inventory" || screen == "warehouse") && state<MixerScreenState>().mixer_open) return true;
  return pointer.ui_pointer_down || !pointer.ui_feedback.empty();
}

bool MainScene::overlay_needed() const {
  if (modal_open()) return true;
  if (title_flow.tap_title_controls_visible() || title_flow.tap_community_visible()) return true;
  if (!live_game) return false;
  return screen == "quests" || (notices.source_banner.is_object() && !notices.source_banner.empty()) ||
         dialogue.current().size() > 0 ||
         camera_context() == "battle" || !notices.item_notices.empty() || tavern_passage.active() ||
         state<BattleScreenState>().battle_departure_age >= 0 || renovation_age >= 0;
}

Rect MainScene::system_entry_rect(int64_t row_index) {
  FeatureView* system = feature_view("System");
  return system ? system->grid_cell("SettingsRow", row_index, 1, 25) : Rect{};
}

Rect MainScene::system_split_rect(int64_t row_index, int64_t index) {
  Rect row = system_entry_rect(row_index);
  return {row.x + static_cast<double>(index) * 238.5, row.y, 222.5, row.h};
}

void MainScene::draw_screen_content() {
  initialize_interface();
  FeatureView* view = interface->active_feature(screen);
  if (view) view->paint();
}

void MainScene::draw_panel_chrome() {
  if (FeatureView* chrome = feature_view("PanelChrome")) chrome->paint();
}

void MainScene::draw_navigation(double offset_x, const std::string& view) {
  if (auto* chrome = dynamic_cast<PanelChromeView*>(feature_view("PanelChrome"))) chrome->draw_navigation(offset_x, view);
}

void MainScene::draw_screen_overlays() {
  BattleView::of(*this).draw_battle_departure();
  title_flow.sync_camp_version();
  if (title_flow.version_visible) {
    const Rect safe = safe_screen_rect();
    Color ink = palette::INK;
    const float k = static_cast<float>(title_flow.version_brightness);
    ink.r *= k, ink.g *= k, ink.b *= k;
    text(title_flow.version_label, safe.x + 16, safe.y + 24, 22, ink);
  }
  if (screen != "achievements") title_flow.draw_tap_controls();
  if (modal_open() && interface && interface->overlay) {
    paint_popup([this] { interface->overlay->draw_modal(); }, true);
  }
  // Speech, captions, dialogs, banners and notices paint here as their
  // screens land; the order is fixed by the frame's layering.
  if (live_game && screen != "title" && screen != "letters" && !history_reading_view()) notices.draw_source_banner();
  if (!notices.item_notices.empty() && notices.item_notices_visible()) notices.draw_item_notices();
  if (tavern_passage.active() && screen != "help") notices.draw_tavern_passage_overlay();
  if (renovation_age >= 0 && interface) {
    if (auto* tavern = dynamic_cast<TavernView*>(interface->child("TavernView"))) tavern->draw_renovation();
  }
}

}  // namespace tovel
