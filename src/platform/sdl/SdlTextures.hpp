#pragma once
// PNG images by key (key + ".png" in one folder) through SDL_image, loaded
// once for one renderer and kept. A key that is absent, does not decode or
// would leave the folder is remembered as missing; logging is the art
// cache's business, not ours.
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
  SdlTexture(std::string key, SDL_Texture* texture, int w, int h);
  ~SdlTexture() override;
  SdlTexture(const SdlTexture&) = delete;
  SdlTexture& operator=(const SdlTexture&) = delete;
  SDL_Texture* native() const { return texture_; }

 private:
  SDL_Texture* texture_;
};

class SdlTextures final : public Textures {
 public:
  // The textures belong to `renderer` and must go before it does.
  SdlTextures(SDL_Renderer* renderer, std::string folder);
  ~SdlTextures() override;

  const Texture* get(const std::string& key) override;
  bool exists(const std::string& key) override { return get(key) != nullptr; }

  const std::string& folder() const { return folder_; }
  size_t loaded_count() const { return loaded_.size(); }

 private:
  SDL_Renderer* renderer_;
  std::string folder_;
  std::map<std::string, std::unique_ptr<SdlTexture>, std::less<>> loaded_;
  std::set<std::string, std::less<>> missing_;
};

}  // namespace tovel
