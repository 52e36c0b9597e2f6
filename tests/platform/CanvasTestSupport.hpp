#pragma once
// Small helpers for the offscreen drawing tests: PNG fixtures written on
// the fly and the real pixel font of the build.
#include <SDL.h>
#include <SDL_image.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/sdl/SdlFonts.hpp"
#include "support/TestPaths.hpp"

namespace tovel::test {

using Rgba8 = std::array<uint8_t, 4>;

// Writes a PNG of the given pixels (row-major RGBA).
inline bool write_png(const std::string& path, int w, int h, const std::vector<Rgba8>& px) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) return false;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      std::memcpy(static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4, px[static_cast<size_t>(y * w + x)].data(),
                  4);
  bool ok = IMG_SavePNG(s, path.c_str()) == 0;
  SDL_FreeSurface(s);
  return ok;
}

inline FontFiles unifont_files() {
  FontFiles f;
  std::string path = (assets_dir() / "fonts" / "unifont.otf").string();
  f.paths = {path, path, path};
  return f;
}

}  // namespace tovel::test
