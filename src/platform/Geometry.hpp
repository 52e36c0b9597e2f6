/*
 * Small value types for points, rectangles and colours. Their equality is exact, member by member,
 * with no tolerance, and values are neither checked nor clamped.
 */
#pragma once
// Plain geometry and colour types shared by drawing, input and layout.
#include <cstdint>

namespace tovel {

struct Vec2 {
  double x = 0;
  double y = 0;
  friend bool operator==(const Vec2&, const Vec2&) = default;
};

struct Rect {
  double x = 0;
  double y = 0;
  double w = 0;
  double h = 0;
  // Left and top edges are inside, right and bottom ones are not. A rectangle with x 0 and w 10
  // holds 0 but not 10, and one of zero width or height holds nothing.
  bool contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h; }
  double right() const { return x + w; }
  double bottom() const { return y + h; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// Colour with components in 0..1.
struct Color {
  float r = 1;
  float g = 1;
  float b = 1;
  float a = 1;
  // 255 divides to exactly 1, so rgb8(255, 255, 255) equals WHITE.
  static constexpr Color rgb8(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
  }
  Color with_alpha(float alpha) const { return {r, g, b, alpha}; }
  friend bool operator==(const Color&, const Color&) = default;
};

inline constexpr Color WHITE{1, 1, 1, 1};
inline constexpr Color BLACK{0, 0, 0, 1};
inline constexpr Color TRANSPARENT{0, 0, 0, 0};

}  // namespace tovel
