#pragma once
// The achievement book: earned entries first, then the locked ones still on
// show, six to a page, each with its icon, name, earned mark and a one-line
// condition that slides when it does not fit.
#include <cstdint>
#include <string>

#include "shell/FeatureView.hpp"

namespace tovel {

class AchievementsView final : public FeatureView {
 public:
  static constexpr int64_t PAGE_SIZE = 6;
  static constexpr int DESCRIPTION_SIZE = 19;
  static constexpr double DESCRIPTION_HEIGHT = 24.0;
  static constexpr double SCROLL_SPEED = 26.0;
  static constexpr double SCROLL_PAUSE = 0.9;

  AchievementsView() : FeatureView("AchievementsView") {}
  void paint() override;
  bool bind_primary() override;
  void on_enter(const std::string& from, const std::string& to) override;

  // The entries shown: earned in file order, then locked ones not hidden.
  Value rows() const;
  static int64_t page_count(int64_t entries);
  Rect row_rect(int64_t index) const;
  void turn(int64_t delta);
  void reset_marquee();
  // How far a condition `overflow` px too wide has slid after `seconds`:
  // a rest at each end, then a slide at SCROLL_SPEED, whole pixels.
  static double marquee_offset(double overflow, double seconds);

  int64_t page = 0;
  bool scrolls_descriptions = false;
  double marquee_started = 0.0;

 private:
  void draw_row(const Value& entry, int64_t slot);
};

}  // namespace tovel
