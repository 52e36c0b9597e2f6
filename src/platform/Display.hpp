#pragma once
// Facts about the screen the game runs on, and the few requests it makes
// of it. The display layout reads these; nothing here decides the layout.
#include <string>

#include "platform/Geometry.hpp"

namespace tovel {

enum class Orientation { Portrait, Landscape };

class Display {
 public:
  static constexpr int TABLET_MIN_DP = 600;

  virtual ~Display() = default;

  // Window (drawable) size in pixels.
  virtual Vec2 window_pixels() const = 0;
  // The whole screen in pixels (on a desktop the display the window is on).
  virtual Vec2 screen_pixels() const = 0;
  virtual double dpi() const = 0;
  // The safe area the system reports, in window pixels; the whole window
  // where the system reports none.
  virtual Rect safe_area() const = 0;
  // Android's smallest screen width in dp; 0 when unknown or not Android.
  virtual int smallest_width_dp() const = 0;
  virtual bool is_android() const = 0;
  virtual bool is_desktop() const { return !is_android(); }

  // Current screen orientation and the request to lock it.
  virtual Orientation orientation() const = 0;
  virtual void request_orientation(Orientation orientation) = 0;

  virtual void set_title(const std::string& title) = 0;
  virtual std::string title() const = 0;

  static bool is_tablet_width(int dp) { return dp >= TABLET_MIN_DP; }
  // Android: smallest width >= 600 dp, from the system or else from the
  // screen's pixels and dpi; elsewhere the window is wider than tall.
  bool tablet() const;
  // The smallest width the tablet decision uses (computed when the system
  // gives none); 0 off Android.
  int effective_smallest_dp() const;
};

}  // namespace tovel
