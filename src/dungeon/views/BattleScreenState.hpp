#pragma once
// What the battle screens show between frames: the walk out and the
// arrival, the departure, the result screen's walk, coins and fragments,
// the inspected foe and the encouragement tap, and the battle companions
// (the run out, the leftovers' replay, the falling chests). Presentation
// only.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "base/Value.hpp"
#include "model/RuntimeState.hpp"
#include "platform/Geometry.hpp"
#include "shell/BattleCompanions.hpp"

namespace tovel {

struct BattleScreenState {
  static constexpr double RETREAT_ARROW_TRAVEL = 8.0;
  static constexpr double RETREAT_ARROW_PERIOD = 1.2;
  static constexpr double BATTLE_ARRIVAL_DURATION = 3.5;
  static constexpr double BATTLE_ARRIVAL_HOLD = 2.5;  // time left at which the entry action runs
  static constexpr double BATTLE_EXIT_FADE = 3.0;
  static constexpr double BATTLE_CAMP_REVEAL = 6.5;
  static constexpr double BATTLE_RETURN_FADE = 2.0;
  static constexpr double BATTLE_RETURN_ORIGIN = 700.0;
  static constexpr double ENCOURAGE_SLOP = 12.0;
  static constexpr double COIN_GROUND_Y = 614.5;
  static constexpr double RESULT_WALK_AT = 0.7;
  static constexpr double REWARD_EXIT_AT = 6.0;
  static constexpr double VICTORY_NOTICE_AT = 0.5;
  static constexpr double QUEST_REWARD_AT = 1.0;
  BattleApproach battle_approach;
  BattleRemains battle_remains;
  QuestChestView quest_chests;
  // The arrival: seconds left of its black-out, the entry it holds back and
  // where the camp camera stood.
  double battle_arrival_left = 0.0;
  std::function<bool()> battle_entry_action;
  double battle_arrival_origin = 0.0;
  double battle_departure_age = -1.0;
  double battle_caption_shift = 0.0;
  // Heroes walking off the stage during the departure, by uid text:
  // {point [x, y], speed, facing, age, state, teacher}.
  Value battle_exit_runners = Value::object();
  // The result screen.
  double battle_result_age = 0.0;
  Value battle_result_fragments = Value::array();
  std::optional<CampActorState> battle_result_walk;
  bool battle_auto_exit_tried = false;
  bool battle_victory_cues = false;
  double battle_coin_total = 0.0;
  double battle_coin_display = 0.0;
  double battle_coin_notice = 0.0;
  Value battle_coin_pickups = Value::array();
  Value battle_coin_landings = Value::object();  // tokens whose landing sounded
  Value coin_sweep = Value::object();
  int64_t coin_sweep_start_count = 0;
  Vec2 coin_pointer{};
  bool coin_pointer_active = false;
  Value announced_tower_items = Value::object();
  // The fight.
  int64_t inspected_foe_uid = 0;
  bool encourage_pending = false;
  Vec2 encourage_point{};
  bool encourage_dragged = false;
  // Stands in for the battle mood's encouragement of a tap point when set
  // (tests count the taps through it); true when the tap cheered.
  std::function<bool(Vec2)> encourage_at;
  int64_t encourage_count = 0;
  // The close-up on a fleeing hero: shown, and where its layer stands.
  bool escape_camera_layer_visible = false;
  Vec2 escape_layer_position{};
  double escape_camera_focus_x = 0.0;
  // The damage ranking's mode ("total" or "dps").
  std::string battle_rank_mode = "total";
  // The battle's additive light: one pooled sprite per glowing visual
  // object, kept by object id; hidden ones go once the pool passes the trim.
  struct GlowSprite {
    bool visible = false;
    std::string image;
    Rect rect{};
    Color tint = WHITE;
    double rotation = 0;
    bool flip_h = false;
    bool flip_v = false;
  };
  static constexpr size_t GLOW_POOL_TRIM = 32;
  std::map<int64_t, GlowSprite> glow_pool;
};

}  // namespace tovel
