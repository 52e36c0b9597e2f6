#pragma once
// The start-up timeline (intro picture, opening line, title, camp entry)
// and the title's film overlay. Only their switches live here so far: the
// timeline starts on a plain title with no intro and no entry slide.
#include <string>

namespace tovel {

class SourceStartup {
 public:
  static constexpr double CAMP_ORIGIN = 620.0;

  bool enabled = false;
  bool intro = false;
  double intro_age = 0;
  double title_age = 0;
  bool entering = false;
  double enter_age = 0;
  double credits_age = -1;
  bool opening = false;

  void configure(bool show_intro) {
    enabled = show_intro;
    intro = false;
    intro_age = 0;
    title_age = 0;
    entering = false;
    enter_age = 0;
    credits_age = -1;
    opening = false;
  }
  void advance(double delta) {
    if (delta > 0) title_age += delta;
  }
  bool intro_running() const { return intro; }
  bool entry_running() const { return entering; }
  bool opening_line_showing() const { return false; }
};

class SourceFilm {
 public:
  bool active = false;
  double phase = 0;

  void configure(bool next_active) {
    if (next_active != active) phase = 0;
    active = next_active;
  }
  void advance(double) {}
};

}  // namespace tovel
