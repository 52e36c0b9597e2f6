#pragma once
// The battle screen ("battle": floor, likes, damage per second, countdown,
// the timeout banner and the inspected enemy's panel) and the result screen
// ("dungeon_result": coins, chests, the outcome banner and the claim button).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/Value.hpp"
#include "platform/Canvas.hpp"
#include "platform/InputEvent.hpp"
#include "shell/FeatureView.hpp"

namespace tovel {

namespace Dungeon {
class BattleHost;
}
namespace BattleRanking {
struct Scene;
}

class BattleView final : public FeatureView {
 public:
  // The retreat button over the fight.
  static constexpr Rect BATTLE_RETREAT{155, 557, 124, 50};
  // Markers this view reads from the interface layout.
  static inline const std::vector<std::string> MARKERS = {"ClaimAndExit", "BattleRecords"};

  static constexpr double BATTLE_CAPTION_JITTER = 0.07;

  BattleView() : FeatureView("BattleView") {}
  // The scene's battle view (its interface is made on first use).
  static BattleView& of(MainScene& ui);
  void paint() override;
  bool bind_primary() override;
  void on_enter(const std::string& from, const std::string& to) override;

  // Dungeon entry, departure and result (BattleFlow.cpp).
  // Holds the battle's start until the arrival has gone black.
  void request_battle_entry(std::function<bool()> begin);
  void open_dungeon();
  void start_dungeon();
  // The party's run out of the camp and the arrival's black-out; the frame
  // stops (`stop_frame`) on the fully black frame before the entry runs.
  void advance_battle_arrival(double& combat_delta, bool& stop_frame);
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
  int64_t battle_loot_overflow() const;
  // The close-up on a fleeing hero.
  static bool battle_escape_focus(const MainScene& ui);
  // True while the close-up on a fleeing hero shows (the frame is drawn again).
  bool update_escape_camera();
  void draw_escape_stage();
  void pickup_essence(int64_t id);
  // The result screen.
  void advance_result_screen(double delta);
  void advance_battle_result(double previous_age);
  bool battle_result_has_manual_exit() const;
  bool battle_result_press_ready() const;
  // A positional result-screen sound at the canvas centre.
  void play_result_node(const std::string& node);
  // The battle camera and shake (BattleStage.cpp); the shake also places the
  // scene's figure targets.
  double battle_camera() const;
  static double battle_scene_shake(const MainScene& ui, double extra = 0);
  // What the damage ranking reads of the scene.
  BattleRanking::Scene ranking_scene() const;

  // Where the damage per second and the countdown stand in the safe area.
  Value battle_hud_anchors() const;
  void draw_battle_hud();
  void draw_battle_foe(const Value& enemy);
  void draw_battle_dot(Rect rect, bool selected);
  void draw_battle_result();
  // The hero panel of the member screen opened from a battle (`member`, the
  // displayed member); the arena's duel view shares the identity and bars.
  static bool hero_can_show_traits(const MainScene& ui, const Value& member);
  void draw_battle_hero(const Value& member);
  void draw_hero_identity(const std::string& name, const std::vector<std::string>& layers,
                          const std::string& subtitle, const std::string& level_text, Color name_color);
  void draw_battle_hero_bar(const std::string& label, double value, double maximum, double y);
  // The retreat button over the fight and the inspected enemy
  // (BattleFoes.cpp); the likes give way to the enemy's panel on a phone.
  bool battle_retreat_visible() const;
  Rect battle_retreat_rect() const;
  double battle_retreat_arrow_offset() const;
  void draw_battle_retreat();
  std::vector<Value> battle_selection_pool() const;
  Value inspected_foe() const;
  Rect foe_screen_rect(const Value& enemy) const;
  void select_battle_foe(int64_t uid);
  void clear_foe_inspection();
  Rect battle_foe_tab(int64_t index, int64_t count, int64_t uid) const;
  bool battle_likes_visible() const;
  // The result screen's stage (BattleResult.cpp): the standing heroes'
  // walk, the fading fragments, a landed quest chest's opening.
  void advance_result_walk(double delta);
  void advance_result_fragments(double delta);
  void open_quest_chest(int64_t iid);
  // The run's coins on the result screen (BattleCoins.cpp): whether some
  // still wait, each coin's seconds since it began to fall, whether it lies
  // on the ground and its canvas point, its pickup, the total's notice.
  bool battle_coins_waiting() const;
  // Sweeps the landed coins a stroke from `from` to `to` crosses; true when
  // one was picked.
  bool collect_coin_stroke(Vec2 from, Vec2 to);
  // The result screen's pointer: coin sweeps, chest hover and the leaving tap.
  bool coin_input(const InputEvent& event, Vec2 point);
  double battle_coin_age(const Value& coin) const;
  bool battle_coin_landed(const Value& coin) const;
  Vec2 battle_coin_point(const Value& coin) const;
  void show_coin_pickup(const Value& coin);
  // Pays the coins swept on the result screen ("coin_claim") before a save;
  // false when that commit fails.
  bool commit_swept_coins();
  void update_battle_coin_notice(double delta);
  void advance_coin_presentation(double delta);
  // The stage under the battle screens (BattleStage.cpp): backdrop, hazards
  // in front of or behind the ground, the figures and what flies over them.
  void draw_battle_stage();
  void draw_dungeon_hazards(bool behind_ground);
  void draw_dungeon_actors();
  // One visual object at its canvas point; `host` is the live run or the
  // replay it belongs to.
  void draw_battle_visual_object(const Value& object, double extra, Dungeon::BattleHost& host);
  // The additive light over the stage (BattleGlow.cpp): refreshed each
  // frame, drawn under every panel.
  void update_battle_glow();
  void draw_battle_glow();
};

}  // namespace tovel
