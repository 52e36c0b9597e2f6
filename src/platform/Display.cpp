/*
 * Decides whether the device counts as a tablet, estimating Android's smallest width from pixels
 * and dpi when the system gives none.
 */
#include "platform/Display.hpp"

#include <algorithm>
#include <cmath>

namespace tovel {

int Display::effective_smallest_dp() const {
  if (!is_android()) return 0;
  int dp = smallest_width_dp();
  if (dp > 0) return dp;
  Vec2 s = screen_pixels();
  double px = std::min(s.x, s.y);
  double d = std::max(1.0, dpi());
  // 1200 px at 320 dpi gives 600 dp, which just counts as a tablet.
  double v = std::round(px * 160.0 / d);
  return std::isfinite(v) && v > 0 && v < 1e9 ? static_cast<int>(v) : 0;
}

bool Display::tablet() const {
  if (is_android()) return is_tablet_width(effective_smallest_dp());
  Vec2 w = window_pixels();
  return w.x > w.y;
}

}  // namespace tovel
