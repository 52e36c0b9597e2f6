/*
 * Keeps a looping time position and turns it into one of five picture names.
 */
#include "shell/SourceFilm.hpp"

#include <algorithm>
#include <cmath>

namespace tovel {

const std::array<const char*, 5> SourceFilm::FRAMES = {"zd_1", "zd_2", "zd_3", "zd_4", "zd_5"};

void SourceFilm::configure(bool next_active) {
  if (next_active != active) phase = 0.0;
  active = next_active;
}

void SourceFilm::advance(double delta) {
  if (!active || !std::isfinite(delta) || delta <= 0) return;
  phase = std::fmod(phase + delta, LOOP_SECONDS);
}

std::string SourceFilm::image() const {
  double frame = std::floor(phase * FPS);
  // A phase of 0.37 gives frame 3, "zd_4"; the cap keeps the index inside the array.
  size_t index = frame <= 0 ? 0 : std::min(FRAMES.size() - 1, static_cast<size_t>(frame));
  return FRAMES[index];
}

}  // namespace tovel
