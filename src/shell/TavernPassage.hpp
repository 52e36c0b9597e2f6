#pragma once
// The door passage between camp and tavern: a fade to black, the swap of
// screens, and the reveal on the other side. The main scene steps it.
#include <algorithm>
#include <string>

namespace tovel {

class TavernPassage {
 public:
  static constexpr double SWAP_AT = 1.0;
  static constexpr double ENTER_REVEAL_AT = 3.5;
  static constexpr double FADE_OUT_DURATION = 2.0;
  static constexpr double RETURN_ORIGIN = 260.0;
  static constexpr double CAPTION_FROM = 1.5;
  static constexpr double CAPTION_JITTER = 0.07;

  std::string destination;
  double age = 0;
  double origin = RETURN_ORIGIN;
  double caption_shift = 0;

  void begin(const std::string& to, double camp_camera_x) {
    destination = to;
    age = 0;
    caption_shift = 0;
    if (entering()) origin = camp_camera_x;
  }
  void clear() { destination.clear(); }
  bool active() const { return !destination.empty(); }
  bool entering() const { return destination == "tavern"; }
  double reveal_at() const { return entering() ? ENTER_REVEAL_AT : SWAP_AT; }
  double close_at() const { return entering() ? 4.0 : 1.5; }
  double duration() const { return reveal_at() + FADE_OUT_DURATION; }
  double darkness() const {
    if (age < SWAP_AT) return age / SWAP_AT;
    double t = std::clamp((age - reveal_at()) / FADE_OUT_DURATION, 0.0, 1.0);
    return 1 - t * t;
  }
  bool caption_visible() const { return entering() && age >= CAPTION_FROM && age < ENTER_REVEAL_AT; }
  double return_camera() const {
    // Eases out from where the camera stood on the way in.
    double t = 1 - std::clamp(age / 2.0, 0.0, 1.0);
    return origin + (RETURN_ORIGIN - origin) * (1 - t * t);
  }
};

}  // namespace tovel
