#pragma once
// The start-up timeline: the intro picture, the opening line on black, the
// title with its growing, jittering logo and (on desktop) the credits, and
// the slide into the camp once the game starts. Ages are seconds; the main
// scene steps it every frame and asks it where things are.
#include <cstdint>
#include <string>

#include "base/Rng.hpp"
#include "platform/Geometry.hpp"
#include "shell/SourceFilm.hpp"

namespace tovel {

class SourceStartup {
 public:
  static constexpr double INTRO_SECONDS = 3.0;
  static constexpr double LOGO_DELAY = 2.35;
  static constexpr double START_TOUCH_DELAY = LOGO_DELAY + 5.01;
  static constexpr double ENTRY_SECONDS = 3.0;
  static constexpr double CAMP_ORIGIN = 620.0;
  // Title age from which the credits roll while the player waits.
  static constexpr double CREDITS_AT = LOGO_DELAY + 20.0;
  static constexpr double CREDITS_TOUCH_DELAY = 2.0;
  static constexpr double CREDITS_RISE_SECONDS = 30.0;
  static constexpr double OPENING_SECONDS = 2.4;
  static constexpr double LOGO_GROW_SECONDS = 5.0;
  static constexpr double LOGO_W = 750.0;
  static constexpr double LOGO_H = 498.0;

  struct Picture {
    std::string image;
    Rect rect{};
    double alpha = 0;
  };
  struct Logo {
    Rect rect{};
    double alpha = 0;
  };

  bool enabled = false;
  bool intro = false;
  double intro_age = 0;
  double title_age = 0;
  bool entering = false;
  double enter_age = 0;
  double credits_age = -1;
  int64_t logo_shift = 0;
  double opening_shift = 0.0;
  bool opening = true;
  double entry_camera_origin = 0.0;
  double entry_darkness = 0.7;
  // Presentation jitter only; never the game's generator.
  Rng title_rng;

  SourceStartup();

  void configure(bool show_intro);
  void reopen_title();
  // True when a visible phase boundary was crossed.
  bool step(double delta, bool show_credits = true);
  bool accepts_touch() const;
  void close_credits();
  bool opening_line_visible() const;
  void begin_enter(double camera_origin);
  double entry_fraction() const;
  double camera_origin() const;
  double credits_y() const;
  Picture intro_picture() const;
  Logo logo() const;
  double darkness() const;

  bool credits_showing() const { return credits_age >= 0; }
  bool intro_running() const { return intro; }
  bool entry_running() const { return entering; }
  bool opening_line_showing() const { return opening_line_visible(); }
};

}  // namespace tovel
