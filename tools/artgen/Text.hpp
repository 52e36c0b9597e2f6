#pragma once
// Lettering in the game's pixel font: one line of UTF-8 rendered without
// antialiasing into an on/off mask, so it scales by whole pixels cleanly.
#include <SDL_ttf.h>

#include <cstdint>
#include <string>
#include <vector>

namespace artgen {

struct Mask {
  int w = 0, h = 0;
  std::vector<uint8_t> on;
  bool at(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h && on[static_cast<size_t>(y) * w + x]; }
};

class Font {
 public:
  Font() = default;
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;
  ~Font();

  bool open(const std::string& path, std::string& error);
  // `text` on one line, cropped to its inked pixels. False for invalid
  // UTF-8, a character the font lacks, or a text with no ink at all.
  bool render(const std::string& text, Mask& out, std::string& error) const;

 private:
  TTF_Font* font_ = nullptr;
  bool ttf_ready_ = false;
};

}  // namespace artgen
