/*
 * Answers questions about a window and its display by asking SDL anew on each call, so results
 * follow the window when it moves to another display. With no window, display queries use display
 * 0, sizes come back as zero and titles are empty. Failed display queries fall back step by step:
 * orientation to the screen's shape, screen size to the window's.
 */
#include "platform/sdl/SdlDisplay.hpp"

#include <SDL.h>

namespace tovel {

Vec2 SdlDisplay::window_pixels() const {
  int w = 0, h = 0;
  if (window_) SDL_GetWindowSizeInPixels(window_, &w, &h);
  return {static_cast<double>(w), static_cast<double>(h)};
}

Vec2 SdlDisplay::screen_pixels() const {
  int index = window_ ? SDL_GetWindowDisplayIndex(window_) : 0;
  SDL_DisplayMode mode;
  if (index < 0 || SDL_GetCurrentDisplayMode(index, &mode) != 0) return window_pixels();
  return {static_cast<double>(mode.w), static_cast<double>(mode.h)};
}

double SdlDisplay::dpi() const {
  int index = window_ ? SDL_GetWindowDisplayIndex(window_) : 0;
  float ddpi = 0;
  // Written as !(ddpi > 0) so that zero, negative and NaN readings all take the fallback density.
  if (index < 0 || SDL_GetDisplayDPI(index, &ddpi, nullptr, nullptr) != 0 || !(ddpi > 0)) {
    return is_android() ? 160.0 : 96.0;
  }
  return ddpi;
}

Rect SdlDisplay::safe_area() const {
  Vec2 px = window_pixels();
  return {0, 0, px.x, px.y};
}

bool SdlDisplay::is_android() const {
#ifdef __ANDROID__
  return true;
#else
  return false;
#endif
}

Orientation SdlDisplay::orientation() const {
  int index = window_ ? SDL_GetWindowDisplayIndex(window_) : 0;
  SDL_DisplayOrientation o = index >= 0 ? SDL_GetDisplayOrientation(index) : SDL_ORIENTATION_UNKNOWN;
  if (o == SDL_ORIENTATION_LANDSCAPE || o == SDL_ORIENTATION_LANDSCAPE_FLIPPED) return Orientation::Landscape;
  if (o == SDL_ORIENTATION_PORTRAIT || o == SDL_ORIENTATION_PORTRAIT_FLIPPED) return Orientation::Portrait;
  // With no reported orientation the shape decides: 1920x1080 gives Landscape, while a square or
  // 0x0 screen gives Portrait.
  Vec2 s = screen_pixels();
  return s.x > s.y ? Orientation::Landscape : Orientation::Portrait;
}

void SdlDisplay::request_orientation(Orientation orientation) {
  // Both rotations of the requested orientation are listed, so the device may still be turned
  // upside down within it.
  SDL_SetHint(SDL_HINT_ORIENTATIONS,
              orientation == Orientation::Landscape ? "LandscapeLeft LandscapeRight" : "Portrait PortraitUpsideDown");
}

void SdlDisplay::set_title(const std::string& title) {
  if (window_) SDL_SetWindowTitle(window_, title.c_str());
}

std::string SdlDisplay::title() const { return window_ ? SDL_GetWindowTitle(window_) : ""; }

}  // namespace tovel
