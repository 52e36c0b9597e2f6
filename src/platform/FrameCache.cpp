#include "platform/FrameCache.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "base/Utf8.hpp"

namespace tovel {

void FrameRecorder::begin(Canvas& target) {
  target_ = &target;
  // The output in pixels, as the target measures it under its own base.
  const Vec2 logical = target.size();
  const double scale = target.current_transform().scale;
  output_ = {logical.x * scale, logical.y * scale};
  clear_calls();
  stack_.set_base({});
  backdrop_end_ = 0;
  moving_.clear();
}

void FrameRecorder::mark_backdrop() {
  if (stack_.transform_depth() == 0 && stack_.clip_depth() == 0) backdrop_end_ = calls().size();
}

Vec2 FrameRecorder::size() const {
  const double s = stack_.base().scale;
  if (!(s > 0)) return output_;
  return {output_.x / s, output_.y / s};
}

void FrameRecorder::set_base_transform(Vec2 origin, double scale) {
  stack_.set_base({origin, scale});
  CanvasCall& c = record(CanvasOp::SetBase);
  c.points = {origin};
  c.scale = scale;
}

namespace {

// Output pixels a call may touch, generously; none when it draws nothing.
std::optional<Rect> reach_of(const CanvasCall& c) {
  const CanvasTransform& t = c.transform;
  auto points_box = [&](double pad) {
    double x0 = c.points.empty() ? 0 : c.points[0].x, x1 = x0, y0 = c.points.empty() ? 0 : c.points[0].y, y1 = y0;
    for (Vec2 p : c.points) {
      x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    return Rect{x0 - pad, y0 - pad, x1 - x0 + 2 * pad, y1 - y0 + 2 * pad};
  };
  Rect local;
  switch (c.op) {
    case CanvasOp::Texture:
      local = c.rect;
      if (c.sprite.rotation != 0) {
        // Any turn stays inside the circle through the corners.
        const double r = std::hypot(c.rect.w, c.rect.h) / 2;
        local = {c.rect.x + c.rect.w / 2 - r, c.rect.y + c.rect.h / 2 - r, 2 * r, 2 * r};
      }
      break;
    case CanvasOp::NineSlice:
    case CanvasOp::FillRect:
      local = c.rect;
      break;
    case CanvasOp::StrokeRect:
    case CanvasOp::Box:
      local = {c.rect.x - c.width, c.rect.y - c.width, c.rect.w + 2 * c.width, c.rect.h + 2 * c.width};
      break;
    case CanvasOp::Line:
    case CanvasOp::StrokePolygon:
      local = points_box(c.width + 1);
      break;
    case CanvasOp::FillPolygon:
      local = points_box(1);
      break;
    case CanvasOp::Text: {
      // No glyph is wider than its size, or reaches further than it above
      // or below the baseline.
      const double size = std::max(1, c.size);
      const double width = static_cast<double>(utf8::length(c.text) + 1) * size;
      local = {c.points[0].x - size, c.points[0].y - 2 * size, width + 2 * size, 3 * size};
      break;
    }
    default:
      return Rect{-1e9, -1e9, 2e9, 2e9};
  }
  Rect out = t.apply(local);
  out = {std::floor(out.x) - 2, std::floor(out.y) - 2, std::ceil(out.w) + 5, std::ceil(out.h) + 5};
  if (c.clip) {
    const double x0 = std::max(out.x, c.clip->x), y0 = std::max(out.y, c.clip->y);
    const double x1 = std::min(out.right(), c.clip->right()), y1 = std::min(out.bottom(), c.clip->bottom());
    if (x1 <= x0 || y1 <= y0) return std::nullopt;
    out = {x0, y0, x1 - x0, y1 - y0};
  }
  return out;
}

bool inside(const Rect& a, const Rect& b) {
  return a.x >= b.x && a.y >= b.y && a.right() <= b.right() && a.bottom() <= b.bottom();
}

bool meets(const Rect& a, const Rect& b) {
  return a.x < b.right() && b.x < a.right() && a.y < b.bottom() && b.y < a.bottom();
}

bool draws(CanvasOp op) {
  switch (op) {
    case CanvasOp::PushTransform:
    case CanvasOp::PopTransform:
    case CanvasOp::PushClip:
    case CanvasOp::PopClip:
    case CanvasOp::SetBase:
      return false;
    default:
      return true;
  }
}

// Drawn at another size than the image's own, and within the output (an
// image over the output's edge is stretched whole before any clip).
bool stretched(const CanvasCall& c, Vec2 output) {
  if (!c.texture) return false;
  if (c.op == CanvasOp::NineSlice) return true;
  if (c.op != CanvasOp::Texture) return false;
  const Rect src = c.sprite.source.value_or(Rect{0, 0, double(c.texture->width()), double(c.texture->height())});
  const Rect out = snap_to_pixels(c.transform, c.rect);
  const bool over_edge = out.x < 0 || out.y < 0 || out.right() > output.x || out.bottom() > output.y;
  return !over_edge && (std::lround(src.w) != std::lround(out.w) || std::lround(src.h) != std::lround(out.h));
}

struct Hasher {
  uint64_t h = 1469598103934665603ull;
  void bytes(const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  }
  void num(double v) { bytes(&v, sizeof v); }
  void num(int64_t v) { bytes(&v, sizeof v); }
  void rect(const Rect& r) { num(r.x), num(r.y), num(r.w), num(r.h); }
  void color(const Color& c) { bytes(&c, sizeof c); }
  void text(const std::string& s) {
    num(static_cast<int64_t>(s.size()));
    bytes(s.data(), s.size());
  }
};

void hash_call(Hasher& h, const CanvasCall& c) {
  h.num(static_cast<int64_t>(c.op));
  const void* texture = c.texture;
  h.bytes(&texture, sizeof texture);
  h.text(c.key);
  h.text(c.text);
  h.rect(c.rect);
  for (Vec2 p : c.points) h.num(p.x), h.num(p.y);
  h.color(c.color);
  h.color(c.border);
  h.num(c.width), h.num(c.radius), h.num(c.scale);
  h.num(static_cast<int64_t>(c.closed));
  h.num(c.sprite.rotation);
  h.num(static_cast<int64_t>(c.sprite.flip_h) * 2 + static_cast<int64_t>(c.sprite.flip_v));
  h.color(c.sprite.tint);
  h.num(static_cast<int64_t>(c.sprite.blend));
  if (c.sprite.source) h.rect(*c.sprite.source);
  h.num(int64_t{c.margins.left}), h.num(int64_t{c.margins.top}), h.num(int64_t{c.margins.right}),
      h.num(int64_t{c.margins.bottom});
  if (c.source) h.rect(*c.source);
  h.num(static_cast<int64_t>(c.blend));
  h.num(static_cast<int64_t>(c.font));
  h.num(int64_t{c.size});
  h.num(c.transform.offset.x), h.num(c.transform.offset.y), h.num(c.transform.scale);
  if (c.clip) h.rect(*c.clip);
}

void play(const CanvasCall& c, Canvas& target) {
  switch (c.op) {
    case CanvasOp::Clear: target.clear(c.color); break;
    case CanvasOp::Texture: target.draw_texture(*c.texture, c.rect, c.sprite); break;
    case CanvasOp::NineSlice: target.draw_nine_slice(*c.texture, c.rect, c.margins, c.source, c.color, c.blend); break;
    case CanvasOp::FillRect: target.fill_rect(c.rect, c.color, c.blend); break;
    case CanvasOp::StrokeRect: target.stroke_rect(c.rect, c.color, c.width); break;
    case CanvasOp::Line: target.draw_line(c.points[0], c.points[1], c.color, c.width); break;
    case CanvasOp::FillPolygon: target.fill_polygon(c.points, c.color, c.blend); break;
    case CanvasOp::StrokePolygon: target.stroke_polygon(c.points, c.color, c.width, c.closed); break;
    case CanvasOp::Box: target.draw_box(c.rect, c.color, c.border, c.width, c.radius); break;
    case CanvasOp::Text: target.draw_text(c.font, c.size, c.points[0], c.text, c.color); break;
    default: break;
  }
}

// Plays calls [first, last) onto the target, keeping its stacks balanced.
// With a region (logical, under the base) everything is clipped to it and
// draws that cannot reach it are skipped.
void play_range(std::span<const CanvasCall> calls, size_t first, size_t last, Canvas& target,
                std::optional<Rect> region = std::nullopt, std::optional<Rect> region_px = std::nullopt) {
  int transforms = 0, clips = 0;
  for (size_t i = first; i < last; ++i) {
    const CanvasCall& c = calls[i];
    switch (c.op) {
      case CanvasOp::SetBase:
        target.set_base_transform(c.points[0], c.scale);
        transforms = clips = 0;
        if (region) target.push_clip(*region);
        break;
      case CanvasOp::PushTransform:
        target.push_transform(c.points[0], c.scale);
        ++transforms;
        break;
      case CanvasOp::PopTransform:
        if (transforms > 0) target.pop_transform(), --transforms;
        break;
      case CanvasOp::PushClip:
        target.push_clip(c.rect);
        ++clips;
        break;
      case CanvasOp::PopClip:
        if (clips > 0) target.pop_clip(), --clips;
        break;
      default:
        if (region_px) {
          const std::optional<Rect> reach = reach_of(c);
          if (!reach || !meets(*reach, *region_px)) break;
        }
        play(c, target);
    }
  }
  while (transforms-- > 0) target.pop_transform();
  while (clips-- > 0) target.pop_clip();
}

// The base transform in force at the end of calls [0, last).
CanvasTransform base_at(std::span<const CanvasCall> calls, size_t last) {
  CanvasTransform base{};
  for (size_t i = 0; i < last; ++i) {
    if (calls[i].op == CanvasOp::SetBase) base = {calls[i].points[0], calls[i].scale};
  }
  return base;
}

}  // namespace

FrameCache::Keys FrameCache::keys_of(const FrameRecorder& frame, size_t backdrop_end,
                                     std::span<const Rect> moving_px) const {
  const std::vector<CanvasCall>& calls = frame.calls();
  Hasher backdrop, rest;
  const Vec2 size = frame.size();
  rest.num(size.x), rest.num(size.y);
  rest.num(static_cast<int64_t>(backdrop_end));
  for (const Rect& r : moving_px) rest.rect(r);
  for (size_t i = 0; i < calls.size(); ++i) {
    const CanvasCall& c = calls[i];
    if (i < backdrop_end) {
      hash_call(backdrop, c);
      continue;
    }
    if (!draws(c.op)) continue;
    const std::optional<Rect> reach = reach_of(c);
    if (!reach) continue;
    bool moving = false;
    for (const Rect& r : moving_px) moving = moving || inside(*reach, r);
    if (!moving) hash_call(rest, c);
  }
  rest.num(static_cast<int64_t>(backdrop.h));
  return {backdrop.h, rest.h};
}

void FrameCache::drop() {
  frame_.reset();
  backdrop_.reset();
  frame_kept_ = backdrop_kept_ = false;
  kept_ = last_ = {};
}

void FrameCache::present(const FrameRecorder& frame, Canvas& target) {
  const std::vector<CanvasCall>& calls = frame.calls();
  served_ = Served::Drawn;
  target.set_base_transform({0, 0}, 1);
  // A frame starts by clearing all of it, so the backdrop is the whole
  // output as it stands at the mark.
  if (!enabled || calls.empty() || calls.front().op != CanvasOp::Clear) {
    play_range(calls, 0, calls.size(), target);
    return;
  }
  const size_t backdrop_end = std::max<size_t>(1, frame.backdrop_end());
  const CanvasTransform base = base_at(calls, backdrop_end);
  // Each region a little wider than asked, so draws on its edge (a call's
  // reach is counted generously) still fall inside it.
  std::vector<Rect> moving_px, moving_local;
  for (const Rect& r : frame.moving()) {
    const Rect px = snap_to_pixels(base, r);
    moving_px.push_back({px.x - 4, px.y - 4, px.w + 8, px.h + 8});
    const double s = base.scale > 0 ? base.scale : 1;
    const Rect& m = moving_px.back();
    moving_local.push_back({(m.x - base.offset.x) / s, (m.y - base.offset.y) / s, m.w / s, m.h / s});
  }
  // A stretched image cut by a clip is sampled otherwise than whole, so a
  // region takes in every one it meets.
  for (size_t k = 0; k < moving_px.size(); ++k) {
    for (bool grew = true; grew;) {
      grew = false;
      for (size_t i = backdrop_end; i < calls.size(); ++i) {
        const CanvasCall& c = calls[i];
        if (!stretched(c, frame.output())) continue;
        const std::optional<Rect> reach = reach_of(c);
        if (!reach || !meets(*reach, moving_px[k]) || inside(*reach, moving_px[k])) continue;
        Rect& m = moving_px[k];
        const double x0 = std::min(m.x, reach->x), y0 = std::min(m.y, reach->y);
        const double x1 = std::max(m.right(), reach->right()), y1 = std::max(m.bottom(), reach->bottom());
        m = {x0, y0, x1 - x0, y1 - y0};
        grew = true;
      }
    }
    const double s = base.scale > 0 ? base.scale : 1;
    const Rect& m = moving_px[k];
    moving_local[k] = {(m.x - base.offset.x) / s, (m.y - base.offset.y) / s, m.w / s, m.h / s};
  }
  // Regions that cover most of the output save nothing over drawing it all.
  double moving_area = 0;
  for (const Rect& r : moving_px) {
    const double w = std::min(r.right(), frame.output().x) - std::max(r.x, 0.0);
    const double h = std::min(r.bottom(), frame.output().y) - std::max(r.y, 0.0);
    if (w > 0 && h > 0) moving_area += w * h;
  }
  if (moving_area > 0.6 * frame.output().x * frame.output().y) {
    play_range(calls, 0, calls.size(), target);
    last_ = {};
    return;
  }
  const Keys keys = keys_of(frame, backdrop_end, moving_px);
  const bool backdrop_holds = backdrop_kept_ && kept_.backdrop == keys.backdrop;
  const bool frame_holds = frame_kept_ && kept_.frame == keys.frame;

  if (frame_holds && backdrop_holds) {
    target.put_picture(*frame_);
    for (size_t i = 0; i < moving_px.size(); ++i) {
      target.set_base_transform(base.offset, base.scale);
      target.push_clip(moving_local[i]);
      target.put_picture(*backdrop_);
      play_range(calls, backdrop_end, calls.size(), target, moving_local[i], moving_px[i]);
      target.set_base_transform({0, 0}, 1);
    }
    served_ = Served::Kept;
    last_ = keys;
    return;
  }

  // Keep a picture only once it has come back unchanged, so frames that
  // change all over cost no copies.
  const bool keep_frame = keys.frame == last_.frame && !frame_holds && target.begin_picture(frame_);
  if (backdrop_holds) {
    target.put_picture(*backdrop_);
    target.set_base_transform(base.offset, base.scale);
    served_ = Served::Backdrop;
  } else {
    const bool keep_backdrop = keys.backdrop == last_.backdrop && target.begin_picture(backdrop_);
    play_range(calls, 0, backdrop_end, target);
    if (keep_backdrop) {
      target.end_picture();
      backdrop_kept_ = true;
      kept_.backdrop = keys.backdrop;
    }
  }
  play_range(calls, backdrop_end, calls.size(), target);
  if (keep_frame) {
    target.end_picture();
    frame_kept_ = true;
    kept_.frame = keys.frame;
  }
  last_ = keys;
}

}  // namespace tovel
