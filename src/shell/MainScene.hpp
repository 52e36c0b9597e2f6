#pragma once
// The one scene the game runs: an immediate-mode host on the 750 x 1334
// portrait canvas. It owns the model, the companion services, the hit
// targets, the dialog, the toasts, the current screen and what else crosses
// screens; each screen family keeps its own state (`state<T>()`), declared
// beside its views.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dungeon/BattleVisuals.hpp"
#include "model/RuntimeState.hpp"
#include "platform/Canvas.hpp"
#include "platform/Display.hpp"
#include "platform/FrameCache.hpp"
#include "platform/InputEvent.hpp"
#include "shell/Controls.hpp"
#include "shell/DestructiveHold.hpp"
#include "model/Dialogue.hpp"
#include "shell/DisplayLayout.hpp"
#include "shell/Interface.hpp"
#include "shell/MemberSelection.hpp"
#include "shell/OriginalArt.hpp"
#include "shell/Palette.hpp"
#include "shell/PopupSlide.hpp"
#include "shell/ReadingPanel.hpp"
#include "shell/SceneAudio.hpp"
#include "shell/SceneCamera.hpp"
#include "shell/SceneNotices.hpp"
#include "shell/ScenePointer.hpp"
#include "shell/ScreenStates.hpp"
#include "shell/SelfTestFlags.hpp"
#include "shell/ShellServices.hpp"
#include "shell/TitleFlow.hpp"
#include "store/AndroidBack.hpp"
#include "store/CloudSave.hpp"
#include "store/TapTapService.hpp"
#include "shell/TavernPassage.hpp"

namespace tovel {

class ArenaLobbyView;
class EquipmentView;
class QuestDayClock;
class TavernView;

class MainScene final : public DisplayLayoutHost {
 public:
  // ---- shared constants ----
  static constexpr double W = 750.0;
  static constexpr double H = 1334.0;
  static constexpr double CAMP_CAMERA_ORIGIN = 270.0;
  // Where the camp's fire, figures, effects and door marker move, at any
  // screen width.
  static constexpr Rect CAMP_MOVING_BAND{-1500, 400, 3750, 360};
  // A second close request this soon after a refused one leaves unsaved.
  static constexpr int64_t SECOND_CLOSE_MS = 10000;
  static const std::vector<std::string> SYSTEM_ENTRIES;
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
  // Called once a frame has been updated and drawn.
  void after_frame();

  // ---- model ----
  std::unique_ptr<RuntimeState> create_model();

  // ---- navigation ----
  void go(const std::string& next_screen, const std::string& member_origin = "", int64_t next_page = 0);

  // ---- stage figures and effects shared by the camp, battle and duel ----
  void battle_number(const std::string& value, Vec2 centre, int size, Color color, int alignment = 1,
                     FontSlot font = FontSlot::BattleNumbers);
  void add_battle_controls();
  // Figure and essence targets over the stage.
  void add_scene_controls();
  Vec2 battle_unit_point(const Value& unit) const;
  void draw_visual_picture(const BattleVisuals::Picture& picture, Vec2 at);
  bool camp_wandering() const;
  void sprite_mirrored(const std::string& key, Rect rect, bool mirrored, Color tint = WHITE);
  bool is_tavern(const std::string& route) const;
  bool is_tavern() const;
  bool battle_transition_active() const;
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
  // A control to change in place (a pooled bag cell's stamps); null when absent.
  HitTarget* control(const std::string& id) { return find_hit_mut(id); }
  double ui_button_offset(const std::string& id) const;
  void cancel_ui_pointer();
  // Presses the control as a press on it would (a view that resolves a
  // press itself, the bag stopping a glide).
  void press_control(const std::string& id);

  // ---- display layout and camera ----
  Rect screen_rect() const;
  Rect safe_screen_rect() const;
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

  // ---- sounds, toasts, notices and the popup slide (the rest on `audio`, `notices` and `popup`) ----
  // UI audio events (2000-2008) and named sounds, in the order played.
  void play_ui_event(int64_t id);
  void play_ui_sound(const std::string& name, double volume = 1.0, double pitch = 1.0);
  void notify(const std::string& text, double duration = 3.0, bool immediate = false);
  void show_source_notice(int64_t id, const Value& values = Value::array(), bool play_audio = true);
  void show_source_banner(int64_t id, const Value& values = Value::array(), bool play_audio = true);
  void paint_popup(const std::function<void()>& paint, bool dialog = false);
  void draw_popup_shade(double alpha = 0.75);
  int64_t modal_token = 0;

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
  // The name-and-amount strip over a held reward cell ({id, amount}).
  void draw_reward_hint(const Value& reward);
  // Brings the reading panel in line with the open card or hides it; the
  // control rebuild calls it last.
  void sync_reading_panel();
  // Offered every pointer event after the control pointer layer.
  bool reading_panel_input(const InputEvent& event, Vec2 point);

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
  TitleFlow title_flow{*this};
  Dialogue dialogue;
  TavernPassage tavern_passage;

  // 2. Made during start-up or later.
  SceneAudio audio{*this};
  std::map<std::string, Rect> button_rects;
  std::unique_ptr<Interface> interface;
  bool uses_ui_layers = false;
  ArenaLobbyView* arena_lobby = nullptr;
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
  Value ui_routes = Value::object();

  // 4. Clocks and switches.
  double elapsed = 0.0;
  bool fixed_time = false;
  bool suspended = false;
  bool offline_presented = true;
  bool auto_hints = true;
  bool audio_enabled = false;
  std::string reported_error;
  int64_t last_team_level = 1;

  // 5. Development switches.
  DevRuns dev_runs;
  // A runtime run's swap of the model for one reopened from its slot.
  void swap_model(std::unique_ptr<RuntimeState> next);

  // 6. Pointer and controls.
  ScenePointer pointer{*this};

  // 7. Popups, toasts and dialogs.
  PopupSlide popup{*this};
  SceneNotices notices{*this};
  // Hold-to-confirm of the destructive dialogs (rune deletion, sales).
  DestructiveHold destructive_hold{*this};
  // The clipped, scrolling body of the open card (made on first use).
  std::unique_ptr<ReadingPanel> reading_panel;
  std::map<std::string, int> content_styles;  // image key -> nine-slice margin of its first use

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
  bool load_ui_data();
  void build_controls();
  void replace_moving_targets();
  friend class PopupSlide;
  // Pointer dispatch (MainSceneInput.cpp); the pointer asks for redraws.
  friend class ScenePointer;
  bool scene_input(const InputEvent& event, Vec2 point);
  bool control_input(const InputEvent& event, Vec2 point);
  void unhandled_input(const InputEvent& event, Vec2 point);
  HitTarget* control_at(Vec2 point);
  HitTarget* find_hit_mut(const std::string& id);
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
