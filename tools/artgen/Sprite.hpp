#pragma once
// Pixel-art drawing at the art's own resolution: shapes are rasterised to a
// mask, shaded from one light (top left) with a four-tone ramp, and laid
// over what is already drawn with a dark line where they cross it. The
// finished sprite gets a closed ink outline and is blown up by whole
// pixels, so nothing is ever blurred.
#include <functional>
#include <vector>

#include "Palette.hpp"
#include "Pixmap.hpp"

namespace artgen {

struct P {
  double x = 0, y = 0;
};

inline P operator+(P a, P b) { return {a.x + b.x, a.y + b.y}; }
inline P operator-(P a, P b) { return {a.x - b.x, a.y - b.y}; }
inline P operator*(P a, double k) { return {a.x * k, a.y * k}; }
// Unit vector at `deg` degrees: 0 points down, 90 forward (+x), 180 up.
P dir(double deg);

enum ShapeFlags : unsigned {
  SHADE = 1,  // light and shadow bands (else flat base tone)
  LINE = 2,   // dark line where the shape crosses what is under it
  FLAT_LIGHT = 4,  // flat light tone (glows, sparks)
};

class Sprite {
 public:
  Sprite(int w, int h) : w_(w), h_(h), px_(static_cast<size_t>(w) * h) {}
  int width() const { return w_; }
  int height() const { return h_; }
  Rgba at(int x, int y) const { return inside(x, y) ? px_[idx(x, y)] : Rgba{}; }
  bool opaque(int x, int y) const { return at(x, y).a != 0; }
  void set(int x, int y, Rgba c) {
    if (inside(x, y)) px_[idx(x, y)] = c;
  }
  // Sprite coordinates are shifted by the origin: shapes are given
  // relative to it (a figure's foot point).
  void set_origin(double x, double y) { ox_ = x, oy_ = y; }
  void plot(P p, Rgba c);  // one pixel at a point (origin-relative)

  void fill(const std::function<bool(double, double)>& inside_fn, int x0, int y0, int x1, int y1, const Ramp& r,
            unsigned flags);
  // `inside_fn` over the origin-relative box [lo, hi].
  void shape(const std::function<bool(double, double)>& inside_fn, P lo, P hi, const Ramp& r, unsigned flags);
  void capsule(P a, P b, double r0, double r1, const Ramp& r, unsigned flags = SHADE | LINE);
  void ellipse(P c, double rx, double ry, const Ramp& r, unsigned flags = SHADE | LINE);
  void polygon(const std::vector<P>& pts, const Ramp& r, unsigned flags = SHADE | LINE);
  void rect(P a, P b, const Ramp& r, unsigned flags = SHADE | LINE);
  // A one-pixel line in one colour (strings, cracks, trims).
  void line(P a, P b, Rgba c);

  // Interior pixels standing alone in their colour take their neighbours'
  // colour; then the ink outline goes round everything.
  void finish();
  void clean_isolated(bool interior_only = false);
  // The opaque pixels' box; false when nothing is drawn.
  bool bounds(int& x0, int& y0, int& x1, int& y1) const;
  void outline(Rgba c);
  // Details drawn after the outline that reach the edge become outline.
  void seal();
  // Mirror left-right in place.
  void mirror();
  // Blown up by `scale` into `out` with the sprite's (0, 0) at (x, y).
  void blit(Pixmap& out, int scale, int x, int y) const;

 private:
  bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w_ && y < h_; }
  size_t idx(int x, int y) const { return static_cast<size_t>(y) * w_ + x; }
  int w_, h_;
  double ox_ = 0, oy_ = 0;
  std::vector<Rgba> px_;
};

}  // namespace artgen
