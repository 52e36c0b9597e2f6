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

 private:
  void draw_adventure();
  void draw_formation_badge();
  std::string ui_text(int64_t row) const;
};

}  // namespace tovel
