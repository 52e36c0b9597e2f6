/*
 * Rasterises shapes into a small pixel buffer and finishes them as outlined pixel art. The shape
 * methods each build a point test and a bounding box around the origin and pass both to fill,
 * which masks, shades and writes the pixels; line and plot write single pixels directly. Later
 * shapes cover earlier ones, and their dark crossing lines depend on what is already there, so
 * drawing order matters. Call finish once the shapes are down, seal after any late details, and
 * blit last.
 */
#include "Sprite.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

namespace artgen {

P dir(double deg) {
  double a = deg * std::numbers::pi / 180.0;
  return {std::sin(a), std::cos(a)};
}

// floor rather than a plain cast: -0.5 must become -1 and be dropped by set, not be pulled into
// column 0.
void Sprite::plot(P p, Rgba c) {
  set(static_cast<int>(std::floor(p.x + ox_)), static_cast<int>(std::floor(p.y + oy_)), c);
}

// The box is inclusive and in pixels, while `in` receives origin-relative points. The whole mask
// is built before any pixel is written, since shading and edges need the complete shape.
void Sprite::fill(const std::function<bool(double, double)>& in, int x0, int y0, int x1, int y1, const Ramp& r,
                  unsigned flags) {
  x0 = std::max(0, x0), y0 = std::max(0, y0), x1 = std::min(w_ - 1, x1), y1 = std::min(h_ - 1, y1);
  if (x1 < x0 || y1 < y0) return;
  const int bw = x1 - x0 + 1, bh = y1 - y0 + 1;
  std::vector<uint8_t> mask(static_cast<size_t>(bw) * bh, 0);
  // Outside the box counts as outside the shape, so a box drawn too tight makes false edges.
  auto m = [&](int x, int y) -> bool {
    return x >= x0 && y >= y0 && x <= x1 && y <= y1 && mask[static_cast<size_t>(y - y0) * bw + (x - x0)];
  };
  int count = 0;
  // Tests pixel centres: with the origin at 8, pixel 10 is tested at 2.5.
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      if (in(x + 0.5 - ox_, y + 0.5 - oy_)) {
        mask[static_cast<size_t>(y - y0) * bw + (x - x0)] = 1;
        ++count;
      }
  if (count == 0) return;
  // A speck of a shape has no room for light and shade: one flat tone.
  if (count <= 6) flags &= ~(SHADE | LINE);
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      if (!m(x, y)) continue;
      Rgba c = r[2];
      if (flags & FLAT_LIGHT) {
        c = r[3];
      } else if (flags & SHADE) {
        // Distance to the edge toward the light and away from it.
        int lit = 1, dark = 1;
        while (lit < 4 && m(x - lit, y - lit)) ++lit;
        while (dark < 4 && m(x + dark, y + dark)) ++dark;
        int across = 1;
        while (across < 6 && m(x + across, y)) ++across;
        int left = 1;
        while (left < 6 && m(x - left, y)) ++left;
        // Both counts include the pixel itself, hence the minus one; a lone pixel has width 1.
        const int width = across + left - 1;
        // Shadow is tested first, so narrow shapes get shade before light. The middle row of a 5
        // by 5 square comes out as light, base, base, dark, dark.
        if (dark == 1 && width >= 2) c = r[1];
        else if (lit == 1 && dark >= 3 && width >= 3) c = r[3];
        else if (dark == 2 && width >= 5) c = r[1];
      }
      if (flags & LINE) {
        // An edge pixel of the shape over something drawn earlier.
        bool edge = !m(x - 1, y) || !m(x + 1, y) || !m(x, y - 1) || !m(x, y + 1);
        // Only opaque neighbours outside the mask count, so pixels written by this same pass never
        // trigger the line, and a shape on empty ground gets none.
        bool over = false;
        for (auto [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}})
          if (!m(x + dx, y + dy) && opaque(x + dx, y + dy)) over = true;
        if (edge && over) c = r[0];
      }
      set(x, y, c);
    }
}

// The box must enclose the shape; whatever lies more than the added pixel outside it is cut off.
void Sprite::shape(const std::function<bool(double, double)>& in, P lo, P hi, const Ramp& r, unsigned flags) {
  fill(in, static_cast<int>(std::floor(lo.x + ox_)) - 1, static_cast<int>(std::floor(lo.y + oy_)) - 1,
       static_cast<int>(std::ceil(hi.x + ox_)) + 1, static_cast<int>(std::ceil(hi.y + oy_)) + 1, r, flags);
}

void Sprite::capsule(P a, P b, double r0, double r1, const Ramp& r, unsigned flags) {
  P d = b - a;
  double len2 = d.x * d.x + d.y * d.y;
  auto in = [=](double x, double y) {
    // t is the nearest point along the axis, from 0 at a to 1 at b, and the radius follows it: 4
    // to 2 gives 3 halfway. When a equals b it stays 0, giving a circle of radius r0.
    double t = len2 > 0 ? std::clamp(((x - a.x) * d.x + (y - a.y) * d.y) / len2, 0.0, 1.0) : 0;
    double px = a.x + d.x * t - x, py = a.y + d.y * t - y;
    double rr = r0 + (r1 - r0) * t;
    return px * px + py * py <= rr * rr;
  };
  double rm = std::max(r0, r1) + 1;
  fill(in, static_cast<int>(std::floor(std::min(a.x, b.x) - rm + ox_)),
       static_cast<int>(std::floor(std::min(a.y, b.y) - rm + oy_)),
       static_cast<int>(std::ceil(std::max(a.x, b.x) + rm + ox_)),
       static_cast<int>(std::ceil(std::max(a.y, b.y) + rm + oy_)), r, flags);
}

// Both radii must be above zero because the test divides by them.
void Sprite::ellipse(P c, double rx, double ry, const Ramp& r, unsigned flags) {
  auto in = [=](double x, double y) {
    double u = (x - c.x) / rx, v = (y - c.y) / ry;
    return u * u + v * v <= 1.0;
  };
  fill(in, static_cast<int>(std::floor(c.x - rx - 1 + ox_)), static_cast<int>(std::floor(c.y - ry - 1 + oy_)),
       static_cast<int>(std::ceil(c.x + rx + 1 + ox_)), static_cast<int>(std::ceil(c.y + ry + 1 + oy_)), r, flags);
}

void Sprite::polygon(const std::vector<P>& pts, const Ramp& r, unsigned flags) {
  if (pts.size() < 3) return;
  double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
  for (P p : pts) x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  auto in = [&pts](double u, double v) {
    bool inside = false;
    // Even-odd rule: each edge crossed to the right flips the result, so winding does not matter
    // and doubly covered areas become holes. Horizontal edges fail the first test, which also
    // prevents a division by zero.
    for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
      double xi = pts[i].x, yi = pts[i].y, xj = pts[j].x, yj = pts[j].y;
      if ((yi > v) != (yj > v) && u < (xj - xi) * (v - yi) / (yj - yi) + xi) inside = !inside;
    }
    return inside;
  };
  fill(in, static_cast<int>(std::floor(x0 + ox_)) - 1, static_cast<int>(std::floor(y0 + oy_)) - 1,
       static_cast<int>(std::ceil(x1 + ox_)) + 1, static_cast<int>(std::ceil(y1 + oy_)) + 1, r, flags);
}

void Sprite::rect(P a, P b, const Ramp& r, unsigned flags) {
  polygon({a, {b.x, a.y}, b, {a.x, b.y}}, r, flags);
}

void Sprite::line(P a, P b, Rgba c) {
  // One step per pixel of the longer axis leaves no gaps. Equal ends give n = 0 and a single
  // pixel.
  int n = static_cast<int>(std::ceil(std::max(std::fabs(b.x - a.x), std::fabs(b.y - a.y))));
  for (int i = 0; i <= n; ++i) {
    double t = n == 0 ? 0 : static_cast<double>(i) / n;
    plot(a + (b - a) * t, c);
  }
}

void Sprite::clean_isolated(bool interior_only) {
  // Reads the old pixels and writes to a copy, so one repair cannot influence the next.
  std::vector<Rgba> out = px_;
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) {
      Rgba c = at(x, y);
      if (c.a == 0) continue;
      // Pixels on the sprite's border are skipped too, as everything beyond it reads as
      // transparent.
      if (interior_only && (!opaque(x - 1, y) || !opaque(x + 1, y) || !opaque(x, y - 1) || !opaque(x, y + 1)))
        continue;
      bool alone = true;
      std::map<uint32_t, int> counts;
      for (int dy = -1; dy <= 1 && alone; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          if (!dx && !dy) continue;
          Rgba n = at(x + dx, y + dy);
          if (n == c) {
            alone = false;
            break;
          }
          if (n.a) ++counts[(uint32_t(n.r) << 16) | (uint32_t(n.g) << 8) | n.b];
        }
      if (!alone) continue;
      if (counts.empty()) {
        out[idx(x, y)] = Rgba{};  // a speck on its own
        continue;
      }
      uint32_t best = 0;
      int most = -1;
      // The most frequent neighbour colour wins. On a tie the strict comparison keeps the lowest
      // RGB value, because the map is sorted.
      for (auto [k, v] : counts)
        if (v > most) best = k, most = v;
      out[idx(x, y)] = Rgba{static_cast<uint8_t>(best >> 16), static_cast<uint8_t>(best >> 8),
                            static_cast<uint8_t>(best), 255};
    }
  px_ = std::move(out);
}

void Sprite::outline(Rgba c) {
  // The copy keeps the ring one pixel thick; writing in place would let new ink spread further. A
  // shape touching the border has no room for ink there.
  std::vector<Rgba> out = px_;
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) {
      if (opaque(x, y)) continue;
      if (opaque(x - 1, y) || opaque(x + 1, y) || opaque(x, y - 1) || opaque(x, y + 1)) out[idx(x, y)] = c;
    }
  px_ = std::move(out);
}

// Specks go first so that they are not ringed with ink. The last pass spares pixels next to
// transparency, or it could recolour the outline.
void Sprite::finish() {
  clean_isolated(false);
  outline(ink());
  clean_isolated(true);
}

// Recolours the outermost pixels instead of adding a ring, so without an earlier outline it eats
// into the drawing.
void Sprite::seal() {
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x)
      if (opaque(x, y) && (!opaque(x - 1, y) || !opaque(x + 1, y) || !opaque(x, y - 1) || !opaque(x, y + 1)))
        px_[idx(x, y)] = ink();
}

// Both corners are inclusive. On an empty sprite they come back inverted, so check the result
// before using them.
bool Sprite::bounds(int& x0, int& y0, int& x1, int& y1) const {
  x0 = w_, y0 = h_, x1 = -1, y1 = -1;
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x)
      if (opaque(x, y)) x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
  return x1 >= 0;
}

// The origin is not mirrored, so shapes drawn afterwards still use the old foot point. An odd
// width keeps its middle column.
void Sprite::mirror() {
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_ / 2; ++x) std::swap(px_[idx(x, y)], px_[idx(w_ - 1 - x, y)]);
}

void Sprite::blit(Pixmap& out, int scale, int x, int y) const {
  for (int j = 0; j < h_; ++j)
    for (int i = 0; i < w_; ++i) {
      Rgba c = px_[idx(i, j)];
      // Transparent pixels leave `out` untouched. At scale 3, pixel (2, 1) fills the 3 by 3 block
      // starting at (x + 6, y + 3).
      if (c.a) out.fill_rect(x + i * scale, y + j * scale, scale, scale, c);
    }
}

}  // namespace artgen
