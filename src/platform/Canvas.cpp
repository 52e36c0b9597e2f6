/*
 * Keeps the transform and clip stacks that take logical coordinates to output pixels, checks
 * texture keys, and supplies the plain fallback for gradient text. A clip is converted with the
 * transform in force when it is pushed, so later transforms do not move it. Pushes with non-finite
 * numbers still add an entry, which keeps pushes and pops paired.
 */
#include "platform/Canvas.hpp"

#include <algorithm>
#include <cmath>

#include "base/Utf8.hpp"

namespace tovel {

// Taking the smaller corner and absolute sizes keeps the result upright even under a negative
// scale.
Rect CanvasTransform::apply(Rect r) const {
  Vec2 a = apply(Vec2{r.x, r.y});
  Vec2 b = apply(Vec2{r.x + r.w, r.y + r.h});
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

// Rounds the edges, not the width: at scale 1, x 0.4 with width 1.2 covers pixels 0 to 2, and a
// neighbour starting at 1.6 begins at 2.
Rect snap_to_pixels(const CanvasTransform& t, Rect r) {
  Rect d = t.apply(r);
  double x0 = std::round(d.x);
  double y0 = std::round(d.y);
  double x1 = std::round(d.x + d.w);
  double y1 = std::round(d.y + d.h);
  return {x0, y0, x1 - x0, y1 - y0};
}

void CanvasStack::set_base(CanvasTransform base) {
  // A non-finite base is ignored and the previous one kept, but the stacks are emptied either way.
  if (std::isfinite(base.offset.x) && std::isfinite(base.offset.y) && std::isfinite(base.scale)) base_ = base;
  reset();
}

bool CanvasStack::clipped_out() const {
  const auto& c = clip();
  return c && (c->w <= 0 || c->h <= 0);
}

void CanvasStack::push_transform(Vec2 translate, double scale) {
  if (!std::isfinite(translate.x) || !std::isfinite(translate.y) || !std::isfinite(scale)) {
    // Keep the stack balanced for the matching pop, but change nothing.
    transforms_.push_back(transform());
    return;
  }
  // With base offset 10 and scale 2, pushing translate 5 and scale 3 gives offset 20 and scale 6.
  transforms_.push_back(transform().then(translate, scale));
}

void CanvasStack::pop_transform() {
  if (!transforms_.empty()) transforms_.pop_back();
}

void CanvasStack::push_clip(Rect local) {
  if (!std::isfinite(local.x) || !std::isfinite(local.y) || !std::isfinite(local.w) || !std::isfinite(local.h)) {
    // Repeats the current clip, which may be none at all.
    clips_.push_back(clip());
    return;
  }
  Rect r = snap_to_pixels(transform(), {local.x, local.y, std::max(0.0, local.w), std::max(0.0, local.h)});
  // Clips that do not meet leave a zero-sized one, not an absent one: spans 0 to 10 and 20 to 30
  // give width 0, so clipped_out reports true.
  if (const auto& outer = clip()) {
    double x0 = std::max(r.x, outer->x);
    double y0 = std::max(r.y, outer->y);
    double x1 = std::min(r.right(), outer->right());
    double y1 = std::min(r.bottom(), outer->bottom());
    r = {x0, y0, std::max(0.0, x1 - x0), std::max(0.0, y1 - y0)};
  }
  clips_.push_back(r);
}

void CanvasStack::pop_clip() {
  if (!clips_.empty()) clips_.pop_back();
}

void CanvasStack::reset() {
  transforms_.clear();
  clips_.clear();
}

bool Textures::key_is_safe(std::string_view key) {
  if (key.empty() || key.front() == '/') return false;
  if (key.find('\\') != std::string_view::npos || key.find('\0') != std::string_view::npos) return false;
  size_t start = 0;
  // Running up to and including the key's length catches a trailing slash: "a/" yields a last,
  // empty segment and is refused.
  while (start <= key.size()) {
    size_t end = key.find('/', start);
    if (end == std::string_view::npos) end = key.size();
    std::string_view part = key.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

void Canvas::draw_text_gradient(FontSlot font, int size, Vec2 baseline_left, std::string_view text,
                                std::span<const Color> colors) {
  // The boundaries include the end of the text, so each neighbouring pair encloses one character.
  const std::vector<size_t> at = utf8::boundaries(text);
  double pen = 0;
  for (size_t i = 0; i + 1 < at.size(); ++i) {
    const std::string_view glyph = text.substr(at[i], at[i + 1] - at[i]);
    // Every second colour is a left one. When the list is too short its last colour is repeated,
    // and an empty list means white.
    const Color left = 2 * i < colors.size() ? colors[2 * i] : (colors.empty() ? WHITE : colors.back());
    draw_text(font, size, {baseline_left.x + pen, baseline_left.y}, glyph, left);
    pen += metrics().text_width(font, size, glyph);
  }
}

}  // namespace tovel
