#pragma once
// The camp screen ("adventure") under the camp scene: the frontline roster,
// permit, training, quest-board and dungeon buttons, the camp's status
// lines and the hopping badge of the formation in force.
#include <string>
#include <vector>

#include "base/Value.hpp"
#include "platform/Geometry.hpp"
#include "shell/FeatureView.hpp"

namespace tovel {

class RuntimeState;

class AdventureView final : public FeatureView {
 public:
  static inline const std::vector<std::string> MARKERS = {"Frontline", "Permit", "Training", "Quests", "Dungeon"};
  static constexpr Rect FORMATION_BADGE{344, 793, 54, 48};
  static constexpr double BADGE_PERIOD = 5.8;
  static constexpr double BADGE_REST = 5.0;
  static constexpr double BADGE_HOP = 0.4;
  static constexpr double BADGE_HEIGHT = 15.0;

  AdventureView() : FeatureView("AdventureView") {}
  void paint() override;
  bool bind_panel() override;

  // Seconds the badge has been shown; it hops twice at the end of every
  // period and stands still while held.
  double formation_badge_age = 0;
  // How far the badge is lifted at an age.
  static double badge_lift(double age);
  Rect formation_badge_rect() const;
  void advance_formation_badge(double delta);

  // The four status values, each in its UI text.
  std::vector<std::string> camp_status_lines() const;
  std::string camp_certificate_label() const;

  bool bind_primary() override;
  void on_enter(const std::string& from, const std::string& to) override;

  // The quest board (route "quests") and a commission's window over it.
  void draw_quest_board();
  void draw_quest_detail();
  // What reward cell `index` (0..6) of a commission's raw row shows: {id,
  // icon, amount, count}; empty when the cell holds nothing.
  static Value quest_reward(const RuntimeState& m, const Value& raw, int64_t index);
  static constexpr Rect quest_reward_rect(int64_t index) {
    return {147.0 + 66.0 * static_cast<double>(index), 687, 60, 60};
  }
  static constexpr Rect quest_board_rect(int64_t index) {
    return {134.0 + 82.0 * static_cast<double>(index % 6), 578.0 + 82.0 * static_cast<double>(index / 6), 72, 72};
  }

  // The camp stage's figures (CampFigures.cpp): warriors and teachers from
  // their poses, a battle's runners over the camp underlay, the fire.
  void draw_camp_actor_pose(const Value& member, const Value& pose, Vec2 foot, bool walking);
  void draw_camp_sleep(Vec2 foot, double sleep_age);
  void draw_camp_figures(bool camp_underlay, double camera);
  void draw_camp_fire(double x, double y);

  // Commissions (AdventureDialogs.cpp): the window of one, its close and its
  // start (which warns first when the drops may not fit the warehouse).
  void quest_dialog(int64_t uid);
  void close_quest_detail();
  void request_quest_start(int64_t uid);
  // The permit window, the exam application and its confirm.
  std::string next_permit_name() const;
  void certificate_dialog();
  void request_permit_application();
  void confirm_exam_application();

 private:
  void draw_adventure();
  void draw_formation_badge();
  std::string ui_text(int64_t row) const;
};

}  // namespace tovel
