#pragma once
// Textures for tests: claims the keys it was given exist, at the given
// size, and remembers every key asked for.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/Canvas.hpp"

namespace tovel {

class FakeTexture final : public Texture {
 public:
  FakeTexture(std::string key, int w, int h) : Texture(std::move(key), w, h) {}
};

class FakeTextures final : public Textures {
 public:
  FakeTextures() = default;
  // Every key given exists with the same size.
  FakeTextures(std::initializer_list<std::string> keys, int w = 32, int h = 32);
  void add(const std::string& key, int w, int h);

  const Texture* get(const std::string& key) override;
  // Asking whether a key exists is no miss (frame lists probe for their end).
  bool exists(const std::string& key) override { return key_is_safe(key) && textures_.count(key) > 0; }

  const std::vector<std::string>& requests() const { return requests_; }
  const std::set<std::string>& misses() const { return misses_; }

 private:
  std::map<std::string, std::unique_ptr<FakeTexture>> textures_;
  std::vector<std::string> requests_;
  std::set<std::string> misses_;
};

}  // namespace tovel
