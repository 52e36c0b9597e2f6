/*
 * Opens a font at one fixed pixel size and turns a line of text into a cropped on/off mask. A
 * successful open must come before render, which otherwise reports that no font is loaded. render
 * first checks the text and each of its characters, then draws through SDL_ttf, finds the box of
 * inked pixels and copies just that box, freeing the surface on each way out.
 */
#include "Text.hpp"

#include <algorithm>
#include <cstdio>

#include "base/Utf8.hpp"

namespace artgen {

namespace {
// Unifont's native size: every glyph lands on whole pixels.
constexpr int FONT_PIXELS = 16;
}  // namespace

Font::~Font() {
  // The font has to be closed while the library is still up, so TTF_Quit comes second.
  if (font_) TTF_CloseFont(font_);
  if (ttf_ready_) TTF_Quit();
}

bool Font::open(const std::string& path, std::string& error) {
  if (!ttf_ready_) {
    if (TTF_Init() != 0) {
      error = std::string("TTF_Init: ") + TTF_GetError();
      return false;
    }
    ttf_ready_ = true;
  }
  font_ = TTF_OpenFont(path.c_str(), FONT_PIXELS);
  if (!font_) {
    error = "cannot open font " + path + ": " + TTF_GetError();
    return false;
  }
  TTF_SetFontHinting(font_, TTF_HINTING_MONO);
  TTF_SetFontKerning(font_, 0);
  return true;
}

bool Font::render(const std::string& text, Mask& out, std::string& error) const {
  if (!font_) {
    error = "no font loaded";
    return false;
  }
  if (text.empty() || !tovel::utf8::valid(text)) {
    error = "text must be non-empty UTF-8";
    return false;
  }
  for (char32_t cp : tovel::utf8::decode(text)) {
    // The glyph test takes a 16-bit code, so anything above U+FFFF is refused before the cast
    // could cut it down to a different character.
    if (cp > 0xFFFF || !TTF_GlyphIsProvided(font_, static_cast<Uint16>(cp))) {
      char hex[16];
      std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(cp));
      error = std::string("the font has no glyph for ") + hex;
      return false;
    }
  }
  // Solid rendering: one bit per pixel, index 0 is the background.
  SDL_Surface* s = TTF_RenderUTF8_Solid(font_, text.c_str(), SDL_Color{255, 255, 255, 255});
  if (!s) {
    error = std::string("cannot render text: ") + TTF_GetError();
    return false;
  }
  if (s->format->BytesPerPixel != 1) {
    SDL_FreeSurface(s);
    error = "the font renderer gave no one-byte pixels";
    return false;
  }
  // The box starts inside out: the first inked pixel sets all four edges, and x1 stays -1 when
  // there is none.
  int x0 = s->w, y0 = s->h, x1 = -1, y1 = -1;
  auto inked = [s](int x, int y) { return static_cast<const uint8_t*>(s->pixels)[y * s->pitch + x] != 0; };
  for (int y = 0; y < s->h; ++y)
    for (int x = 0; x < s->w; ++x)
      if (inked(x, y)) {
        x0 = std::min(x0, x), x1 = std::max(x1, x);
        y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
  if (x1 < 0) {
    SDL_FreeSurface(s);
    error = "text \"" + text + "\" has no visible pixels";
    return false;
  }
  out.w = x1 - x0 + 1;
  out.h = y1 - y0 + 1;
  out.on.assign(static_cast<size_t>(out.w) * out.h, 0);
  for (int y = 0; y < out.h; ++y)
    for (int x = 0; x < out.w; ++x) out.on[static_cast<size_t>(y) * out.w + x] = inked(x0 + x, y0 + y) ? 1 : 0;
  SDL_FreeSurface(s);
  return true;
}

}  // namespace artgen
