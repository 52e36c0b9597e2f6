#pragma once
// The one scene the game runs: an immediate-mode host on the 750 x 1334
// portrait canvas. It owns the model, the companion services, the hit
// targets, the dialog, the toasts, the current screen and what else crosses
// screens; each screen family keeps its own state (`state<T>()`), declared
// beside its views.
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/Value.hpp"
#include "dungeon/BattleVisuals.hpp"
#include "model/RuntimeState.hpp"
#include "model/SaveValidation.hpp"
#include "platform/Canvas.hpp"
#include "platform/Display.hpp"
#include "platform/FrameCache.hpp"
#include "platform/InputEvent.hpp"
#include "shell/BattleCompanions.hpp"
#include "shell/Controls.hpp"
#include "model/Dialogue.hpp"
#include "shell/DisplayLayout.hpp"
#include "shell/GameAudio.hpp"
#include "shell/Interface.hpp"
#include "shell/LayerCanvas.hpp"
#include "shell/MemberSelection.hpp"
#include "shell/OriginalArt.hpp"
#include "shell/Palette.hpp"
#include "shell/ReadingPanel.hpp"
#include "shell/SceneCamera.hpp"
#include "shell/ScenePointer.hpp"
#include "shell/ScreenStates.hpp"
#include "shell/SelfTestFlags.hpp"
#include "shell/ShellServices.hpp"
#include "shell/SourceStartup.hpp"
#include "store/AndroidBack.hpp"
#include "store/CloudSave.hpp"
#include "store/TapTapService.hpp"
#include "shell/TavernPassage.hpp"

namespace tovel {

class ArenaLobbyView;
class EquipmentView;
class PreviewState;
class QuestDayClock;
class TavernView;
namespace Dungeon {
class BattleHost;
}
namespace BattleRanking {
struct Scene;
}

class MainScene final : public DisplayLayoutHost {
 public:
  // ---- shared constants ----
  static constexpr double W = 750.0;
  static constexpr double H = 1334.0;
  static constexpr double CAMP_CAMERA_ORIGIN = 270.0;
  // Where the camp's fire, figures, effects and door marker move, at any
  // screen width.
  static constexpr Rect CAMP_MOVING_BAND{-1500, 400, 3750, 360};
  static constexpr double POPUP_TRAVEL = 18.0;
  static constexpr double POPUP_DURATION = 0.22;
  // A second close request this soon after a refused one leaves unsaved.
  static constexpr int64_t SECOND_CLOSE_MS = 10000;
  static constexpr double WAREHOUSE_POPUP_TRAVEL = 30.0;
  static constexpr double WAREHOUSE_POPUP_DURATION = 0.28;
  static const std::vector<std::string> SYSTEM_ENTRIES;
  static constexpr int CONTENT_MODAL_TITLE_SIZE = 32;
  static constexpr int CONTENT_MODAL_ACTION_ROW = 74;
  static constexpr double ITEM_NOTICE_SPACING = 0.25;
  static constexpr double ITEM_NOTICE_DURATION = 2.0;
  static constexpr const char* SAVE_SLOT = "saves/tovel_v1.json";
  static constexpr const char* WINDOW_TITLE = "Mervane";

  explicit MainScene(ShellServices services);
  ~MainScene() override;
  MainScene(const MainScene&) = delete;
  MainScene& operator=(const MainScene&) = delete;

  // Start-up; false when the game data cannot be read (the scene then
  // shows the reason and stays on it).
  bool start();
  const std::string& stop_message() const { return stop_message_; }
  // Names of the start-up steps in the order they ran.
  const std::vector<std::string>& startup_trace() const { return startup_trace_; }

  // ---- frame loop and lifecycle ----
  void update(double delta);
  void draw();
  void draw_frame();
  void handle_lifecycle(Lifecycle kind);
  // Pointer and key events in window pixels (lifecycle notices included).
  void handle_input(const InputEvent& event);
  bool checkpoint_on_exit();
  // The scene is going away at exit.
  void removed();
  bool redraw_requested() const { return redraw_requested_; }
  bool quit_requested() const { return quit_requested_; }

  // ---- model ----
  std::unique_ptr<RuntimeState> create_model();

  // ---- navigation ----
  void go(const std::string& next_screen, const std::string& member_origin = "", int64_t next_page = 0);
  void finish_title_start();
  // Holds the battle's start until the arrival has gone black.
  void request_battle_entry(std::function<bool()> begin);

  // ---- dungeon entry, departure and result (MainSceneBattle.cpp) ----
  static constexpr double BATTLE_CAPTION_JITTER = 0.07;
  void open_dungeon();
  void start_dungeon();
  void enter_battle();
  std::string battle_arrival_caption() const;
  void update_battle_caption(double previous, double age, double start);
  void draw_battle_transition_caption(const std::string& value);
  void request_dungeon_retreat();
  void confirm_dungeon_retreat();
  void finish_dungeon();
  // Pays and closes the finished run and goes to the camp; false (the result
  // screen stays, nothing lost) when the model refuses.
  bool acknowledge_battle_result();
  void advance_battle_departure(double delta);
  void draw_battle_departure();
  void begin_battle_camp_reveal(const std::vector<int64_t>& warrior_ids = {});
  void begin_duel_return(const std::vector<int64_t>& warrior_ids = {});
  int64_t battle_loot_overflow() const;
  void update_escape_camera();
  // The result screen.
  void advance_result_screen(double delta);
  void advance_battle_result(double previous_age);
  bool battle_result_has_manual_exit() const;
  bool battle_result_press_ready() const;
  // A positional result-screen sound at the canvas centre.
  void play_result_node(const std::string& node);
  // The battle camera and shake (MainSceneBattleDraw.cpp).
  double battle_camera() const;
  double battle_scene_shake(double extra = 0) const;
  // A filled square about the origin, turned clockwise by `rotation` radians.
  void draw_effect_primitive(Vec2 size, Color tint, double rotation = 0);
  void battle_number(const std::string& value, Vec2 centre, int size, Color color, int alignment = 1,
                     FontSlot font = FontSlot::BattleNumbers);
  void add_battle_controls();
  // The damage ranking's mode ("total" or "dps") and what it reads of the scene.
  std::string battle_rank_mode = "total";
  BattleRanking::Scene ranking_scene() const;
  // Figure and essence targets over the stage.
  void add_scene_controls();
  void pickup_essence(int64_t id);
  Vec2 battle_unit_point(const Value& unit) const;
  void draw_visual_picture(const BattleVisuals::Picture& picture, Vec2 at);
  bool camp_wandering() const;
  void sprite_mirrored(const std::string& key, Rect rect, bool mirrored, Color tint = WHITE);
  bool is_tavern(const std::string& route) const;
  bool is_tavern() const;
  bool title_presentation() const;
  bool battle_transition_active() const;
  // The close-up on a fleeing hero.
  bool battle_escape_focus() const;
  void draw_escape_stage();
  Vec2 escape_layer_position{};
  bool history_reading_view() const;
  bool modal_open() const { return modal.is_object() && !modal.empty(); }

  // ---- hit targets ----
  // Registers (or registers again) the control `id` at `rect`; the latest
  // registration lies on top and its action and options win.
  void hit(const std::string& id, Rect rect, std::function<void()> action, HitOptions options = {});
  // Moves a registered control with what it stands on (a walking guest, a
  // hopping badge).
  void move_hit(const std::string& id, Rect rect);
  void rebuild();
  const std::vector<HitTarget>& hit_targets() const { return hits_; }
  const HitTarget* find_hit(const std::string& id) const;
  double ui_button_offset(const std::string& id) const;
  void cancel_ui_pointer();
  // Presses the control as a press on it would (a view that resolves a
  // press itself, the bag stopping a glide).
  void press_control(const std::string& id);

  // ---- toasts ----
  void notify(const std::string& text, double duration = 3.0, bool immediate = false);
  bool toast_visible() const;

  // ---- display layout and camera ----
  Rect screen_rect() const;
  Rect safe_screen_rect() const;
  Value battle_hud_anchors() const;
  void refresh_display_layout() { display_layout.request_refresh(); }
  std::string camera_context() const;
  void sync_scene_camera();
  double camp_camera() const;
  double source_camp_camera() const;
  bool handle_scene_pan(const InputEvent& event);

  // ---- view framework ----
  void initialize_interface();
  FeatureView* feature_view(const std::string& feature);
  // The bag's view once the interface exists (null before).
  EquipmentView* equipment_view() const;
  Canvas& canvas_target();
  void paint_on(Canvas& target, const std::function<void()>& paint);
  void invalidate_ui();
  bool regular_feature_visible() const;
  bool feature_needs_animation() const;
  bool overlay_needed() const;
  Rect system_entry_rect(int64_t row_index);
  Rect system_split_rect(int64_t row_index, int64_t index);
  Rect ranking_entry_rect(int64_t index) { return system_split_rect(3, index); }
  void draw_screen_content();
  void draw_panel_chrome();
  void draw_screen_overlays();
  void draw_navigation(double offset_x = 0, const std::string& view = "");

  // ---- camp stage and panel texts ----
  void draw_stage(bool camp_underlay = false, bool vignette = true);
  Rect tavern_entry_rect() const;
  std::string camp_gold_line() const;
  void request_tavern_passage(const std::string& destination);
  // The tavern's screens and room (null before the interface is made).
  TavernView* tavern_view();
  // The lamps and their beams are drawn again (a lamp is being dragged).
  void redraw_tavern_lights() { redraw_requested_ = true; }

  // ---- drawing primitives ----
  void sprite(const std::string& key, double x, double y, double width = -1, double height = -1, Color tint = WHITE);
  void text(const std::string& value, double x, double center_y, int size = 28, Color color = palette::DIM,
            double width = -1, int alignment = 0);
  void text_button(const std::string& key, Rect rect, const std::string& value, int size = 30,
                   Color color = palette::INK);
  void nine_button(Rect rect, const std::string& value, int size = 28, Color color = palette::INK,
                   Color tint = WHITE);
  void nine_panel(const std::string& key, Rect rect, int margin = 12, Color tint = WHITE);
  std::vector<std::string> wrap_lines(const std::string& value, int size, double width);
  std::string signed_display(double value, int64_t decimals = 0) const;
  std::string source_amount(double amount) const;
  static constexpr int ALIGN_LEFT = 0;
  static constexpr int ALIGN_CENTER = 1;
  static constexpr int ALIGN_RIGHT = 2;

  // ---- DisplayLayoutHost ----
  Display& layout_display() override { return *services_.display; }
  bool layout_host_removed() const override { return removed_; }
  void layout_applied() override;

  ShellServices& services() { return services_; }
  const Value& layout_markers() const { return interface_layout_; }

  // ---- start-up timeline, title and the store login gate ----
  static constexpr const char* PRIVACY_POLICY = "android_privacy_policy.md";
  static constexpr const char* READ_ONLY_TITLE_LINE = "存档校验失败，原文件已保留";
  void advance_startup(double delta);
  void update_film_overlay(double delta = 0);
  bool film_overlay_visible() const;
  void draw_intro_picture();
  void draw_opening_line();
  void draw_entry_frame();
  void draw_film_overlay();
  void draw_title_credits();
  void request_start(bool from_button = false);
  void request_tap_login();
  void tap_login_finished(bool success, const std::string& message);
  void gate_startup_screen();
  void start_quest_day_clock();
  bool tap_title_controls_visible() const;
  bool tap_community_visible() const;
  Rect tap_community_rect() const;
  void open_tap_community();
  void tap_community_changed(bool open);
  void draw_tap_controls();
  void open_privacy_policy();
  void accept_game_privacy();
  void refuse_game_privacy();
  void open_cloud_backup();
  void sync_tap_achievements();
  void sync_tap_score();
  // The settings screen's board and achievement entries: the platform's
  // views on a phone that is logged in, else the service's refusal toast.
  void open_tap_leaderboard();
  void show_tap_leaderboard(const std::string& key);
  void open_tap_achievements();
  void submit_battle_likes(int64_t count);
  // UI audio events of the title (2005 start, 2008 credits), in order.
  void play_title_event(int64_t id);
  std::vector<int64_t> title_audio_events;
  bool quest_day_clock_started = false;
  // Development self-test run (never in a shipped build).
  SelfTestFlags self_test_flags;
  std::unique_ptr<SelfTestRun> self_test;
  // The showcase model of the preview runs (development builds only).
  std::shared_ptr<PreviewState> preview;
  // The preview's training and battle fixture controls.
  void bind_action_preview();
  // Runtime runs: the model's save slot, a second model opened from it as a
  // restart would, and the swap of the scene's model for such a one.
  std::string model_slot;
  std::unique_ptr<RuntimeState> open_saved_model(std::string* error);
  void swap_model(std::unique_ptr<RuntimeState> next);
  // Called once a frame has been updated and drawn.
  void after_frame();

  // ---- pointer input and controls (MainSceneInput.cpp) ----
  bool collect_coin_stroke(Vec2 from, Vec2 to);
  // UI audio events (2000-2008) and named sounds, in the order played.
  void play_ui_event(int64_t id);
  void play_ui_sound(const std::string& name, double volume = 1.0, double pitch = 1.0);

  // ---- audio glue (MainSceneAudio.cpp) ----
  // The model's cues, the battle remains' replays and the duel's likes.
  void receive_model_audio(const Value& cue);
  // The sound switch of the audio settings screen.
  void toggle_audio(bool force_on = false);
  // A "-" (direction -1) or "+" (1) press on a volume row.
  void step_audio_volume(const std::string& key, int direction);
  void toggle_display_switch(const std::string& key);
  // Brings the music in line with the situation of the moment.
  void start_music();
  // The tavern's record player switch: the record starts or stops at once.
  void switch_record_player();
  // What the audio is told each frame.
  AudioFrame audio_frame(double delta) const;
  // The renovation show's music gain: out over 2 s, back from 7 s to 9 s.
  double renovation_music_gain() const;
  std::vector<Value> ui_sound_log;
  // The battle's encouragement, given a tap point; refused (false) until the
  // battle mood lands with the dungeon screens.
  std::function<bool(Vec2)> encourage_at;
  int64_t encourage_count = 0;

  // ---- popup slide and paging (PopupSlide.cpp) ----
  void sync_popup_motion();
  void set_popup_offset(double value);
  void paint_popup(const std::function<void()>& paint, bool dialog = false);
  void draw_popup_shade(double alpha = 0.75);
  void advance_popup_slide(double delta);
  bool popup_sliding() const { return popup_slide_age >= 0; }
  void pagination();
  Rect page_button_rect(double x, const std::string& view = "") const;
  int64_t max_page() const;
  int64_t modal_token = 0;
  int64_t popup_dialog_token = -1;
  double popup_slide_age = -1.0;
  double popup_slide_travel = 0.0;
  double popup_slide_duration = 0.0;

  // ---- dialogs (Dialogs.cpp) ----
  // Every dialog opening is a new record; `modal_token` tells two apart
  // even when their contents match. The payload never replaces the title,
  // message, action or index.
  void show_dialog(const std::string& title, const std::string& message, const std::string& action = "close",
                   int64_t index = -1, const Value& payload = Value::object());
  void close_modal();
  // A notice only its owner closes (no control, back ignored).
  void show_blocking_notice(const std::string& title, const std::string& message, const std::string& owner = "");
  // The confirm control of every form: runs the dialog's operation.
  void confirm_modal();
  // The tavern trade card's dialogs and the ones whose cancel sounds on press.
  bool trade_popup() const;
  bool source_cancel_on_press() const;
  bool modal_closes_outside() const;
  bool content_modal() const;
  // Page layout of the open dialog: the current page's lines, the page,
  // the page count and where the page buttons sit.
  struct PageLayout {
    std::vector<std::string> lines;
    int64_t page = 0;
    int64_t pages = 1;
    double nav_y = 0;
    Rect panel{};
  };
  PageLayout modal_layout();
  PageLayout dialog_pages(const std::vector<std::string>& lines, int64_t limit, double nav_y) const;
  void modal_text_page(int direction);
  // Hold-to-confirm of the destructive dialogs (rune deletion, sales).
  void cancel_destructive_hold();
  void bind_destructive_hold(const std::string& id);
  void destructive_hold_press();
  void destructive_hold_release(bool cancelled);
  void destructive_hold_motion(Vec2 point);
  void advance_destructive_hold(double delta);
  double destructive_hold_fraction() const;
  double destructive_hold_time() const;

  // Game operations the dialogs confirm.
  bool sell_item(int64_t iid);
  // Stocks ("drink"), unstocks or signs ("contract") and reports it.
  void confirm_trade(const std::string& action, int64_t index);
  // The worn item in `slot` of the member `pending_target` back to the
  // warehouse; the card stays open when it cannot.
  void unequip_worn_item(int64_t slot);
  void show_record_switch();
  // The dialog of row `index` of the list screen shown; the item card of
  // warehouse position `index`. An index outside the list does nothing.
  void list_dialog(int64_t index);
  void item_dialog(int64_t index);
  // The item an item card shows (null when it is gone), and its summary.
  const Value* item_popup_value() const;
  std::string item_summary(const Value& item) const;
  // The bag card's buttons: the sale confirmation and the item's use.
  void item_sell_dialog();
  std::string item_popup_primary(const Value& item) const;
  bool item_popup_can_mix(const Value& item) const;
  void item_primary();
  void put_modal_item();
  // The name-and-amount strip over a held reward cell ({id, amount}).
  void draw_reward_hint(const Value& reward);
  // Brings the reading panel in line with the open card or hides it; the
  // control rebuild calls it last.
  void sync_reading_panel();
  // Offered every pointer event after the control pointer layer.
  bool reading_panel_input(const InputEvent& event, Vec2 point);

  // ---- quick sale (QuickSale.cpp) ----
  // Crosses screens: leaving the bag ends it.
  void set_quick_sale(bool enabled);
  // A control to change in place (a pooled bag cell's stamps); null when absent.
  HitTarget* control(const std::string& id) { return find_hit_mut(id); }

  // ---- notices, toasts and banners (Notices.cpp) ----
  void show_source_notice(int64_t id, const Value& values = Value::array(), bool play_audio = true);
  void show_source_banner(int64_t id, const Value& values = Value::array(), bool play_audio = true);
  bool toast_allowed() const;
  // Queues a text as a plain toast (no notice mapping, no sound).
  void queue_toast(const std::string& text, double duration = 3.0, bool immediate = false);
  int toast_lane() const;
  void play_notice_sound(int64_t id);
  void queue_item_notice(int64_t item_id);
  bool item_notices_visible() const;
  void play_item_notice();
  void advance_item_notices(double delta);
  void advance_source_banner(double delta);
  void draw_source_banner();
  void draw_notice_banner(const std::string& value, double age);
  void draw_item_notices();
  void draw_tavern_passage_overlay();
  // The item's display name; the item table's name column until the gear
  // rules give template names.
  std::string item_notice_name(int64_t item_id) const;

  // ---- router, back chain and tavern passage (MainSceneRouter.cpp) ----
  void present_offline_dialog();
  bool handle_key(const KeyEvent& key);
  void handle_back(const std::string& origin = "ui");
  void advance_tavern_passage(double delta);
  // Route names the last `go` refused or took, for tests and logs.
  std::string last_go_refusal;

  // ===== state =====
  // 1. Handles and companions, made with the scene in this order.
  std::unique_ptr<RuntimeState> model;
  // Declared after the model: it goes first and takes the mail clock with it.
  std::unique_ptr<QuestDayClock> quest_day_clock;
  bool live_game = true;
  TapTapService tap_service;
  CloudSave cloud_save;
  std::unique_ptr<CloudHost> cloud_host;
  AndroidBack android_back;
  DisplayLayout display_layout;
  SceneCamera scene_camera;
  OriginalArt art;
  SourceStartup startup;
  SourceFilm film_state;
  Dialogue dialogue;
  TavernPassage tavern_passage;
  BattleApproach battle_approach;
  BattleRemains battle_remains;
  QuestChestView quest_chests;

  // 2. Made during start-up or later.
  // The device when the services bring none (silent); made before the
  // component so it outlives it.
  std::unique_ptr<AudioDevice> fallback_audio;
  AudioDevice& audio_device();
  std::unique_ptr<GameAudio> game_audio;
  VoiceId music_player = NO_VOICE;  // the scene's own music player
  double music_player_db = -12.0;
  std::map<std::string, Rect> button_rects;
  std::unique_ptr<Interface> interface;
  bool uses_ui_layers = false;
  ArenaLobbyView* arena_lobby = nullptr;
  bool escape_camera_layer_visible = false;
  FontMetrics* font = nullptr;
  Canvas* active_canvas = nullptr;
  Canvas* sprite_canvas = nullptr;
  // The frame is recorded, then drawn from kept pictures where they hold
  // (canvases that keep pictures only). A screen marks the end of its still
  // backdrop and where its figures move; a frame without marks is kept
  // whole while nothing in it changes.
  FrameRecorder frame_recorder;
  FrameCache frame_cache;
  void mark_still_backdrop();
  void add_moving_region(Rect region);

  // 3. Navigation.
  std::string screen = "title";
  int64_t page = 0;
  Value modal = Value::object();
  std::string member_return_screen = "adventure";
  std::string inventory_parent_screen = "adventure";
  int64_t inventory_return_page = 0;
  std::string tap_resume_screen;
  Value ui_routes = Value::object();

  // 4. Clocks and switches.
  double elapsed = 0.0;
  bool fixed_time = false;
  bool suspended = false;
  bool offline_presented = true;
  bool auto_hints = true;
  bool audio_enabled = false;
  std::string reported_error;
  // An error from opening the game: held on the title at rest until the player acts.
  std::string startup_error;
  void show_startup_error();
  int64_t last_team_level = 1;
  bool privacy_auto_checked = false;
  std::string tap_login_message;
  std::string version_label;
  // The version label shows with the community button (sync_camp_version).
  bool version_visible = false;
  double version_brightness = 1.0;
  void sync_camp_version();

  // 5. Development switches.
  bool capture_mode = false;
  bool test_mode = false;
  bool runtime_test = false;
  bool runtime_capture = false;
  bool training_test = false;
  bool gear_test = false;
  bool selection_test = false;
  bool dungeon_test = false;

  // 6. Pointer and controls.
  ScenePointer pointer{*this};

  // 7. Popups, toasts and dialogs.
  std::string popup_route;
  bool popup_is_dialog = false;
  double popup_offset_y = 0.0;
  double popup_paint_y = 0.0;
  std::string toast;
  double toast_left = 0.0;
  double toast_age = 0.0;
  Value toast_queue = Value::array();
  Value source_banner = Value::object();
  Value item_notices = Value::array();
  // The running hold: its subject (0 = none), seconds held, the opening
  // token of the dialog it belongs to and the action at the press.
  int64_t destructive_hold_token = 0;
  double destructive_hold_elapsed = 0.0;
  int64_t destructive_hold_modal = -1;
  std::string destructive_hold_action;
  std::string destructive_hold_control;
  // The clipped, scrolling body of the open card (made on first use).
  std::unique_ptr<ReadingPanel> reading_panel;
  double reading_panel_base_y = 0.0;
  std::map<std::string, int> content_styles;  // image key -> nine-slice margin of its first use
  bool extra_button_style = false;

  // 8. The camp and the screens around it: the figure the screens select
  // and its choosing, the renovation show that holds every screen still.
  MemberSelection selection{*this};
  double renovation_age = -1.0;

  // 9. Each screen family's own state, declared with its views.
  template <class T>
  T& state() const {
    return screen_states_.get<T>();
  }

 private:
  void trace(const char* step) { startup_trace_.emplace_back(step); }
  bool start_audio();
  bool load_ui_data();
  void build_controls();
  void replace_moving_targets();
  void advance_toasts(double delta);
  // Pointer dispatch (MainSceneInput.cpp); the pointer asks for redraws.
  friend class ScenePointer;
  bool scene_input(const InputEvent& event, Vec2 point);
  bool control_input(const InputEvent& event, Vec2 point);
  void unhandled_input(const InputEvent& event, Vec2 point);
  bool coin_input(const InputEvent& event, Vec2 point);
  HitTarget* control_at(Vec2 point);
  HitTarget* find_hit_mut(const std::string& id);
  void advance_battle_arrival(double& combat_delta, bool& stop_frame);
  void save_and_leave(bool closing);
  void draw_stop_screen();
  void apply_canvas_transform();

  ShellServices services_;
  std::string stop_message_;
  std::vector<std::string> startup_trace_;
  std::vector<HitTarget> hits_;
  Value interface_layout_ = Value::object();
  // When a close whose save failed was last refused (monotonic ms, -1 for
  // never): a second close request within SECOND_CLOSE_MS quits unsaved.
  int64_t close_refused_ms_ = -1;
  bool second_close_quits() const;
  void refuse_close();
  // The first interface data file that could not be used; the start stops.
  DataLoadError ui_data_fault_;
  bool redraw_requested_ = true;
  bool batching_changes_ = false;
  bool rebuild_due_ = false;
  bool quit_requested_ = false;
  bool removed_ = false;
  bool started_ = false;
  ScreenStates screen_states_;
};

}  // namespace tovel
