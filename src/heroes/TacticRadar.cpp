/*
 * Handles the geometry of a point inside a rectangle whose four corners each pull on it, along
 * with its text form. Stored points have y growing upwards and screen points have it growing
 * downwards, so screen_point and source_point flip the axis. corners sets the order that spokes
 * and weights follow: left high, right high, left low, right low.
 */
#include "heroes/TacticRadar.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

namespace tovel::TacticRadar {

namespace {

constexpr double LEFT = BOUNDS.x;
constexpr double RIGHT = BOUNDS.x + BOUNDS.w;
constexpr double LOW = BOUNDS.y;
constexpr double HIGH = BOUNDS.y + BOUNDS.h;

bool read_number(std::string_view text, double& out) {
  // Spaces around a number and a leading '+' still read as that number.
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  if (text.empty()) return false;
  if (text.front() == '+') {
    text.remove_prefix(1);
    // from_chars takes no leading '+', so it is stripped here, and "+-5" is refused instead of
    // being read as -5.
    if (text.empty() || text.front() == '-') return false;
  }
  const auto res = std::from_chars(text.data(), text.data() + text.size(), out, std::chars_format::general);
  // The whole text must be used up, so "12abc" fails, as do infinities and NaN.
  return res.ec == std::errc() && res.ptr == text.data() + text.size() && std::isfinite(out);
}

void append_tenths(std::string& out, double v) {
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 1);
  std::string_view text(buf, static_cast<size_t>(res.ptr - buf));
  // A clamped point is never negative, but keep "-0.0" away from the save.
  if (text == "-0.0") text = "0.0";
  out.append(text);
}

}  // namespace

std::array<Point, 4> corners() { return {Point{LEFT, HIGH}, Point{RIGHT, HIGH}, Point{LEFT, LOW}, Point{RIGHT, LOW}}; }

Point clamp(Point p) { return {std::clamp(p.x, LEFT, RIGHT), std::clamp(p.y, LOW, HIGH)}; }

Point snap(Point p) {
  // Clamps first, then rounds to tenths, so 12.34 becomes 12.3.
  p = clamp(p);
  return {std::round(p.x * 10.0) / 10.0, std::round(p.y * 10.0) / 10.0};
}

Point screen_point(Point stored) { return {stored.x, CANVAS_HEIGHT - stored.y}; }

Point source_point(Point local) { return snap({LEFT + local.x, HIGH - local.y}); }

Rect marker_rect(Point stored, double size) {
  const Point s = screen_point(stored);
  return {s.x - size / 2.0, s.y - size / 2.0, size, size};
}

// Each spoke starts with its corner and adds dots towards the point at steps of SPACING. A
// distance of 35 with a spacing of 10 gives dots at 10, 20 and 30.
std::array<std::vector<Point>, 4> spokes(Point stored) {
  const Point p = clamp(stored);
  std::array<std::vector<Point>, 4> out;
  const auto ends = corners();
  for (size_t i = 0; i < 4; ++i) {
    const Point c = ends[i];
    out[i].push_back(c);
    const double dx = p.x - c.x;
    const double dy = p.y - c.y;
    const double distance = std::hypot(dx, dy);
    // A point on the corner leaves that corner as the only dot and avoids dividing by zero below.
    if (distance <= 0.0) continue;
    const auto dots = static_cast<int>(std::floor(distance / SPACING));
    for (int k = 1; k <= dots; ++k) {
      const double along = SPACING * k / distance;
      out[i].push_back({c.x + dx * along, c.y + dy * along});
    }
  }
  return out;
}

// Each corner's share is the area of the rectangle opposite it, so it grows as the point comes
// nearer. The shares add up to 10000, barring rounding: the centre gives 2500 each, and a quarter
// of the way across at mid height gives 3750, 1250, 3750, 1250.
std::array<double, 4> weights(Point p) {
  p = clamp(p);
  const double area = BOUNDS.w * BOUNDS.h;
  const double l = p.x - LEFT;
  const double r = RIGHT - p.x;
  const double t = p.y - LOW;
  const double b = HIGH - p.y;
  return {r * t / area * 10000, l * t / area * 10000, r * b / area * 10000, l * b / area * 10000};
}

std::optional<Point> parse(std::string_view text) {
  const size_t comma = text.find(',');
  // Exactly one comma is allowed. The parsed point is not clamped, so it may lie outside the
  // bounds.
  if (comma == std::string_view::npos || text.find(',', comma + 1) != std::string_view::npos) return std::nullopt;
  Point p;
  if (!read_number(text.substr(0, comma), p.x) || !read_number(text.substr(comma + 1), p.y)) return std::nullopt;
  return p;
}

Point read(std::string_view text) { return parse(text).value_or(CENTRE); }

std::string format(Point p) {
  std::string out;
  append_tenths(out, p.x);
  out += ',';
  append_tenths(out, p.y);
  return out;
}

// A negative pulse_at means no pulse. Otherwise the extra size shrinks with the square of the time
// left, so halfway through a quarter of PULSE_SIZE remains.
double marker_size(double elapsed, double pulse_at) {
  if (pulse_at < 0.0) return MARKER_SIZE;
  const double t = std::clamp((elapsed - pulse_at) / PULSE_SECONDS, 0.0, 1.0);
  const double p = 1.0 - t;
  return MARKER_SIZE + PULSE_SIZE * p * p;
}

// Measures the straight line between the two points, and exactly CUE_DISTANCE already counts.
bool cue_due(Point last_cue, Point now) { return std::hypot(now.x - last_cue.x, now.y - last_cue.y) >= CUE_DISTANCE; }

}  // namespace tovel::TacticRadar
