#include "platform/sdl/SdlTextures.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>

namespace tovel {

SdlTexture::SdlTexture(std::string key, SDL_Texture* texture, int w, int h)
    : Texture(std::move(key), w, h), texture_(texture) {}

SdlTexture::~SdlTexture() {
  if (texture_) SDL_DestroyTexture(texture_);
}

SdlTextures::SdlTextures(SDL_Renderer* renderer, std::string folder)
    : renderer_(renderer), folder_(std::move(folder)) {}

SdlTextures::~SdlTextures() = default;

const Texture* SdlTextures::get(const std::string& key) {
  if (auto it = loaded_.find(key); it != loaded_.end()) return it->second.get();
  if (missing_.count(key)) return nullptr;
  SDL_Texture* tex = nullptr;
  if (renderer_ && key_is_safe(key)) {
    std::string path = (std::filesystem::path(folder_) / (key + ".png")).string();
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) tex = IMG_LoadTexture(renderer_, path.c_str());
  }
  int w = 0, h = 0;
  if (!tex || SDL_QueryTexture(tex, nullptr, nullptr, &w, &h) != 0) {
    if (tex) SDL_DestroyTexture(tex);
    missing_.insert(key);
    return nullptr;
  }
  // Pixel art: never smooth.
  SDL_SetTextureScaleMode(tex, SDL_ScaleModeNearest);
  auto owned = std::make_unique<SdlTexture>(key, tex, w, h);
  const Texture* out = owned.get();
  loaded_.emplace(key, std::move(owned));
  return out;
}

}  // namespace tovel
