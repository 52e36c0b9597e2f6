/*
 * Turns pointer events and elapsed time into one scroll offset over a list of fixed-height rows.
 * configure sets the content and decides where the offset lands, handle_pointer moves it by wheel,
 * by dragging the text or by the bar, and advance carries on the glide a release may have started.
 * These ways of scrolling share the offset, and stop_scroll ends a running one before a new press
 * or wheel step takes over. The offset is clamped between 0 and bottom(), which follows the row
 * count and the panel height.
 */
#include "shell/ReadingPanel.hpp"

#include <algorithm>
#include <cmath>

namespace tovel {

double ReadingPanel::bottom() const {
  return std::max(0.0, static_cast<double>(rows_.size()) * LINE_HEIGHT - rect_.h);
}

void ReadingPanel::configure(const std::string& owner_key, Rect rect, const std::vector<ContentRow>& rows,
                             bool jump_to_bottom, bool inertia) {
  const bool new_owner = owner_key != owner_key_;
  // Must be read before rect_ and rows_ change, since at_bottom measures the old content. Text
  // that fitted without a bar also counts as at the bottom, so when the same owner's rows outgrow
  // the panel the view goes to the last ones.
  const bool following = at_bottom();
  const double old_offset = offset_;
  if (new_owner || inertia != inertia_ || !visible_) stop_scroll();
  rect_ = rect;
  owner_key_ = owner_key;
  inertia_ = inertia;
  visible_ = true;
  if (rows != rows_) rows_ = rows;
  if (jump_to_bottom || (!new_owner && following)) {
    offset_ = bottom();
  } else if (new_owner) {
    offset_ = 0;
  } else {
    offset_ = std::clamp(old_offset, 0.0, bottom());
  }
}

void ReadingPanel::hide() {
  if (visible_) stop_scroll();
  visible_ = false;
  owner_key_.clear();
}

void ReadingPanel::stop_scroll() {
  dragging_ = false;
  bar_dragging_ = false;
  gliding_ = false;
  glide_velocity_ = 0;
}

// With a panel 400 high and 20 rows the total is 800, so the thumb is 200 high; at offset 200 of
// 400 it sits 100 below the top. The minimum of 24 keeps it large enough to grab in long texts.
Rect ReadingPanel::thumb() const {
  const double total = std::max(rect_.h, static_cast<double>(rows_.size()) * LINE_HEIGHT);
  const double h = std::max(24.0, rect_.h * rect_.h / total);
  const double y = rect_.y + (rect_.h - h) * (bottom() > 0 ? offset() / bottom() : 0);
  return {rect_.x + rect_.w - BAR_WIDTH, y, BAR_WIDTH, h};
}

void ReadingPanel::set_scroll_offset(double value) { offset_ = std::clamp(value, 0.0, bottom()); }

std::pair<size_t, size_t> ReadingPanel::visible_rows() const {
  const double first = std::max(0.0, std::floor(offset() / LINE_HEIGHT) - 1);
  const double last = std::min(static_cast<double>(rows_.size()), std::ceil((offset() + rect_.h) / LINE_HEIGHT) + 1);
  return {static_cast<size_t>(first), static_cast<size_t>(std::max(first, last))};
}

bool ReadingPanel::handle_pointer(const InputEvent& event, Vec2 point, int64_t now_ms) {
  if (!visible_) return false;
  if (const auto* wheel = std::get_if<WheelEvent>(&event)) {
    if (!inside(point)) return false;
    if (wheel->direction != WheelDirection::Up && wheel->direction != WheelDirection::Down) return false;
    stop_scroll();
    const double step = WHEEL_STEP * std::max(0.1, wheel->factor);
    set_scroll_offset(offset_ + (wheel->direction == WheelDirection::Down ? step : -step));
    return true;
  }
  if (const auto* button = std::get_if<MouseButtonEvent>(&event)) {
    if (button->button != MouseButton::Left) return false;
    if (button->pressed) {
      if (!inside(point)) return false;
      stop_scroll();
      // A tap after a flick must not relaunch the old speed.
      drag_velocity_ = 0;
      // The bar's strip: its thumb drags, the track above or below pages.
      if (bar_shown() && point.x >= rect_.x + rect_.w - 16) {
        const Rect t = thumb();
        if (point.y >= t.y && point.y < t.y + t.h) {
          bar_dragging_ = true;
          bar_press_y_ = point.y;
          bar_press_offset_ = offset_;
        } else {
          set_scroll_offset(offset_ + (point.y < t.y ? -rect_.h : rect_.h));
        }
        return true;
      }
      dragging_ = true;
      drag_y_ = point.y;
      last_motion_ms_ = now_ms;
      return true;
    }
    if (bar_dragging_) {
      bar_dragging_ = false;
      return true;
    }
    if (!dragging_) return false;
    // A pause longer than the timeout before letting go, or a cancelled release, launches nothing.
    // stop_scroll leaves drag_velocity_ alone, and the glide is set up after both it and the
    // callback, so a stop made there does not wipe it out.
    const double launch =
        inertia_ && now_ms - last_motion_ms_ <= FLICK_TIMEOUT_MS && !button->cancelled ? drag_velocity_ : 0.0;
    stop_scroll();
    if (gesture_finished) gesture_finished();
    if (std::fabs(launch) > STOP_SPEED && bottom() > 0) {
      gliding_ = true;
      glide_velocity_ = launch;
      glide_position_ = offset_;
    }
    return true;
  }
  if (std::holds_alternative<MouseMotionEvent>(event)) {
    if (bar_dragging_) {
      // The thumb follows the pointer: its track's travel spans every row.
      const double travel = rect_.h - thumb().h;
      if (travel > 0) set_scroll_offset(bar_press_offset_ + (point.y - bar_press_y_) * bottom() / travel);
      return true;
    }
    if (!dragging_) return false;
    const double travel = -(point.y - drag_y_);
    set_scroll_offset(offset_ + travel);
    if (inertia_ && travel != 0) {
      const double seconds =
          std::clamp(static_cast<double>(now_ms - last_motion_ms_) / 1000.0, 1.0 / 120.0, 0.1);
      const double speed = std::clamp(travel / seconds, -SPEED_LIMIT, SPEED_LIMIT);
      const bool same_sign = (speed > 0) == (drag_velocity_ > 0) && drag_velocity_ != 0;
      // A reversal takes the new speed whole; otherwise samples are blended, so 1000 followed by
      // 2000 gives 1650.
      drag_velocity_ = same_sign ? drag_velocity_ + 0.65 * (speed - drag_velocity_) : speed;
      last_motion_ms_ = now_ms;
    }
    drag_y_ = point.y;
    return true;
  }
  return false;
}

void ReadingPanel::advance(double delta) {
  if (!gliding_) return;
  const double decay = std::exp(-DECELERATION * std::max(0.0, delta));
  // The exact distance under exponential slowing, so the path does not depend on frame length: a
  // speed of 1500 can carry at most 200 further.
  const double destination = glide_position_ + glide_velocity_ * (1 - decay) / DECELERATION;
  glide_position_ = std::clamp(destination, 0.0, bottom());
  offset_ = glide_position_;
  glide_velocity_ *= decay;
  // An end reached stops it there at once.
  if (glide_position_ != destination || std::fabs(glide_velocity_) < STOP_SPEED) {
    gliding_ = false;
    glide_velocity_ = 0;
  }
}

}  // namespace tovel
