#pragma once
// Fits the 750 x 1334 portrait canvas into the window or device screen:
// tablet decision, orientation lock, safe area, the wider view on landscape
// screens, and which part of canvas space is visible and which is safe.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/Canvas.hpp"
#include "platform/Display.hpp"
#include "platform/Geometry.hpp"

namespace tovel {

// What the layout asks of the scene it serves.
class DisplayLayoutHost {
 public:
  virtual ~DisplayLayoutHost() = default;
  virtual Display& layout_display() = 0;
  // The scene is gone (exit): pending settle refreshes stop.
  virtual bool layout_host_removed() const = 0;
  // A new layout was applied: re-fit the camera, controls and redraw.
  virtual void layout_applied() = 0;
};

struct LayoutResult {
  Vec2 viewport{750, 1334};  // logical viewport size
  Vec2 origin{};             // canvas top-left in viewport coordinates
  double scale = 1;          // canvas units to viewport units
  Rect safe{0, 0, 750, 1334};     // safe area in viewport coordinates
  Rect visible{0, 0, 750, 1334};  // the whole viewport in canvas coordinates
  double factor = 1;              // viewport units to window pixels
  Vec2 letterbox{};               // viewport's top-left in window pixels
};

class DisplayLayout {
 public:
  static constexpr double SOURCE_W = 750;
  static constexpr double SOURCE_H = 1334;
  static constexpr int TABLET_MIN_DP = 600;
  static constexpr std::array<double, 6> ANDROID_SETTLE_DELAYS{0.05, 0.1, 0.2, 0.4, 0.6, 0.8};
  static const std::array<const char*, 11> TILED_LAYERS;

  bool tablet = false;
  bool desktop = true;
  int smallest_dp = 0;
  bool installed = false;
  bool applying = false;
  Vec2 viewport_size{750, 1334};
  Rect visible{0, 0, 750, 1334};
  Rect safe{0, 0, 750, 1334};
  std::string last_profile;
  int refresh_generation = 0;
  Vec2 last_pixels{};
  Rect last_physical_safe{};
  // The applied placement (window pixels from canvas coordinates).
  LayoutResult applied{};

  // Where layout lines go; stdout when unset.

  static bool is_tablet_width(int dp) { return dp >= TABLET_MIN_DP; }
  static bool is_tiled_layer(std::string_view key);

  void initialize(DisplayLayoutHost& host);
  void lock_android_orientation();
  void request_refresh();
  static Rect android_safe_area(Vec2 pixels, Vec2 display_pixels, Rect reported);
  static LayoutResult layout_for(Vec2 pixels, bool landscape, Rect physical_safe);
  void refresh();
  std::vector<Rect> horizontal_tiles(Rect rect) const;
  // Runs the settle refreshes that are due (frame loop).
  void advance(double delta);

  // Canvas coordinates to window pixels, and back.
  CanvasTransform canvas_transform() const;
  Vec2 to_canvas(Vec2 window_pixels) const;

 private:
  struct Settle {
    int generation = 0;
    size_t step = 0;
    double left = 0;
  };
  DisplayLayoutHost* host_ = nullptr;
  std::vector<Settle> settles_;
};

}  // namespace tovel
