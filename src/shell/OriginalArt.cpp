/*
 * Turns image keys into textures and animation frames and paints them. A key must pass plain_key
 * before the texture store is asked for it, so the texture cache holds plain keys only. For an
 * animation, frame picks a key from the list sequence built, and the caller hands that key on to
 * be painted.
 */
#include "shell/OriginalArt.hpp"

#include <cmath>

#include "base/Log.hpp"
#include "base/Value.hpp"

namespace tovel {

bool OriginalArt::plain_key(std::string_view key) {
  if (key.empty()) return false;
  if (key.find('/') != std::string_view::npos || key.find('\\') != std::string_view::npos) return false;
  if (key.find("..") != std::string_view::npos || key.find('\0') != std::string_view::npos) return false;
  return Textures::key_is_safe(key);
}

bool OriginalArt::file_exists(const std::string& key) { return plain_key(key) && textures_.exists(key); }

const Texture* OriginalArt::texture(const std::string& key) {
  if (auto it = textures_cache_.find(key); it != textures_cache_.end()) return it->second;
  const Texture* t = plain_key(key) ? textures_.get(key) : nullptr;
  if (t) {
    textures_cache_.emplace(key, t);
    return t;
  }
  // Not cached: a later call looks again, but stays silent.
  if (reported_.insert(key).second) {
    missing_.push_back(key);
    std::string line = "Missing original asset: " + key;
    log_line(line);
  }
  return nullptr;
}

const std::vector<std::string>& OriginalArt::sequence(const std::string& prefix) {
  auto it = sequences_.find(prefix);
  if (it != sequences_.end()) return it->second;
  std::vector<std::string> keys;
  // Frames count from 1 and the first gap ends the list: with 1, 2 and 4 present it holds two. An
  // empty list is cached as well, so files added later go unseen.
  for (int i = 1; i <= MAX_FRAMES; ++i) {
    std::string key = prefix + std::to_string(i);
    if (!file_exists(key)) break;
    keys.push_back(std::move(key));
  }
  return sequences_.emplace(prefix, std::move(keys)).first->second;
}

std::string OriginalArt::frame(const std::string& prefix, double seconds, double fps) {
  const std::vector<std::string>& keys = sequence(prefix);
  if (keys.empty()) return "";
  int64_t n = static_cast<int64_t>(keys.size());
  // The animation loops. With three frames at 7 fps, 0.5 s gives 3, which wraps to the first
  // frame; -0.1 s gives -1, which the next line turns into 2, the last.
  int64_t index = to_int(std::floor(seconds * fps)) % n;
  if (index < 0) index += n;
  return keys[static_cast<size_t>(index)];
}

void OriginalArt::paint(Canvas& canvas, const std::string& key, Rect rect, Color tint) {
  const Texture* t = texture(key);
  if (!t) return;
  SpriteOptions options;
  options.tint = tint;
  canvas.draw_texture(*t, rect, options);
}

}  // namespace tovel
