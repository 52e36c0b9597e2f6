#pragma once
// The title's flickering film-scratch overlay: five frames looping at ten
// a second, drawn additively over the whole title.
#include <array>
#include <string>

namespace tovel {

class SourceFilm {
 public:
  static constexpr double FPS = 10.0;
  static constexpr double LOOP_SECONDS = 0.5;
  static constexpr double OPACITY = 0.6;
  static const std::array<const char*, 5> FRAMES;

  // The overlay picture has been made (it is made once, on first use).
  bool in_scene = false;
  bool active = false;
  double phase = 0.0;  // seconds within the loop

  // Restarts the loop whenever the active state changes.
  void configure(bool next_active);
  // Ignores a delta that is not a finite positive number.
  void advance(double delta);
  std::string image() const;
};

}  // namespace tovel
