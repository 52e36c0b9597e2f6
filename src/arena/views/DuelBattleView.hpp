#pragma once
// The duel screen: a scene of its own over the main scene for one duel. It
// drives a DuelBattle on the frame time (demo and computer duels) or on
// what a networked caller feeds it, takes the player's likes, taps and
// retreat, shows the result and rating pages, walks the team off and tells
// the lobby through its events. Runs without a main scene too (the
// standalone demo): then it draws with its own textures and shows only a
// selected fighter's name.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "arena/ArenaPve.hpp"
#include "arena/DuelBattle.hpp"
#include "arena/DuelLockstep.hpp"
#include "base/Rng.hpp"
#include "base/Value.hpp"
#include "platform/Canvas.hpp"
#include "platform/Geometry.hpp"
#include "platform/InputEvent.hpp"
#include "shell/FeatureView.hpp"

namespace tovel {

class Clock;

class DuelBattleView final : public FeatureView {
 public:
  // Practice and ranked duels are driven by the online client through
  // `apply_input`; the view itself only runs demo and computer duels.
  enum class Mode { DEMO, PVE, PRACTICE, RANKED };

  static constexpr double FOOT_Y = 634.0;
  static constexpr int64_t LIKE_COOLDOWN_MS = 200;
  static constexpr double TAP_SLOP = 18.0;
  static constexpr double EFFECT_LIFE = 1.0;
  static constexpr double LEAVE_TIP_TIME = 3.24;
  static constexpr double DRAW_ORDER = 1001;
  static constexpr const char* CONFIRMING = "正在确认战斗结果…";
  static constexpr int64_t LIKE_ACTOR = 199;
  static constexpr int64_t SLEEP_ACTOR = 82;
  static constexpr Color LEFT_COLOR{0x54 / 255.0f, 0x99 / 255.0f, 0xed / 255.0f, 1};
  static constexpr Color RIGHT_COLOR{0xee / 255.0f, 0x5d / 255.0f, 0x5b / 255.0f, 1};
  static constexpr Color WINNER_GOLD{0.95f, 0.78f, 0.3f, 1};
  static constexpr Color STAR_GOLD{1.0f, 0.8f, 0.35f, 1};
  static constexpr Color HURT_TINT{1.4f, 0.86f, 0.72f, 1};
  static inline const std::array<const char*, 8> POSES = {"stand", "move", "attack", "skill",
                                                          "skill2", "sleep", "die", "win"};

  struct Events {
    std::function<void(bool won, int64_t rating_change)> settled;
    std::function<void()> like_requested;
    std::function<void()> local_like_feedback;
    std::function<void(int64_t side)> retreat_requested;
    std::function<void(int64_t side)> room_leave_requested;
    std::function<void()> exited;
    std::function<void()> sync_failed;
  };

  // What one step of a duel brings from outside the player's own taps: a
  // networked frame (its number, the duel time it reaches and the likes of
  // both seats) or a like made on this device (frame -1, time kept), and
  // the opponent's retreat or departure from the room.
  struct StepInput {
    int64_t frame = -1;
    double time = -1;  // duel time reached before the likes; below 0 keeps the time
    std::array<bool, 2> likes{false, false};
    int64_t retreat_side = -1;
    int64_t left_side = -1;
  };

  struct Heart {
    double age = 0;
    Vec2 origin;  // the visuals' own coordinates (y counted from the bottom)
    int64_t rise = 0;
    bool rallied = false;
  };
  struct Star {
    double age = 0;
    int64_t side = 1;
    double offset = 0, rise = 0, size = 1;
  };

  // `ui` is the main scene the duel covers, or none for the standalone run;
  // `textures` draws the standalone run.
  DuelBattleView(const arena::DuelTables& tables, const Clock& clock, MainScene* host = nullptr,
                 Textures* textures = nullptr);
  ~DuelBattleView() override;

  Events events;

  // ---- starts ----
  void start(const std::string& left_name, const std::string& right_name, int64_t seed_value, int64_t local_side = 0,
             int64_t initial_rating = 1200, const std::vector<int64_t>& roles = {});
  void start_pve(const std::string& player_name, int64_t rating, const std::vector<arena::FighterConfig>& player_team,
                 const ArenaPve::Opponent& opponent, int64_t seed_value);
  // Networked duels from the online client's match record: a practice duel
  // plays the room's frames from `frame_source` in lockstep; a ranked one
  // runs by the clock from the agreed start and waits for the official result.
  using FrameSource = std::function<std::map<int64_t, int64_t>()>;
  void start_practice(const Value& match_info, FrameSource frame_source);
  void start_ranked(const Value& match_info);
  // The server's result of a ranked duel; only the first counts.
  void apply_ranked_result(const Value& result);
  // The common reset of every start; networked starts set up the duel
  // themselves and then call this with their mode and seat ratings.
  void reset(Mode kind, int64_t side, int64_t rating, std::array<int64_t, 2> ratings);

  // ---- frame loop ----
  void update(double delta);
  // The whole screen on the frame's canvas (output pixels when standalone).
  void draw(Canvas& canvas);
  void paint() override;
  // Pointer input in window pixels; true when taken.
  bool handle_input(const InputEvent& event);
  // A point already in arena units.
  void press(Vec2 point);
  void release(Vec2 point, bool cancelled);

  // ---- inputs from outside ----
  void apply_input(const StepInput& input);
  void like_press(Vec2 point);
  void surrender();
  void opponent_retreat_started(int64_t side);
  void room_player_left(int64_t side);
  void clear_fighter_selection();
  void select_fighter(int64_t index);

  // ---- what the lobby and tests read ----
  bool started() const { return started_; }
  bool running() const { return running_; }
  Mode mode() const { return mode_; }
  const arena::DuelBattle& battle() const { return battle_; }
  int64_t local_side() const { return local_side_; }
  int64_t opponent_side() const { return 1 - local_side_; }
  int64_t local_battle_likes() const { return battle_.likes()[static_cast<size_t>(local_side_)]; }
  int64_t rating_change() const;
  int64_t new_rating() const;
  const Value& official_result() const { return official_; }
  const arena::DuelLockstep& lockstep() const { return lockstep_; }
  int64_t result_page() const { return result_page_; }
  bool walking_off() const;
  double walk_off_age() const;
  int64_t selected() const { return selected_; }
  const Value& chip_record() const { return chip_record_; }
  int64_t held_chip() const { return held_chip_; }
  const std::vector<Heart>& hearts() const { return hearts_; }
  const std::vector<Star>& stars() const { return stars_; }
  double leave_tip_age() const { return leave_tip_age_; }
  bool opponent_left() const { return opponent_left_; }
  const std::vector<std::string>& warm_up() const { return warm_up_; }
  const std::array<int64_t, 2>& seat_ratings() const { return seat_ratings_; }

  // ---- layout in arena units ----
  struct Frame {
    CanvasTransform arena;  // arena units -> output pixels
    Rect visible;
    Rect safe;
    bool landscape = false;
  };
  Frame frame() const;
  Rect like_counter_rect(int64_t side) const;
  Rect retreat_rect() const;
  Rect nameplate_rect(int64_t side, double width) const;
  Rect ranking_name_rect(size_t row) const;
  std::string pose_image(const arena::Fighter& f, double* x = nullptr, bool* facing_left = nullptr) const;

  // The output size the standalone run draws to (set by its host).
  Vec2 viewport{750, 1334};

 private:
  void play_like(int64_t side, int64_t frame);
  void start_networked(Mode kind, const Value& match_info);
  void show_official_result();
  bool awaiting_official() const { return mode_ == Mode::RANKED && official_.empty(); }
  void reached_result();
  void begin_opponent_walk(int64_t side);
  void turn_result_page();
  void fight_tap(Vec2 point);
  void rebuild_chip_record();
  Vec2 to_arena(Vec2 window_pixels) const;
  int64_t clock_ms() const;
  const Texture* image(const std::string& key) const;
  std::vector<std::string> sequence(const std::string& prefix) const;

  // Drawing.
  void draw_backdrop(Canvas& c, const Frame& f);
  void draw_fighter(Canvas& c, const Frame& f, const arena::Fighter& fighter);
  void draw_plates(Canvas& c, const Frame& f);
  void draw_likes(Canvas& c, const Frame& f);
  void draw_numbers(Canvas& c);
  void draw_ranking(Canvas& c, const Frame& f);
  void draw_details(Canvas& c);
  void draw_centre(Canvas& c, const Frame& f);
  void draw_leave_tip(Canvas& c, const Frame& f);
  void label(Canvas& c, const std::string& text, Vec2 centre, int size, Color color, double width = 0,
             int minimum = 0, double alpha = 1);
  void line_text(Canvas& c, const std::string& text, double x, double y, int size, Color color, double width,
                 bool right, int minimum, bool centred = false);
  void nine(Canvas& c, const std::string& key, Rect r, int margin);

  const arena::DuelTables* tables_;
  const Clock* clock_;
  Textures* textures_;
  arena::DuelBattle battle_;
  // Lockstep play of a practice room's frames into battle_.
  arena::DuelLockstep lockstep_{battle_};
  FrameSource frame_source_;
  int64_t start_local_ms_ = 0;
  Value official_ = Value::object();
  Mode mode_ = Mode::DEMO;
  bool started_ = false;
  bool running_ = false;
  bool settled_ = false;
  bool exit_sent_ = false;
  int64_t local_side_ = 0;
  int64_t initial_rating_ = 0;
  std::array<int64_t, 2> seat_ratings_{0, 0};
  int64_t last_like_press_ms_ = -10000;
  double time_given_ = 0;  // duel time already given by a networked caller
  int64_t result_page_ = 0;
  bool opponent_left_ = false;
  int64_t pending_retreat_ = -1;
  double leave_tip_age_ = -1;
  std::vector<Heart> hearts_;
  std::vector<Star> stars_;
  std::vector<std::string> warm_up_;
  // Selection and press state.
  int64_t selected_ = -1;
  Value chip_record_ = Value::object();
  int64_t held_chip_ = -1;
  bool result_armed_ = false;
  bool fight_armed_ = false;
  Vec2 press_point_{};
  bool pointer_down_ = false;
  // Hearts and stars draw from here, never from the duel's generator.
  Rng presentation_;
};

}  // namespace tovel
