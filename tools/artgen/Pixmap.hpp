#pragma once
// A small RGBA image with the few pixel operations the recipes need.
#include <cstdint>
#include <string>
#include <vector>

namespace artgen {

struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  friend bool operator==(const Rgba&, const Rgba&) = default;
};

class Pixmap {
 public:
  Pixmap(int w, int h) : w_(w), h_(h), px_(static_cast<size_t>(w) * h) {}
  int width() const { return w_; }
  int height() const { return h_; }
  bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w_ && y < h_; }
  Rgba get(int x, int y) const { return inside(x, y) ? px_[static_cast<size_t>(y) * w_ + x] : Rgba{}; }
  void set(int x, int y, Rgba c) {
    if (inside(x, y)) px_[static_cast<size_t>(y) * w_ + x] = c;
  }
  void fill_rect(int x, int y, int w, int h, Rgba c);
  bool opaque(int x, int y) const { return get(x, y).a > 0; }
  // Transparent pixels touching an opaque one (4-neighbourhood) get `c`.
  void outline(Rgba c);
  // `src` drawn over this image with its top-left at (x, y), alpha blended.
  void blend(const Pixmap& src, int x, int y);
  const std::vector<Rgba>& pixels() const { return px_; }
  bool save_png(const std::string& path, std::string& error) const;

 private:
  int w_, h_;
  std::vector<Rgba> px_;
};

// 4x4 ordered dither threshold in [0, 1).
double bayer(int x, int y);

}  // namespace artgen
