/*
 * Clamps a pan offset to limits that tighten as the view widens.
 */
#include "base/StageBounds.hpp"

#include <algorithm>
#include <cmath>

namespace tovel::StageBounds {

double constrain(double offset, double visible_width) {
  const double width = std::isfinite(visible_width) ? visible_width : 750.0;
  const double extra = std::max(0.0, width - 750) / 2;
  // Width 950 gives 100 to 650; capping at 375 keeps lo <= hi, as std::clamp requires.
  const double lo = std::min(375.0, extra), hi = std::max(375.0, 750 - extra);
  if (!std::isfinite(offset)) return lo;
  return std::clamp(offset, lo, hi);
}

}  // namespace tovel::StageBounds
