/*
 * Answers display queries from plain public members, so a test sets a member and the next query
 * returns it. Nothing is derived: window, safe area and density agree only if the test changes
 * them together. Requests for an orientation are counted and kept for assertions.
 */
#pragma once
#include <string>

#include "platform/Display.hpp"

namespace tovel {

// Settable facts for tests; records the requests it gets.
class FakeDisplay final : public Display {
 public:
  Vec2 window{750, 1334};
  Vec2 screen{750, 1334};
  double dots_per_inch = 160;
  Rect safe{0, 0, 750, 1334};
  int smallest_dp = 0;
  bool android = false;
  Orientation current = Orientation::Portrait;
  int orientation_requests = 0;
  Orientation requested = Orientation::Portrait;
  std::string window_title;

  Vec2 window_pixels() const override { return window; }
  Vec2 screen_pixels() const override { return screen; }
  double dpi() const override { return dots_per_inch; }
  Rect safe_area() const override { return safe; }
  int smallest_width_dp() const override { return smallest_dp; }
  bool is_android() const override { return android; }
  Orientation orientation() const override { return current; }
  // Leaves current alone, so orientation() keeps its old answer until the test sets current
  // itself.
  void request_orientation(Orientation o) override {
    ++orientation_requests;
    requested = o;
  }
  void set_title(const std::string& t) override { window_title = t; }
  std::string title() const override { return window_title; }
};

}  // namespace tovel
