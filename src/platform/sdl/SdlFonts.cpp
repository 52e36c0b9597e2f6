/*
 * Turns a JSON object of slot names into font paths, then opens those fonts on demand and measures
 * text with them. Both the text and the file route end in font_settings_from, which accepts all
 * slots or none. The metric methods get their font through font(), which looks by slot and size
 * first, then by path and size, and opens a file only when both miss. Failed opens are remembered
 * as well, and the metrics then use proportions of the size. Open fonts belong to the metrics
 * object and are closed with it.
 */
#include "platform/sdl/SdlFonts.hpp"

#include <SDL_ttf.h>

#include <algorithm>
#include <filesystem>

#include "base/Json.hpp"
#include "base/Value.hpp"
#include "platform/Files.hpp"

namespace tovel {

namespace {

// The order is part of the contract: paths are stored by position here and read back with the
// FontSlot value as index.
constexpr std::array<const char*, 3> SLOT_NAMES = {"ui", "battle_numbers", "hit_numbers"};

// Separators and dot names are refused because the name is joined to fonts_dir. A NUL is refused
// because c_str() would end the path there.
bool plain_file_name(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

int clamp_size(int size) { return std::clamp(size, 1, SdlFontMetrics::MAX_SIZE); }

}  // namespace

namespace {

bool font_settings_from(const Value& v, const std::string& fonts_dir, FontFiles& out, std::string& error) {
  FontFiles files;
  for (size_t i = 0; i < SLOT_NAMES.size(); ++i) {
    const Value* name = find(v, SLOT_NAMES[i]);
    if (!name || !name->is_string()) {
      error = std::string("font settings: slot \"") + SLOT_NAMES[i] + "\" needs a file name";
      return false;
    }
    std::string file = name->get<std::string>();
    if (!plain_file_name(file)) {
      error = std::string("font settings: slot \"") + SLOT_NAMES[i] + "\" names \"" + file +
              "\", which is not a plain file name";
      return false;
    }
    files.paths[i] = (std::filesystem::path(fonts_dir) / file).string();
  }
  // Assigned only after every slot has passed, so a failed call leaves the caller's out as it was.
  out = std::move(files);
  return true;
}

}  // namespace

bool parse_font_settings(const std::string& json_text, const std::string& fonts_dir, FontFiles& out,
                         std::string& error) {
  auto v = json::parse(json_text);
  if (!v || !v->is_object()) {
    error = "font settings: not a JSON object";
    return false;
  }
  return font_settings_from(*v, fonts_dir, out, error);
}

FontFiles fallback_font_files(const std::string& fonts_dir) {
  FontFiles files;
  for (auto& path : files.paths) path = (std::filesystem::path(fonts_dir) / FALLBACK_FONT_FILE).string();
  return files;
}

bool load_font_settings(const std::string& data_dir, const std::string& fonts_dir, FontFiles& out,
                        std::string& error, bool* missing) {
  LocalFiles files(data_dir, data_dir);
  JsonFileError why;
  auto v = read_json_file(files, files.data_path("fonts.json"), JsonShape::OBJECT, &why);
  // Also written on success, as false, so the caller need not clear it first.
  if (missing) *missing = !v && why.kind == JsonFileError::Kind::MISSING;
  if (!v) {
    error = "font settings: " + why.text();
    return false;
  }
  return font_settings_from(*v, fonts_dir, out, error);
}

SdlFontMetrics::SdlFontMetrics(FontFiles files) : files_(std::move(files)) {
  if (TTF_Init() == 0) {
    ttf_ready_ = true;
  } else {
    last_error_ = std::string("TTF_Init: ") + TTF_GetError();
  }
}

SdlFontMetrics::~SdlFontMetrics() {
  // Walks open_ and not by_slot_, because two slots on the same file and size share one font,
  // which must be closed once. The fonts have to be closed before TTF_Quit.
  for (auto& [key, f] : open_) TTF_CloseFont(f);
  if (ttf_ready_) TTF_Quit();
}

TTF_Font* SdlFontMetrics::font(FontSlot slot, int size) {
  if (!ttf_ready_) return nullptr;
  // Clamped sizes run from 1 to 512, so a stride of 513 keeps the slots apart: slot 0 at size 512
  // gives 512, slot 1 at size 1 gives 514.
  const int slot_key = static_cast<int>(slot) * (MAX_SIZE + 1) + clamp_size(size);
  if (auto it = by_slot_.find(slot_key); it != by_slot_.end()) return it->second;
  auto key = std::make_pair(files_.paths[static_cast<size_t>(slot)], clamp_size(size));
  if (auto it = open_.find(key); it != open_.end()) {
    by_slot_.emplace(slot_key, it->second);
    return it->second;
  }
  // A file that failed once at this size is not tried again for the life of this object;
  // last_error_ is left untouched on these repeats.
  if (failed_.count(key)) return nullptr;
  TTF_Font* f = TTF_OpenFont(key.first.c_str(), key.second);
  if (!f) {
    last_error_ = "cannot open font " + key.first + ": " + TTF_GetError();
    failed_[key] = true;
    return nullptr;
  }
  // A pixel font: mono hinting keeps every stem on whole pixels.
  TTF_SetFontHinting(f, TTF_HINTING_MONO);
  TTF_SetFontKerning(f, 0);
  open_[key] = f;
  by_slot_.emplace(slot_key, f);
  return f;
}

// Without a usable font the metrics fall back to plain proportions, so
// layout still works and nothing divides by zero.
double SdlFontMetrics::ascent(FontSlot slot, int size) {
  TTF_Font* f = font(slot, size);
  return f ? TTF_FontAscent(f) : 0.875 * clamp_size(size);
}

double SdlFontMetrics::descent(FontSlot slot, int size) {
  TTF_Font* f = font(slot, size);
  // SDL_ttf reports the descent as a negative number below the baseline; the sign is turned so
  // callers get a positive distance.
  return f ? -TTF_FontDescent(f) : 0.125 * clamp_size(size);
}

double SdlFontMetrics::line_height(FontSlot slot, int size) {
  TTF_Font* f = font(slot, size);
  return f ? TTF_FontHeight(f) : clamp_size(size);
}

double SdlFontMetrics::text_width(FontSlot slot, int size, std::string_view text) {
  if (text.empty()) return 0;
  TTF_Font* f = font(slot, size);
  // Half the size for each byte of text: ten ASCII characters at size 16 measure 80.
  if (!f) return 0.5 * clamp_size(size) * text.size();
  width_key_.clear();
  // Slot 0, size 16 and "HP" give "016:HP". The slot is one digit and the colon ends the size, so
  // text starting with digits cannot be mistaken for part of the size. The member string is reused
  // to keep its buffer between calls.
  width_key_ += static_cast<char>('0' + static_cast<int>(slot));
  width_key_ += std::to_string(clamp_size(size));
  width_key_ += ':';
  width_key_ += text;
  if (auto it = widths_.find(width_key_); it != widths_.end()) return it->second;
  // A string_view need not end in a NUL, which TTF_SizeUTF8 relies on.
  std::string s(text);
  int w = 0, h = 0;
  if (TTF_SizeUTF8(f, s.c_str(), &w, &h) != 0) return 0;  // not kept: a later call tries again
  if (widths_.size() >= WIDTH_CACHE_LIMIT) widths_.clear();
  widths_.emplace(width_key_, w);
  return w;
}

}  // namespace tovel
