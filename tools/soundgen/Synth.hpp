#pragma once
// The game's sound synthesiser: every effect, loop and tune is made here
// from a few numbers, with one seeded generator, so the same manifest gives
// the same sound on every build.
#include <cstdint>
#include <string>
#include <vector>

#include "base/Value.hpp"

namespace soundgen {

inline constexpr int RATE = 44100;

struct Sound {
  std::string name;
  std::string kind;     // click, coin, hit, chime, voice, sweep, ambience, music
  tovel::Value params;  // kind-specific numbers; every one has a default
  uint64_t seed = 0;
};

// Mono samples in [-1, 1] at RATE; empty with `error` for an unknown kind
// or style.
std::vector<float> render(const Sound& sound, std::string* error);

// Whether the kind is made to loop seamlessly.
bool loops(const std::string& kind);

// Ogg Vorbis bytes of mono samples; the stream serial fixes the bytes.
std::string encode_ogg(const std::vector<float>& samples, int rate, uint32_t serial, double quality,
                       std::string* error);

uint32_t name_hash(const std::string& name);

}  // namespace soundgen
