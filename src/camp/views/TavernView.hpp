#pragma once
// The tavern's screens and the room behind them: the panel with sales and
// status, the guest card and its recruitment, the drink and contract cards,
// the lamp picker and the lights screen, the expansion screen and the
// renovation show; the room (counter, sign, speaker, cat, guests, lamps and
// their beams) and the lamps taken by touch.
#include <cstdint>
#include <string>
#include <vector>

#include "base/Value.hpp"
#include "platform/Canvas.hpp"
#include "platform/InputEvent.hpp"
#include "shell/FeatureView.hpp"

namespace tovel {

class TavernView final : public FeatureView {
 public:
  static inline const std::vector<std::string> MARKERS = {"Expand", "Recruit"};
  static constexpr Rect TAVERN_INFO{89.5, 1124.5, 461, 55};
  static constexpr Rect LEAVE_TAVERN{89.5, 1204.5, 461, 55};
  static constexpr Rect BACK_TAVERN{90, 1213, 461, 55};
  // Where the room moves from frame to frame: from the top of the tallest
  // speaker to the foot of a warrior guest's frame.
  static constexpr double PEOPLE_BAND_TOP = 450;
  static constexpr double PEOPLE_BAND_HEIGHT = 280;
  static constexpr Color FIXED_NAME{0.713725f, 0.568627f, 0.223529f, 1};
  static constexpr Color DARK_SWATCH{45 / 255.0f, 43 / 255.0f, 39 / 255.0f, 1};
  static constexpr Color LIGHT_SWATCHES[8] = {{1, 0.9f, 0.7f, 1},  {1, 0.3f, 0.15f, 1}, {1, 0.55f, 0.2f, 1},
                                              {1, 0.85f, 0.2f, 1}, {0.3f, 1, 0.2f, 1},  {0.2f, 1, 1, 1},
                                              {0.25f, 0.4f, 1, 1}, {0.75f, 0.2f, 1, 1}};
  static constexpr const char* LIGHT_NAMES[8] = {"白", "红", "橙", "黄", "绿", "青", "蓝", "紫"};

  TavernView() : FeatureView("TavernView") {}
  void paint() override;
  bool bind_primary() override;
  bool bind_panel() override;
  // Leaving a tavern screen drops a lamp held by the pointer.
  void on_leave(const std::string& from, const std::string& to) override;

  // ---- the panel ----
  Rect refresh_rect() const;
  // The visitor refresh: the first refresh item in the bag (iid, 0 when
  // none) and its name, the box that spends it, and its confirm.
  int64_t refresh_item_iid() const;
  std::string refresh_item_name() const;
  void request_refresh();
  void finish_refresh(int64_t iid);
  void draw_tavern();
  std::vector<std::string> tavern_status_lines() const;
  void tavern_information();
  // The expansion screen: what the level offers and what the next costs.
  void draw_expand();
  // The expansion's levels, whether a next one exists, and its confirm (or
  // the licence it still needs).
  static constexpr const char* TAVERN_LEVELS = "3_酒吧等级配置表_Table";
  bool can_expand_tavern() const;
  void expand_dialog();
  // The renovation show (TavernRenovation.cpp). Seconds into the show: the
  // builders, the switch to the new level, the music's return and the end.
  static constexpr double RENOVATION_SOUNDS = 2.5;
  static constexpr double RENOVATION_SWITCH = 5.5;
  static constexpr double RENOVATION_MUSIC_BACK = 7.0;
  static constexpr double RENOVATION_END = 9.0;
  // Summed frame times fall just short of the marks (55 frames of 0.1 s make
  // 5.4999…), so every comparison with them allows this much.
  static constexpr double RENOVATION_TOLERANCE = 1e-6;
  // The confirmed expansion: true when the model expanded and the show began.
  bool start_renovation();
  void advance_renovation(double delta);
  // The show's darkness, caption and banners, over every other overlay.
  void draw_renovation();
  // The level the screens show: the old one until the show's switch.
  int64_t shown_level() const;
  void draw_lights();
  void choose_light(int64_t index);

  // ---- the guest card ----
  void show_guest(int64_t index, bool play_cue = true);
  void close_guest();
  void request_guest_recruit();
  void confirm_guest_recruit(int64_t uid);
  const Value* selected_guest() const;
  void draw_guest();
  void draw_guest_trait(const Value& guest, int64_t slot, bool held);
  void draw_guest_trait_hint(const Value& guest, int64_t slot);
  std::string guest_quote(const Value& guest) const;
  std::string guest_stats(const Value& guest, bool shortened) const;
  Rect guest_body_rect(int64_t index) const;
  Rect guest_dot_rect(int64_t index) const;
  // The guests' targets exist only once their entry walk is over.
  void add_guest_controls();
  void update_guest_controls();

  // ---- trade cards and the lamp picker ----
  void draw_trade_modal();
  void draw_lamp_picker();
  // The record card outside the live game.
  void draw_record_modal();
  // A picker swatch (colour from 1) for the lamp the dialog names.
  bool choose_lamp_color(int64_t color);
  // A confirmed trade card: stocks ("drink"), unstocks or signs
  // ("contract") and reports it.
  void confirm_trade(const std::string& action, int64_t index);
  Rect lamp_color_rect(int64_t index) const { return {169.5 + 54.0 * static_cast<double>(index), 680, 33, 48}; }

  // ---- the record player ----
  Rect record_player_rect() const;
  void toggle_record_player();
  // The notice of the record now playing, or of the player falling silent.
  void show_record_switch();

  // ---- lamps by touch ----
  double lamp_display_x(int64_t slot) const;
  Rect lamp_hit_rect(int64_t slot) const;
  void lamp_click(int64_t slot);
  void add_lamp_controls();
  void play_lamp_switch();
  void clear_lamp_pointer();
  // Offered every pointer event before the controls; true when used.
  bool handle_lamp_pointer(const InputEvent& event, Vec2 point);

  // ---- the room ----
  // The art level: the tavern level, the old one while a renovation is young.
  int64_t art_level() const;
  Rect tavern_speaker_rect(int64_t level = 0) const;
  bool record_player_installed() const;
  // What stays still between rebuilds: walls, counter and sign.
  void draw_tavern_stage();
  // The lamps, and their beams added on top of one another.
  void draw_tavern_lamps();
  void draw_tavern_beams();
  // Drawn every frame: the pulsing speaker, the cat, the guests and the floor
  // in front of them, and the arrow over the chosen guest.
  void draw_tavern_speaker();
  void draw_tavern_people();
  // The whole room, in its layering order.
  void draw_room();
};

}  // namespace tovel
