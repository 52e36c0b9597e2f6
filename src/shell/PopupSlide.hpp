#pragma once
// Popups and dialogs slide down into place when they open, and the list
// screens share their paging buttons and last-page rules (PopupSlide.cpp).
#include <cstdint>
#include <functional>
#include <string>

#include "platform/Canvas.hpp"

namespace tovel {

class MainScene;

class PopupSlide {
 public:
  static constexpr double POPUP_TRAVEL = 18.0;
  static constexpr double POPUP_DURATION = 0.22;

  explicit PopupSlide(MainScene& scene) : scene_(scene) {}
  PopupSlide(const PopupSlide&) = delete;
  PopupSlide& operator=(const PopupSlide&) = delete;

  // Starts a slide when the popup route or the dialog changed.
  void sync();
  void set_offset(double value);
  void paint(const std::function<void()>& draw, bool dialog = false);
  void draw_shade(double alpha = 0.75);
  void advance(double delta);
  bool sliding() const { return slide_age >= 0; }

  // ---- paging of the list screens ----
  void pagination();
  Rect page_button_rect(double x, const std::string& view = "") const;
  int64_t max_page() const;

  std::string route;
  bool is_dialog = false;
  double offset_y = 0.0;
  double paint_y = 0.0;
  int64_t dialog_token = -1;
  double slide_age = -1.0;
  double slide_travel = 0.0;
  double slide_duration = 0.0;

 private:
  MainScene& scene_;
};

}  // namespace tovel
