#pragma once
// The tactics radar: the rectangle a warrior's tactic point lives in, the
// one way every reader parses the stored point text, and the geometry the
// editor draws and touches. Pure: no state, no model.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovel::TacticRadar {

// Stored space has y growing upward; the screen's y grows downward.
struct Point {
  double x = 0.0;
  double y = 0.0;
  bool operator==(const Point&) const = default;
};

struct Rect {
  double x = 0.0;
  double y = 0.0;
  double w = 0.0;
  double h = 0.0;
  bool contains(Point p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
  bool operator==(const Rect&) const = default;
};

inline constexpr double CANVAS_HEIGHT = 1334.0;
// The stored point's range (stored space).
inline constexpr Rect BOUNDS{163.5, 560.5, 423.0, 255.0};
// The same rectangle on screen; pointer positions are taken from its corner.
inline constexpr Rect AREA{163.5, 518.5, 423.0, 255.0};
inline constexpr Rect PANEL{93.0, 249.0, 564.0, 770.0};
inline constexpr Rect APPLY{144.5, 910.5, 461.0, 55.0};
inline constexpr double SPACING = 15.0;
inline constexpr Point CENTRE{375.0, 688.0};
// What a newly recruited warrior carries.
inline constexpr const char* DEFAULT_TEXT = "375,688";

inline constexpr double MARKER_SIZE = 60.0;
inline constexpr double PULSE_SIZE = 20.0;
inline constexpr double PULSE_SECONDS = 0.1;
// Finger travel between two drag cues.
inline constexpr double CUE_DISTANCE = 20.0;

enum Corner { ATTACK = 0, SUPPLY = 1, SKILL = 2, REST = 3 };

// In weight order: attack, supply, skill, rest.
std::array<Point, 4> corners();
Point clamp(Point p);
// Clamped into BOUNDS, then on the 0.1 grid.
Point snap(Point p);
Point screen_point(Point stored);
// The stored point for a screen position relative to AREA's corner.
Point source_point(Point local);
Rect marker_rect(Point stored, double size = MARKER_SIZE);
// Per corner: the corner itself, then a dot every SPACING towards the point.
std::array<std::vector<Point>, 4> spokes(Point stored);

// Attack, supply, skill and rest shares of the clamped point, out of 10000.
std::array<double, 4> weights(Point p);

// Exactly two finite decimal numbers joined by one comma, else nothing.
std::optional<Point> parse(std::string_view text);
// parse, or CENTRE when the text is unreadable. Not clamped.
Point read(std::string_view text);
// "x,y" with one decimal each.
std::string format(Point p);

// The marker's side `elapsed` seconds into the scene, after a cue at
// `pulse_at` (negative: none yet).
double marker_size(double elapsed, double pulse_at);
// Whether the finger has travelled far enough from the last cue to sound again.
bool cue_due(Point last_cue, Point now);

}  // namespace tovel::TacticRadar
