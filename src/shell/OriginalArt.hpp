#pragma once
// The art cache: textures by image key (key + ".png" under assets/images/),
// loaded on first use and kept for the run, and the frame lists of
// animations. A key that is absent is reported once and never drawn.
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Canvas.hpp"

namespace tovel {

class OriginalArt {
 public:
  static constexpr int MAX_FRAMES = 39;

  explicit OriginalArt(Textures& textures) : textures_(textures) {}

  // Cached texture, or nullptr (logged the first time for that key).
  const Texture* texture(const std::string& key);
  // The grey locked look of an image, made once; nullptr when missing.
  const Texture* locked_texture(const std::string& key) { return plain_key(key) ? textures_.locked(key) : nullptr; }
  // The animation frame of `prefix` + 1.. at `seconds`; "" without frames.
  std::string frame(const std::string& prefix, double seconds, double fps = 7.0);
  // The frame keys of a prefix, looked up on disk once.
  const std::vector<std::string>& sequence(const std::string& prefix);
  void paint(Canvas& canvas, const std::string& key, Rect rect, Color tint = WHITE);

  // Keys a saved record or data file may name are plain file names: a key
  // that would leave the images folder is treated as missing.
  static bool plain_key(std::string_view key);
  // A plain key whose image file is there (nothing is loaded).
  bool file_exists(const std::string& key);

  const std::vector<std::string>& missing() const { return missing_; }
  size_t cached_count() const { return textures_cache_.size(); }
  // Where the missing-asset lines go; stderr when unset.

 private:

  Textures& textures_;
  std::map<std::string, const Texture*, std::less<>> textures_cache_;
  std::vector<std::string> missing_;
  std::set<std::string, std::less<>> reported_;
  std::map<std::string, std::vector<std::string>, std::less<>> sequences_;
};

}  // namespace tovel
