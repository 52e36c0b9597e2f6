#pragma once
// The pixel font through SDL_ttf: fonts opened once per (file, size) with
// mono hinting, and the metrics the layout measures with. Needs no window.
#include <array>
#include <map>
#include <unordered_map>
#include <string>
#include <utility>

#include "platform/Canvas.hpp"

typedef struct _TTF_Font TTF_Font;

namespace tovel {

// Full paths of the font file of each slot (indexed by FontSlot).
struct FontFiles {
  std::array<std::string, 3> paths;
};

// Reads the font settings (data/fonts.json: slot name -> file name in the
// fonts folder). Every slot must be named with a plain file name.
bool parse_font_settings(const std::string& json_text, const std::string& fonts_dir, FontFiles& out,
                         std::string& error);
// Reads `fonts.json` from the data folder; `missing` tells a file that is
// not there from one that cannot be used.
bool load_font_settings(const std::string& data_dir, const std::string& fonts_dir, FontFiles& out,
                        std::string& error, bool* missing = nullptr);
// Every slot on the game's own pixel font: what a start whose font settings
// are unusable draws its stop message with.
inline constexpr const char* FALLBACK_FONT_FILE = "unifont.otf";
FontFiles fallback_font_files(const std::string& fonts_dir);

class SdlFontMetrics final : public FontMetrics {
 public:
  static constexpr int MAX_SIZE = 512;

  explicit SdlFontMetrics(FontFiles files);
  ~SdlFontMetrics() override;
  SdlFontMetrics(const SdlFontMetrics&) = delete;
  SdlFontMetrics& operator=(const SdlFontMetrics&) = delete;

  // The font of a slot at a size (clamped to 1..MAX_SIZE); nullptr when its
  // file cannot be opened (see last_error).
  TTF_Font* font(FontSlot slot, int size);
  const std::string& last_error() const { return last_error_; }
  const FontFiles& files() const { return files_; }

  double ascent(FontSlot font, int size) override;
  double descent(FontSlot font, int size) override;
  double line_height(FontSlot font, int size) override;
  double text_width(FontSlot font, int size, std::string_view text) override;
  // Widths kept from earlier measures (bounded; emptied when full).
  static constexpr size_t WIDTH_CACHE_LIMIT = 16384;
  size_t cached_width_count() const { return widths_.size(); }

 private:
  FontFiles files_;
  bool ttf_ready_ = false;
  // Views measure the same labels every frame, and wrapping measures every
  // prefix of a line: shaping each again costs more than the drawing.
  std::unordered_map<std::string, double> widths_;
  std::string width_key_;
  // Fonts by slot and size, ahead of the by-path maps.
  std::unordered_map<int, TTF_Font*> by_slot_;
  std::map<std::pair<std::string, int>, TTF_Font*> open_;
  std::map<std::pair<std::string, int>, bool> failed_;
  std::string last_error_;
};

}  // namespace tovel
