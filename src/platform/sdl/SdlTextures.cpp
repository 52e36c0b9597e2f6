/*
 * Loads PNG files by key into renderer textures, either as they are or as a square grey copy for
 * locked(). Each kind has its own map of owned textures and its own set of failed keys, so a key
 * costs file work once per kind whether or not it succeeds. The pointers handed out stay valid as
 * long as the SdlTextures object, because entries are never removed. Alpha is inspected at load
 * time, both to choose the surface to upload and to set the flags on the texture.
 */
#include "platform/sdl/SdlTextures.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <atomic>
#include <cmath>
#include <filesystem>

namespace tovel {

namespace {

// Shared by all texture sets and never reset; atomic, so two textures made at the same time still
// get different numbers.
std::atomic<uint64_t> next_serial{1};

enum class Alpha { Opaque, OnOff, Partial };

// Stops at the first alpha between 1 and 254. One fully clear texel is enough for OnOff, but the
// scan goes on, since a later partial texel still changes the answer.
Alpha alpha_of(const SDL_Surface* argb) {
  Alpha kind = Alpha::Opaque;
  for (int y = 0; y < argb->h; ++y) {
    // Rows are found through pitch, in bytes, because a surface row may be padded beyond its
    // width.
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) + y * argb->pitch);
    for (int x = 0; x < argb->w; ++x) {
      Uint32 a = row[x] >> 24;
      if (a == 0) kind = Alpha::OnOff;
      else if (a != 255) return Alpha::Partial;
    }
  }
  return kind;
}

// Images whose texels are fully on or off are kept in the frame's own
// pixel format: the software renderer then blits them with its fast paths
// and the result is the same to the bit. Soft-edged images stay as they
// decode, since the blitters round their blends differently.
SDL_Texture* load_texture(SDL_Renderer* renderer, const std::string& path, bool* opaque, bool* soft) {
  SDL_Surface* decoded = IMG_Load(path.c_str());
  if (!decoded) return nullptr;
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0);
  // A failed conversion counts as Partial, which makes the upload below use the decoded surface
  // and never a null one.
  Alpha kind = argb ? alpha_of(argb) : Alpha::Partial;
  *opaque = kind == Alpha::Opaque;
  *soft = kind == Alpha::Partial;
  SDL_Texture* tex = SDL_CreateTextureFromSurface(renderer, kind == Alpha::Partial ? decoded : argb);
  if (argb) SDL_FreeSurface(argb);
  SDL_FreeSurface(decoded);
  return tex;
}

}  // namespace

SdlTexture::SdlTexture(std::string key, SDL_Texture* texture, int w, int h, bool opaque, bool soft)
    : Texture(std::move(key), w, h), texture_(texture), opaque_(opaque), soft_(soft), serial_(next_serial++) {}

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
  // load_texture overwrites both flags once the image decodes.
  bool opaque = false, soft = true;
  if (renderer_ && key_is_safe(key)) {
    std::string path = (std::filesystem::path(folder_) / (key + ".png")).string();
    std::error_code ec;
    // The error_code overload reports file system trouble as false instead of throwing, so the key
    // simply ends up missing.
    if (std::filesystem::is_regular_file(path, ec)) tex = load_texture(renderer_, path, &opaque, &soft);
  }
  int w = 0, h = 0;
  if (!tex || SDL_QueryTexture(tex, nullptr, nullptr, &w, &h) != 0) {
    if (tex) SDL_DestroyTexture(tex);
    missing_.insert(key);
    return nullptr;
  }
  // Pixel art: never smooth.
  SDL_SetTextureScaleMode(tex, SDL_ScaleModeNearest);
  auto owned = std::make_unique<SdlTexture>(key, tex, w, h, opaque, soft);
  const Texture* out = owned.get();
  loaded_.emplace(key, std::move(owned));
  return out;
}

// Builds a 256 by 256 grey version of the image. It decodes the file again because get() keeps
// only the uploaded texture, not pixels that could be read here. The result is cached under the
// plain key, while the texture itself carries the key with "#locked" added.
const Texture* SdlTextures::locked(const std::string& key) {
  constexpr int SIDE = 256;
  if (auto it = locked_.find(key); it != locked_.end()) return it->second.get();
  if (locked_missing_.count(key)) return nullptr;
  SDL_Surface* argb = nullptr;
  if (renderer_ && key_is_safe(key)) {
    std::string path = (std::filesystem::path(folder_) / (key + ".png")).string();
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) {
      if (SDL_Surface* decoded = IMG_Load(path.c_str())) {
        argb = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(decoded);
      }
    }
  }
  // An empty image is turned away here, since the sampling below needs at least one row and one
  // column.
  SDL_Surface* grey = argb && argb->w > 0 && argb->h > 0
                          ? SDL_CreateRGBSurfaceWithFormat(0, SIDE, SIDE, 32, SDL_PIXELFORMAT_ARGB8888)
                          : nullptr;
  SDL_Texture* tex = nullptr;
  if (grey) {
    for (int y = 0; y < SIDE; ++y) {
      // Nearest sampling, stretching or shrinking each axis on its own. With 128 source rows, row
      // 255 reads 255 * 128 / 256 = 127, so the index stays inside the source.
      const int sy = y * argb->h / SIDE;
      const auto* from = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) + sy * argb->pitch);
      auto* to = reinterpret_cast<Uint32*>(static_cast<Uint8*>(grey->pixels) + y * grey->pitch);
      for (int x = 0; x < SIDE; ++x) {
        const Uint32 c = from[x * argb->w / SIDE];
        const double r = (c >> 16) & 0xff, g = (c >> 8) & 0xff, b = c & 0xff;
        // Saturation 0 with the same luma: brightness and contrast stay.
        const auto l = static_cast<Uint32>(std::lround(0.299 * r + 0.587 * g + 0.114 * b));
        // Alpha is copied unchanged and the luma fills all three channels: pure red gives 0.299 *
        // 255, rounded to 76. The weights add up to 1, so the value fits in its byte.
        to[x] = (c & 0xff000000u) | (l << 16) | (l << 8) | l;
      }
    }
    tex = SDL_CreateTextureFromSurface(renderer_, grey);
    SDL_FreeSurface(grey);
  }
  if (argb) SDL_FreeSurface(argb);
  if (!tex) {
    locked_missing_.insert(key);
    return nullptr;
  }
  SDL_SetTextureScaleMode(tex, SDL_ScaleModeNearest);
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  // Marked as not opaque and soft without scanning the texels, so a drawer that asks the flags
  // will not skip blending.
  auto owned = std::make_unique<SdlTexture>(key + "#locked", tex, SIDE, SIDE, false, true);
  const Texture* out = owned.get();
  locked_.emplace(key, std::move(owned));
  return out;
}

}  // namespace tovel
