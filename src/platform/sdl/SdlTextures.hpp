#pragma once
// PNG images by key (key + ".png" in one folder) through SDL_image, loaded
// once for one renderer and kept. A key that is absent, does not decode or
// would leave the folder is remembered as missing; logging is the art
// cache's business, not ours.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/Canvas.hpp"

struct SDL_Renderer;
struct SDL_Texture;

namespace tovel {

class SdlTexture final : public Texture {
 public:
  // `opaque`: every texel has full alpha, so drawing it untinted needs no
  // blending. `soft`: some texels are partly see-through.
  SdlTexture(std::string key, SDL_Texture* texture, int w, int h, bool opaque = false, bool soft = true);
  ~SdlTexture() override;
  SdlTexture(const SdlTexture&) = delete;
  SdlTexture& operator=(const SdlTexture&) = delete;
  SDL_Texture* native() const { return texture_; }
  bool opaque() const { return opaque_; }
  bool soft() const { return soft_; }
  // Unique for the whole run, so caches never mistake a new texture for a
  // freed one at the same address.
  uint64_t serial() const { return serial_; }

 private:
  SDL_Texture* texture_;
  bool opaque_;
  bool soft_;
  uint64_t serial_;
};

class SdlTextures final : public Textures {
 public:
  // The textures belong to `renderer` and must go before it does.
  SdlTextures(SDL_Renderer* renderer, std::string folder);
  ~SdlTextures() override;

  const Texture* get(const std::string& key) override;
  bool exists(const std::string& key) override { return get(key) != nullptr; }
  const Texture* locked(const std::string& key) override;

  const std::string& folder() const { return folder_; }
  size_t loaded_count() const { return loaded_.size(); }

 private:
  SDL_Renderer* renderer_;
  std::string folder_;
  std::map<std::string, std::unique_ptr<SdlTexture>, std::less<>> loaded_;
  std::set<std::string, std::less<>> missing_;
  std::map<std::string, std::unique_ptr<SdlTexture>, std::less<>> locked_;
  std::set<std::string, std::less<>> locked_missing_;
};

}  // namespace tovel
