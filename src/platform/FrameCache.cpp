#include "platform/FrameCache.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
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
  ground_end_ = 0;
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

// Pushes still open where a range starts, made again on the target first:
// the range's own pops close them.
struct Opened {
  int transforms = 0, clips = 0;
};

// Plays calls [first, last) onto the target, keeping its stacks balanced.
// With a region (logical, under the base) everything is clipped to it and
// draws that cannot reach it are skipped.
// With `redrawn` (output pixels) draws that lie wholly inside one of them
// are skipped: those rectangles are drawn again afterwards.
void play_range(std::span<const CanvasCall> calls, size_t first, size_t last, Canvas& target,
                std::optional<Rect> region = std::nullopt, std::optional<Rect> region_px = std::nullopt,
                Opened opened = {}, std::span<const Rect> redrawn = {}) {
  int transforms = opened.transforms, clips = opened.clips;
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
        if (!redrawn.empty()) {
          const std::optional<Rect> reach = reach_of(c);
          if (!reach) break;
          bool hidden = false;
          for (const Rect& r : redrawn) hidden = hidden || inside(*reach, r);
          if (hidden) break;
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

namespace {

// The pushes still open at call `at` (after the last base set before it),
// so drawing can resume there under the same transforms and clips.
std::vector<size_t> open_pushes(std::span<const CanvasCall> calls, size_t at) {
  std::vector<size_t> transforms, clips, order;
  for (size_t i = 0; i < at; ++i) {
    switch (calls[i].op) {
      case CanvasOp::SetBase: transforms.clear(), clips.clear(), order.clear(); break;
      case CanvasOp::PushTransform: transforms.push_back(i), order.push_back(i); break;
      case CanvasOp::PushClip: clips.push_back(i), order.push_back(i); break;
      case CanvasOp::PopTransform:
        if (!transforms.empty()) std::erase(order, transforms.back()), transforms.pop_back();
        break;
      case CanvasOp::PopClip:
        if (!clips.empty()) std::erase(order, clips.back()), clips.pop_back();
        break;
      default: break;
    }
  }
  return order;
}

// Makes the pushes open at call `at` again on the target.
Opened reopen(std::span<const CanvasCall> calls, size_t at, Canvas& target) {
  Opened opened;
  for (size_t i : open_pushes(calls, at)) {
    const CanvasCall& c = calls[i];
    if (c.op == CanvasOp::PushTransform) target.push_transform(c.points[0], c.scale), ++opened.transforms;
    if (c.op == CanvasOp::PushClip) target.push_clip(c.rect), ++opened.clips;
  }
  return opened;
}

// Plays calls [from, to) as they stand in the frame: under the base and the
// pushes open at `from`; the target's stacks are reset after.
void play_resumed(std::span<const CanvasCall> calls, size_t from, size_t to, Canvas& target,
                  std::span<const Rect> redrawn = {}) {
  if (from >= to) return;
  const CanvasTransform at = base_at(calls, from);
  Opened opened;
  if (from > 0) {
    target.set_base_transform(at.offset, at.scale);
    opened = reopen(calls, from, target);
  }
  play_range(calls, from, to, target, std::nullopt, std::nullopt, opened, redrawn);
  target.set_base_transform({0, 0}, 1);
}

}  // namespace

void FrameCache::drop() {
  frame_.reset();
  backdrop_.reset();
  ground_.reset();
  regions_.clear();
  frame_kept_ = backdrop_kept_ = ground_kept_ = false;
  kept_ = last_ = {};
}

void FrameCache::present(const FrameRecorder& frame, Canvas& target) {
  const std::vector<CanvasCall>& calls = frame.calls();
  const bool was_still = served_ == Served::Kept;
  served_ = Served::Drawn;
  target.set_base_transform({0, 0}, 1);
  // A frame starts by clearing all of it, so a picture is the whole output
  // as it stands at a call.
  if (!enabled || calls.empty() || calls.front().op != CanvasOp::Clear) {
    play_range(calls, 0, calls.size(), target);
    return;
  }
  const size_t n = calls.size();
  const size_t backdrop_end = std::max<size_t>(1, frame.backdrop_end());
  const CanvasTransform base = base_at(calls, backdrop_end);
  const double scale = base.scale > 0 ? base.scale : 1;

  // The moving regions, each a little wider than asked (a call's reach is
  // counted generously), and where drawing in each starts again: the first
  // call that lies wholly inside it, or the backdrop when nothing else
  // reaches it before then.
  struct Region {
    Rect px, local;
    size_t start = 0;
  };
  std::vector<Region> regions;
  for (const Rect& r : frame.moving()) {
    const Rect px = snap_to_pixels(base, r);
    Region g;
    g.px = {px.x - 4, px.y - 4, px.w + 8, px.h + 8};
    g.local = {(g.px.x - base.offset.x) / scale, (g.px.y - base.offset.y) / scale, g.px.w / scale, g.px.h / scale};
    g.start = n;
    bool reached = false;
    for (size_t i = backdrop_end; i < n && g.start == n; ++i) {
      if (!draws(calls[i].op)) continue;
      const std::optional<Rect> reach = reach_of(calls[i]);
      if (!reach) continue;
      if (inside(*reach, g.px)) {
        g.start = i;
      } else if (meets(*reach, g.px)) {
        reached = true;
      }
    }
    if (!reached) g.start = backdrop_end;
    regions.push_back(g);
  }
  std::vector<size_t> order(regions.size());
  for (size_t k = 0; k < order.size(); ++k) order[k] = k;
  // Latest start first: a region drawn again later overwrites where they meet.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return regions[a].start > regions[b].start; });

  // Keys: the backdrop's calls; the frame's calls outside every region; and
  // for a region of its own start, its calls before the start that reach it
  // outside the regions drawn again after it.
  // The ground: the calls outside every region from the backdrop up to the
  // ground mark.
  const size_t ground_end = frame.ground_end() > backdrop_end && frame.ground_end() < n ? frame.ground_end() : 0;
  // Where the regions start is no part of it, nor of a region's own key
  // (only their order is): another card with more or fewer calls before
  // the same pixels leaves both pictures as they were.
  Hasher backdrop, rest, ground;
  rest.num(frame.size().x), rest.num(frame.size().y), rest.num(static_cast<int64_t>(backdrop_end));
  ground = rest;
  for (const Region& g : regions) rest.rect(g.px), rest.num(static_cast<int64_t>(g.start)), ground.rect(g.px);
  std::vector<Hasher> region_keys(regions.size());
  for (size_t k = 0; k < regions.size(); ++k) {
    region_keys[k].rect(regions[k].px);
    int64_t rank = 0;
    for (const Region& o : regions) rank += o.start < regions[k].start;
    region_keys[k].num(rank);
  }
  for (size_t i = 0; i < n; ++i) {
    const CanvasCall& c = calls[i];
    if (i < backdrop_end) {
      hash_call(backdrop, c);
      continue;
    }
    if (!draws(c.op)) continue;
    const std::optional<Rect> reach = reach_of(c);
    if (!reach) continue;
    bool moving = false;
    for (const Region& g : regions) moving = moving || inside(*reach, g.px);
    if (!moving) hash_call(rest, c);
    if (!moving && i < ground_end) hash_call(ground, c);
    for (size_t k = 0; k < regions.size(); ++k) {
      const Region& g = regions[k];
      if (g.start <= backdrop_end || i >= g.start || !meets(*reach, g.px)) continue;
      bool later = false;
      for (const Region& o : regions) later = later || (o.start < g.start && inside(*reach, o.px));
      if (!later) hash_call(region_keys[k], c);
    }
  }
  rest.num(static_cast<int64_t>(backdrop.h));
  ground.num(static_cast<int64_t>(backdrop.h));
  Keys keys{backdrop.h, rest.h, ground_end ? ground.h : 0, {}};
  for (const Hasher& h : region_keys) keys.regions.push_back(h.h);
  regions_.resize(std::max(regions_.size(), regions.size()));

  const bool backdrop_holds = backdrop_kept_ && kept_.backdrop == keys.backdrop;
  const bool frame_holds = frame_kept_ && kept_.frame == keys.frame;
  const bool ground_holds = keys.ground != 0 && ground_kept_ && kept_.ground == keys.ground;
  auto region_holds = [&](size_t k) {
    return regions[k].start <= backdrop_end || regions[k].start >= n ||
           (regions_[k].kept && regions_[k].key == keys.regions[k]);
  };
  bool regions_hold = true;
  for (size_t k = 0; k < regions.size(); ++k) regions_hold = regions_hold && region_holds(k);
  const bool all_hold = frame_holds && backdrop_holds && regions_hold;
  // A frame that changes after standing still (a tap, another member's
  // card) most likely stands still again, so it is kept at once.
  const bool keep_frame = (keys.frame == last_.frame || was_still) && !frame_holds;

  // Every moving region again, over a picture right outside them.
  auto redraw_regions = [&] {
    for (size_t k : order) {
      const Region& g = regions[k];
      if (g.start >= n) continue;
      target.set_base_transform(base.offset, base.scale);
      target.push_clip(g.local);
      target.put_picture(g.start <= backdrop_end ? *backdrop_ : *regions_[k].picture);
      // Resume under the transforms and clips open at the start.
      const CanvasTransform at = base_at(calls, g.start);
      target.set_base_transform(at.offset, at.scale);
      target.push_clip(g.local);
      const Opened opened = reopen(calls, g.start, target);
      play_range(calls, g.start, n, target, g.local, g.px, opened);
      target.set_base_transform({0, 0}, 1);
    }
  };
  if (all_hold) {
    target.put_picture(*frame_);
    redraw_regions();
    served_ = Served::Kept;
    last_ = keys;
    return;
  }
  // Only what lies on the ground changed: the kept ground, the calls after
  // it but those the regions draw again, then the regions.
  if (ground_holds && backdrop_holds && regions_hold) {
    std::vector<Rect> redrawn;
    for (const Region& g : regions) {
      if (g.start < n) redrawn.push_back(g.px);
    }
    const bool keeping = keep_frame && target.begin_picture(frame_);
    target.put_picture(*ground_);
    play_resumed(calls, ground_end, n, target, redrawn);
    if (keeping) {
      target.end_picture();
      frame_kept_ = true, kept_.frame = keys.frame;
    }
    redraw_regions();
    served_ = Served::Ground;
    last_ = keys;
    return;
  }

  // Keep a picture only once it has come back unchanged, so frames that
  // change all over cost no copies; the frame itself also after standing
  // still. Every picture starts with the frame and they end in the order
  // their calls come, so they nest.
  struct Keep {
    size_t end;
    std::unique_ptr<CanvasPicture>* picture;
    std::function<void()> done;
  };
  std::vector<Keep> keeps;
  if (keep_frame) {
    keeps.push_back({n, &frame_, [&] { frame_kept_ = true, kept_.frame = keys.frame; }});
  }
  for (size_t k = 0; k < regions.size(); ++k) {
    const Region& g = regions[k];
    if (g.start <= backdrop_end || g.start >= n || region_holds(k)) continue;
    if (k >= last_.regions.size() || keys.regions[k] != last_.regions[k]) continue;
    keeps.push_back({g.start, &regions_[k].picture, [this, k, key = keys.regions[k]] {
                       regions_[k].kept = true, regions_[k].key = key;
                     }});
  }
  if (keys.ground != 0 && !ground_holds && keys.ground == last_.ground) {
    keeps.push_back({ground_end, &ground_, [&] { ground_kept_ = true, kept_.ground = keys.ground; }});
  }
  if (!backdrop_holds && keys.backdrop == last_.backdrop) {
    keeps.push_back({backdrop_end, &backdrop_, [&] { backdrop_kept_ = true, kept_.backdrop = keys.backdrop; }});
  }
  std::stable_sort(keeps.begin(), keeps.end(), [](const Keep& a, const Keep& b) { return a.end > b.end; });
  std::vector<Keep*> begun;
  for (Keep& k : keeps) {
    if (target.begin_picture(*k.picture)) begun.push_back(&k);
  }
  // Ends, soonest first (the innermost picture).
  std::vector<size_t> ends;
  for (Keep* k : begun) ends.push_back(k->end);
  size_t at = 0;
  if (backdrop_holds) {
    target.put_picture(*backdrop_);
    at = backdrop_end;
    served_ = Served::Backdrop;
  }
  for (auto it = begun.rbegin(); it != begun.rend(); ++it) {
    Keep& k = **it;
    if (k.end < at) continue;
    play_resumed(calls, at, k.end, target);
    target.end_picture();
    k.done();
    at = k.end;
  }
  play_resumed(calls, at, n, target);
  last_ = keys;
}

}  // namespace tovel
