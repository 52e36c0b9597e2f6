#pragma once
// The toast banner: one line of text on the message plate near the top of
// the safe area, sliding up into its row. Row 0 holds the numbered-notice
// banner; a toast moves to row 1 while the banner is up.
#include <string>

#include "platform/Geometry.hpp"
#include "shell/FeatureView.hpp"

namespace tovel {

class TipBanner final : public FeatureView {
 public:
  static constexpr double RISE_TIME = 0.24;
  static constexpr double RISE_DISTANCE = 36.0;
  static constexpr double TOP_INSET = 90.0;
  static constexpr double HEIGHT = 68.0;
  static constexpr double ROW_GAP = 8.0;
  static constexpr int FONT_SIZE = 28;
  static constexpr double MAX_WIDTH = 579.0;

  TipBanner() : FeatureView("TipBanner") {}

  bool shown = false;
  // What was laid out last; "" forces a new layout.
  std::string caption;
  double age = 0;
  int lane = 0;
  Rect last_safe{};

  // Keeps the toast's box in step with the scene (layered mode).
  void refresh(bool regular);
  Rect banner_rect(double seconds, int row = 0) const;
  static Rect bounds_for(Rect safe, double seconds, int row = 0);
  // The toast on show.
  void paint() override;
  // One banner on the current drawing target.
  void paint_banner(const std::string& value, double seconds, int row = 0);
};

}  // namespace tovel
