/*
 * Fits a fixed-size design into the window and converts between window pixels and design
 * coordinates. A refresh reads the window and safe area, lets layout_for compute the result,
 * stores it and then notifies the host. On Android, advance repeats the refresh after a series of
 * delays. initialize has to run first, because request_refresh does nothing before it, and the
 * coordinate conversions use the last applied layout.
 */
#include "shell/DisplayLayout.hpp"

#include <algorithm>
#include <cmath>

#include "base/Json.hpp"
#include "base/Log.hpp"
#include "base/Value.hpp"

namespace tovel {

const std::array<const char*, 11> DisplayLayout::TILED_LAYERS = {
    "ground1_bg",  "ground2_bg",  "ground3_bg",  "ground4_bg",  "ground5_bg", "ground10_bg",
    "ground11_bg", "ground12_bg", "ground13_bg", "ground14_bg", "ground15_bg"};

namespace {

Rect intersect(Rect a, Rect b) {
  double x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  double x1 = std::min(a.right(), b.right()), y1 = std::min(a.bottom(), b.bottom());
  // Rectangles that merely touch share no area and count as not overlapping.
  if (x1 <= x0 || y1 <= y0) return {};
  return {x0, y0, x1 - x0, y1 - y0};
}

// Written as a negation so that a NaN size also counts as empty.
bool empty(Rect r) { return !(r.w > 0 && r.h > 0); }

bool inside(Rect inner, Rect outer) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.right() <= outer.right() &&
         inner.bottom() <= outer.bottom();
}

}  // namespace

bool DisplayLayout::is_tiled_layer(std::string_view key) {
  return std::find(TILED_LAYERS.begin(), TILED_LAYERS.end(), key) != TILED_LAYERS.end();
}

void DisplayLayout::initialize(DisplayLayoutHost& host) {
  // Later calls are ignored, so the first host stays in use. It is held by pointer and not owned.
  if (installed) return;
  host_ = &host;
  Display& d = host.layout_display();
  desktop = d.is_desktop();
  if (d.is_android()) {
    smallest_dp = d.effective_smallest_dp();
    tablet = is_tablet_width(smallest_dp);
    lock_android_orientation();
  }
  // Must be set before the request below, which otherwise returns at once.
  installed = true;
  request_refresh();
}

void DisplayLayout::lock_android_orientation() {
  if (!host_) return;
  Display& d = host_->layout_display();
  if (!d.is_android()) return;
  Orientation wanted = tablet ? Orientation::Landscape : Orientation::Portrait;
  if (d.orientation() != wanted) d.request_orientation(wanted);
}

void DisplayLayout::request_refresh() {
  // The applying test stops a request made from within layout_applied from starting a nested
  // refresh.
  if (!installed || applying || !host_) return;
  refresh();
  if (!host_->layout_display().is_android()) return;
  // Android reports new sizes and safe areas late after a rotation or a
  // resume; a series of delayed refreshes catches the final values.
  ++refresh_generation;
  // The new generation makes advance drop any earlier series, so only the latest one keeps
  // running.
  settles_.push_back({refresh_generation, 0, ANDROID_SETTLE_DELAYS[0]});
}

void DisplayLayout::advance(double delta) {
  // The negated test also rejects a NaN delta.
  if (settles_.empty() || !(delta >= 0)) return;
  std::vector<Settle> kept;
  bool due = false;
  for (Settle s : settles_) {
    if (s.generation != refresh_generation || !host_ || host_->layout_host_removed()) continue;
    s.left -= delta;
    // One long frame can pass several steps. The overshoot carries over: 0.1 left and a delta of
    // 0.25 give -0.15, which shortens the next delay. However many steps fall due, a single
    // refresh follows.
    while (s.left <= 0 && s.step < ANDROID_SETTLE_DELAYS.size()) {
      due = true;
      ++s.step;
      if (s.step < ANDROID_SETTLE_DELAYS.size()) s.left += ANDROID_SETTLE_DELAYS[s.step];
    }
    if (s.step < ANDROID_SETTLE_DELAYS.size()) kept.push_back(s);
  }
  settles_ = std::move(kept);
  if (due) refresh();
}

Rect DisplayLayout::android_safe_area(Vec2 pixels, Vec2 display_pixels, Rect reported) {
  Rect window{0, 0, pixels.x, pixels.y};
  // The reported area is used only when the window fills the screen and contains it; otherwise the
  // whole window counts.
  if (display_pixels == pixels && !empty(reported) && inside(reported, window)) return reported;
  return window;
}

LayoutResult DisplayLayout::layout_for(Vec2 pixels, bool landscape, Rect physical_safe) {
  LayoutResult r;
  r.viewport = {SOURCE_W, SOURCE_H};
  // Landscape keeps the design height and widens the viewport to the window's shape, never below
  // the design width. A window twice as wide as high asks for twice SOURCE_H.
  if (landscape && pixels.y > 0) r.viewport.x = std::max(SOURCE_W, std::round(SOURCE_H * pixels.x / pixels.y));
  r.factor = std::min(pixels.x / r.viewport.x, pixels.y / r.viewport.y);
  // Catches zero, negative and NaN factors, by which the lines below would divide.
  if (!(r.factor > 0) || !std::isfinite(r.factor)) r.factor = 1;
  r.letterbox = {(pixels.x - r.viewport.x * r.factor) / 2, (pixels.y - r.viewport.y * r.factor) / 2};
  Rect boxed{r.letterbox.x, r.letterbox.y, r.viewport.x * r.factor, r.viewport.y * r.factor};
  Rect available = intersect(physical_safe, boxed);
  // A safe area that misses the fitted box entirely would leave no room, so the whole box is used.
  if (empty(available)) available = boxed;
  r.safe = {(available.x - r.letterbox.x) / r.factor, (available.y - r.letterbox.y) / r.factor,
            available.w / r.factor, available.h / r.factor};
  // The design shrinks to fit the safe area but is never enlarged here.
  r.scale = std::min({1.0, r.safe.w / SOURCE_W, r.safe.h / SOURCE_H});
  // Centres the scaled design in the safe area. The visible rectangle below is the inverse: an
  // origin of 100 at scale 0.5 puts the left edge at -200.
  r.origin = {r.safe.x + r.safe.w / 2 - SOURCE_W * r.scale / 2, r.safe.y + r.safe.h / 2 - SOURCE_H * r.scale / 2};
  // Full-size portrait sits a little lower, clear of the status bar edge.
  if (!landscape && std::fabs(r.scale - 1) < 1e-9) r.origin.y += 7;
  // + 0.0 keeps a negative zero out of the layout line.
  r.visible = {-r.origin.x / r.scale + 0.0, -r.origin.y / r.scale + 0.0, r.viewport.x / r.scale,
               r.viewport.y / r.scale};
  return r;
}

void DisplayLayout::refresh() {
  if (applying || !host_) return;
  Display& d = host_->layout_display();
  Vec2 pixels = d.window_pixels();
  // A window without area keeps the previous layout.
  if (!(pixels.x > 0 && pixels.y > 0)) return;
  bool landscape = pixels.x > pixels.y;
  Rect physical = d.is_android() ? android_safe_area(pixels, d.screen_pixels(), d.safe_area())
                                 : Rect{0, 0, pixels.x, pixels.y};
  // Off Android the window's shape decides this on each refresh; on Android it was fixed by
  // initialize.
  if (!d.is_android()) tablet = landscape;
  // Unchanged input ends here, so repeated settle refreshes neither notify the host nor log.
  if (pixels == last_pixels && physical == last_physical_safe) return;
  applying = true;
  last_pixels = pixels;
  last_physical_safe = physical;
  applied = layout_for(pixels, landscape, physical);
  viewport_size = applied.viewport;
  visible = applied.visible;
  safe = applied.safe;
  // Called after the results are stored, so the host can read the new layout.
  host_->layout_applied();

  // Rounding noise of the fitting arithmetic (1.1368683772161603e-13) would
  // make two equal layouts print differently.
  auto tidy = [](double v) {
    const double whole = std::round(v);
    return std::fabs(v - whole) <= 1e-9 ? whole + 0.0 : v;
  };
  Value line = Value::object();
  line["tablet"] = tablet;
  line["smallest_dp"] = smallest_dp;
  line["pixels"] = Value::array({to_int(pixels.x), to_int(pixels.y)});
  line["viewport"] = Value::array({to_int(applied.viewport.x), to_int(applied.viewport.y)});
  line["origin"] = Value::array({tidy(applied.origin.x), tidy(applied.origin.y)});
  line["scale"] = tidy(applied.scale);
  line["visible"] = Value::array(
      {tidy(applied.visible.x), tidy(applied.visible.y), tidy(applied.visible.w), tidy(applied.visible.h)});
  std::string profile = json::compact_text(line).value_or("{}");
  if (profile != last_profile) {
    last_profile = profile;
    std::string text = "DISPLAY_LAYOUT " + profile;
    log_out(text);
  }
  applying = false;
}

std::vector<Rect> DisplayLayout::horizontal_tiles(Rect rect) const {
  if (!tablet || !(rect.w > 0)) return {rect};
  std::vector<Rect> tiles;
  // For a 750 wide rect at 0 and a view from -300 to 1050, first is -1 and last is 1, giving tiles
  // at -750, 0 and 750. The loop stops at 64 tiles.
  int64_t first = to_int(std::floor((visible.x - rect.x) / rect.w));
  int64_t last = to_int(std::ceil((visible.right() - rect.x) / rect.w)) - 1;
  for (int64_t i = first; i <= last && tiles.size() < 64; ++i) tiles.push_back({rect.x + i * rect.w, rect.y, rect.w, rect.h});
  if (tiles.empty()) tiles.push_back(rect);
  return tiles;
}

CanvasTransform DisplayLayout::canvas_transform() const {
  const LayoutResult& a = applied;
  // The origin is in viewport units, so it is multiplied by the factor before the letterbox is
  // added: 10 + 20 * 2 gives 50.
  return {{a.letterbox.x + a.origin.x * a.factor, a.letterbox.y + a.origin.y * a.factor}, a.scale * a.factor};
}

Vec2 DisplayLayout::to_canvas(Vec2 p) const {
  CanvasTransform t = canvas_transform();
  // Avoids dividing by a zero scale.
  double s = t.scale > 0 ? t.scale : 1;
  return {(p.x - t.offset.x) / s, (p.y - t.offset.y) / s};
}

}  // namespace tovel
