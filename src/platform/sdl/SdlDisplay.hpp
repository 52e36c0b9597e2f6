#pragma once
// Display facts of an SDL window. On a desktop the whole window is safe
// and there is no smallest width; the orientation request goes to SDL's
// orientation hint, which mobile builds honour.
#include <string>

#include "platform/Display.hpp"

struct SDL_Window;

namespace tovel {

class SdlDisplay final : public Display {
 public:
  explicit SdlDisplay(SDL_Window* window) : window_(window) {}

  Vec2 window_pixels() const override;
  Vec2 screen_pixels() const override;
  double dpi() const override;
  Rect safe_area() const override;
  int smallest_width_dp() const override { return 0; }
  bool is_android() const override;
  Orientation orientation() const override;
  void request_orientation(Orientation orientation) override;
  void set_title(const std::string& title) override;
  std::string title() const override;

 private:
  SDL_Window* window_;
};

}  // namespace tovel
