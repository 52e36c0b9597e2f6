/*
 * Turns a drag or a timed move into the horizontal offset x, with its end points limited by
 * StageBounds. A press runs through begin, move, release and finish_frame, and suppress_release
 * carries along that chain the fact that it travelled too far to be a tap. focus_on sets up a move
 * that advance_focus plays out, and a drag takes over from it by zeroing focus_left.
 */
#include "shell/SceneCamera.hpp"

#include <algorithm>
#include <cmath>

#include "base/StageBounds.hpp"

namespace tovel {

double SceneCamera::constrain(double offset, double span) { return StageBounds::constrain(offset, span); }

void SceneCamera::set_visible_width(double span) {
  visible_width = std::isfinite(span) ? std::max(750.0, span) : 750.0;
  x = constrain(x, visible_width);
  focus_left = 0;
  cancel();
}

void SceneCamera::reset() {
  manual = false;
  x = 0;
  focus_left = 0;
  cancel();
}

void SceneCamera::configure(const std::string& next_context) {
  if (next_context == context) return;
  reset();
  context = next_context;
}

void SceneCamera::cancel() {
  tracking = false;
  dragging = false;
  suppress_release = false;
  release_pending = false;
}

void SceneCamera::focus_on(double offset, double current_x) {
  manual = true;
  x = constrain(current_x, visible_width);
  double target = constrain(offset, visible_width);
  focus_left = 0;
  if (target == x) return;
  focus_start = x;
  focus_target = target;
  focus_left = FOCUS_SECONDS;
}

void SceneCamera::advance_focus(double delta) {
  if (!(focus_left > 0)) return;
  focus_left = std::max(0.0, focus_left - (std::isfinite(delta) ? delta : 0.0));
  double t = focus_left / FOCUS_SECONDS;
  // t falls from 1 to 0, so the move starts fast and settles gently: at half time, 1 - 0.125 puts
  // it 87.5% of the way.
  x = focus_start + (focus_target - focus_start) * (1 - t * t * t);
}

void SceneCamera::begin(Vec2 point, double current_x, bool allowed) {
  cancel();
  tracking = allowed;
  start_point = point;
  start_x = constrain(current_x, visible_width);
}

bool SceneCamera::move(Vec2 point) {
  if (!tracking) return false;
  double dx = point.x - start_point.x, dy = point.y - start_point.y;
  // Distance in any direction rules out a tap, but only a mainly sideways move pans: 10 across and
  // 10 down suppresses the release without dragging.
  if (std::hypot(dx, dy) > DRAG_THRESHOLD) suppress_release = true;
  if (!dragging && std::fabs(dx) > DRAG_THRESHOLD && std::fabs(dx) > std::fabs(dy)) dragging = true;
  if (!dragging) return false;
  focus_left = 0;
  manual = true;
  suppress_release = true;
  // The stage follows the finger.
  x = constrain(start_x + start_point.x - point.x, visible_width);
  return true;
}

bool SceneCamera::release(Vec2 point) {
  if (tracking && std::hypot(point.x - start_point.x, point.y - start_point.y) > DRAG_THRESHOLD) {
    suppress_release = true;
  }
  bool result = dragging || suppress_release;
  tracking = false;
  dragging = false;
  release_pending = suppress_release;
  return result;
}

// Clearing waits until here so that suppress_release can still be read after release returns.
void SceneCamera::finish_frame() {
  if (!release_pending) return;
  release_pending = false;
  suppress_release = false;
}

}  // namespace tovel
