/*
 * Answers texture lookups from a map filled by add(), logging the key before the lookup so that
 * misses appear among the requests too.
 */
#include "platform/fake/FakeTextures.hpp"

namespace tovel {

FakeTextures::FakeTextures(std::initializer_list<std::string> keys, int w, int h) {
  for (const auto& k : keys) add(k, w, h);
}

void FakeTextures::add(const std::string& key, int w, int h) {
  // Adding a key again destroys its earlier texture, so fetch the pointer anew.
  textures_[key] = std::make_unique<FakeTexture>(key, w, h);
}

const Texture* FakeTextures::get(const std::string& key) {
  requests_.push_back(key);
  auto it = textures_.find(key);
  if (it == textures_.end() || !key_is_safe(key)) {
    misses_.insert(key);
    return nullptr;
  }
  return it->second.get();
}

}  // namespace tovel
