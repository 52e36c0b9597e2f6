/*
 * Paints, merges and saves a grid of RGBA pixels. Drawing goes through get and set, which treat
 * anything outside the image as clear or ignore it, so callers may paint past the edges. save_png
 * hands the finished pixels to an SDL surface.
 */
#include "Pixmap.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

namespace artgen {

void Pixmap::fill_rect(int x, int y, int w, int h, Rgba c) {
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) set(i, j, c);
}

void Pixmap::outline(Rgba c) {
  // Results go to a copy, so fresh outline pixels are not taken for opaque ones and the line stays
  // one pixel thick.
  std::vector<Rgba> out = px_;
  for (int y = 0; y < h_; ++y) {
    for (int x = 0; x < w_; ++x) {
      if (opaque(x, y)) continue;
      if (opaque(x - 1, y) || opaque(x + 1, y) || opaque(x, y - 1) || opaque(x, y + 1))
        out[static_cast<size_t>(y) * w_ + x] = c;
    }
  }
  px_ = std::move(out);
}

void Pixmap::blend(const Pixmap& src, int x, int y) {
  for (int j = 0; j < src.height(); ++j)
    for (int i = 0; i < src.width(); ++i) {
      Rgba s = src.get(i, j);
      if (s.a == 0 || !inside(x + i, y + j)) continue;
      if (s.a == 255) {
        set(x + i, y + j, s);
        continue;
      }
      // Integer "over" so the bytes never depend on floating point.
      Rgba d = get(x + i, y + j);
      // oa is at least 1, since clear source pixels were skipped. Source 200 at alpha 128 over
      // opaque 100 gives da 127, oa 255 and the value 150.
      const int sa = s.a, da = d.a * (255 - sa) / 255, oa = sa + da;
      auto mix = [&](int sc, int dc) { return static_cast<uint8_t>((sc * sa + dc * da + oa / 2) / oa); };
      set(x + i, y + j, Rgba{mix(s.r, d.r), mix(s.g, d.g), mix(s.b, d.b), static_cast<uint8_t>(oa)});
    }
}

bool Pixmap::save_png(const std::string& path, std::string& error) const {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w_, h_, 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) {
    error = SDL_GetError();
    return false;
  }
  // Row by row, since the surface's pitch may exceed w_ * 4 bytes.
  for (int y = 0; y < h_; ++y)
    std::memcpy(static_cast<uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch, &px_[static_cast<size_t>(y) * w_],
                static_cast<size_t>(w_) * 4);
  bool ok = IMG_SavePNG(s, path.c_str()) == 0;
  if (!ok) error = IMG_GetError();
  SDL_FreeSurface(s);
  return ok;
}

double bayer(int x, int y) {
  static const int m[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  return m[y & 3][x & 3] / 16.0;
}

}  // namespace artgen
