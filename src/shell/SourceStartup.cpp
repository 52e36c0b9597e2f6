/*
 * Runs the start-up on a few ages: step() gives each accepted delta to one phase, asking for the
 * entry first, then the intro, the credits and the title, and returns true when a boundary is
 * passed. begin_enter() starts the slide, whose end clears enabled and so stops the stepping. The
 * const methods derive positions and opacities from the ages.
 */
#include "shell/SourceStartup.hpp"

#include <algorithm>
#include <cmath>
#include <random>

namespace tovel {

namespace {

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }
double ease_out(double t) { return 1 - (1 - t) * (1 - t); }

}  // namespace

SourceStartup::SourceStartup() {
  std::random_device entropy;
  title_rng.set_seed((static_cast<uint64_t>(entropy()) << 32) ^ entropy());
}

void SourceStartup::configure(bool show_intro) {
  enabled = show_intro;
  intro = show_intro;
  intro_age = 0;
  title_age = 0;
  entering = false;
  enter_age = 0;
  credits_age = -1;
  logo_shift = 0;
  opening_shift = 0.0;
  opening = true;
}

void SourceStartup::reopen_title() {
  configure(true);
  intro = false;
}

bool SourceStartup::step(double delta, bool show_credits) {
  if (!enabled || !std::isfinite(delta) || delta <= 0) return false;
  if (entering) {
    enter_age = std::min(ENTRY_SECONDS, enter_age + delta);
    if (enter_age < ENTRY_SECONDS) return false;
    entering = false;
    enabled = false;
    return true;
  }
  if (intro) {
    intro_age += delta;
    if (intro_age < INTRO_SECONDS) return false;
    // The title picks up the overshoot so no time is lost in a long frame.
    title_age = intro_age - INTRO_SECONDS;
    intro = false;
    return true;
  }
  if (credits_showing()) {
    double before = credits_age;
    credits_age += delta;
    return before < CREDITS_TOUCH_DELAY && credits_age >= CREDITS_TOUCH_DELAY;
  }
  double before = title_age;
  title_age += delta;
  // Comparing whole tenths before and after the step gives at most one new offset per tenth of a
  // second, whatever the frame rate.
  if (std::floor(title_age * 10) != std::floor(before * 10)) logo_shift = title_rng.randi_range(-3, 3);
  if (opening_line_visible() && std::floor(title_age / 0.07) != std::floor(before / 0.07)) {
    opening_shift = title_rng.randf_range(-1.5, 1.5);
  }
  if (show_credits && title_age >= CREDITS_AT) {
    // An age of zero or more is itself the sign that the credits show; -1 means they do not.
    credits_age = title_age - CREDITS_AT;
    return true;
  }
  return before < START_TOUCH_DELAY && title_age >= START_TOUCH_DELAY;
}

bool SourceStartup::accepts_touch() const {
  if (intro || entering) return false;
  if (credits_showing()) return credits_age >= CREDITS_TOUCH_DELAY;
  return !enabled || title_age >= START_TOUCH_DELAY;
}

void SourceStartup::close_credits() {
  credits_age = -1;
  title_age = LOGO_DELAY;
  // The title resumes at 2.35 seconds, still inside the opening line's 2.4, so without this the
  // line would flash up again.
  opening = false;
}

bool SourceStartup::opening_line_visible() const {
  return enabled && opening && !intro && !entering && title_age <= OPENING_SECONDS;
}

void SourceStartup::begin_enter(double camera_origin) {
  // Must be read before entering is set: from then on darkness() scales entry_darkness itself and
  // would return the stale value.
  entry_darkness = darkness();
  entry_camera_origin = camera_origin;
  entering = true;
  enter_age = 0;
}

double SourceStartup::entry_fraction() const { return clamp01(enter_age / ENTRY_SECONDS); }

double SourceStartup::camera_origin() const {
  return entry_camera_origin + (CAMP_ORIGIN - entry_camera_origin) * ease_out(entry_fraction());
}

double SourceStartup::credits_y() const {
  return -40 + 1000 * ease_out(clamp01(credits_age / CREDITS_RISE_SECONDS));
}

SourceStartup::Picture SourceStartup::intro_picture() const {
  int64_t frame = static_cast<int64_t>(std::floor(std::max(0.0, intro_age) * 10)) % 3;
  double alpha = intro_age < 2 ? clamp01(intro_age) : clamp01(INTRO_SECONDS - intro_age);
  return {"title1_" + std::to_string(1 + frame), Rect{0, 504.5, 750, 219}, alpha};
}

SourceStartup::Logo SourceStartup::logo() const {
  double ratio = enabled ? ease_out(clamp01((title_age - LOGO_DELAY) / LOGO_GROW_SECONDS)) : 1.0;
  // The logo shrinks into place from double size: 2.5 seconds after its delay ratio is 0.75, so it
  // is 937.5 wide at 0.75 opacity.
  double w = LOGO_W * (2 - ratio), h = LOGO_H * (2 - ratio);
  double fade = 1.0;
  if (entering) {
    fade = 1 - enter_age / 0.5;
  } else if (credits_showing()) {
    fade = 1 - credits_age / 1.9;
  }
  double cy = 474 - static_cast<double>(logo_shift);
  return {Rect{375 - w / 2, cy - h / 2, w, h}, ratio * clamp01(fade)};
}

double SourceStartup::darkness() const {
  if (entering) {
    double f = entry_fraction();
    return entry_darkness * (1 - f * f);
  }
  return 1.0 - 0.3 * clamp01(title_age / 2.0);
}

}  // namespace tovel
