/*
 * Checks how a window's pixels become the layout of a 750 by 1334 canvas, and how the camera moves
 * within the width that layout shows. DisplayLayout turns window and safe area into viewport,
 * scale, origin and visible rectangle, then tells its host through layout_applied. Tests with a
 * Host change its fake display, ask for a refresh or advance time, and read the count of applied
 * layouts. The visible width links the two halves, because SceneCamera::constrain narrows its
 * range by it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "base/Log.hpp"
#include "platform/fake/FakeDisplay.hpp"
#include "shell/DisplayLayout.hpp"
#include "shell/SceneCamera.hpp"

namespace tovel {
namespace {

// Stands in for the scene that owns a layout. The applied count shows whether a refresh took
// effect, and gone makes the host report itself removed while steps are still pending.
struct Host final : DisplayLayoutHost {
  FakeDisplay display;
  int applied = 0;
  bool gone = false;
  Display& layout_display() override { return display; }
  bool layout_host_removed() const override { return gone; }
  void layout_applied() override { ++applied; }
};

void expect_rect(Rect got, Rect want, double tol = 1e-6) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_NEAR(got.w, want.w, tol);
  EXPECT_NEAR(got.h, want.h, tol);
}

// The pixels and physical_safe fields are in window pixels, while origin is in viewport units. The
// visible rectangle is in canvas units, that is -origin / scale for its corner and viewport /
// scale for its size. An origin of 7 at scale 1 therefore gives a top edge of -7.
struct LayoutCase {
  const char* name;
  Vec2 pixels;
  Rect physical_safe;
  Vec2 viewport;
  double scale;
  Vec2 origin;
  Rect visible;
  double camera_min, camera_max;  // the camera's range for that visible width
};

TEST(DisplayLayout, LayoutForPhonesAndTablets) {
  const double notch_scale = 1274.0 / 1334.0;
  const LayoutCase cases[] = {
      // No cut-out: bars above and below, full size, 7 px lower.
      {"phone", {1080, 2400}, {0, 0, 1080, 2400}, {750, 1334}, 1.0, {0, 7}, {0, -7, 750, 1334}, 0, 750},
      // A 60 px cut-out at the top: the canvas shrinks into the safe area.
      {"notched phone", {750, 1334}, {0, 60, 750, 1274}, {750, 1334}, notch_scale,
       {375 - 375 * notch_scale, 60}, {-(375 - 375 * notch_scale) / notch_scale, -60 / notch_scale,
                                       750 / notch_scale, 1334 / notch_scale},
       // The wider-than-750 view narrows the camera's range.
       (750 / notch_scale - 750) / 2, 750 - (750 / notch_scale - 750) / 2},
      // Landscape tablet: the viewport widens to the window's aspect.
      {"tablet", {2400, 1500}, {0, 0, 2400, 1500}, {2134, 1334}, 1.0, {692, 0}, {-692, 0, 2134, 1334}, 375, 375},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    bool landscape = c.pixels.x > c.pixels.y;
    LayoutResult r = DisplayLayout::layout_for(c.pixels, landscape, c.physical_safe);
    EXPECT_EQ(r.viewport, c.viewport);
    EXPECT_NEAR(r.scale, c.scale, 1e-9);
    EXPECT_NEAR(r.origin.x, c.origin.x, 1e-6);
    EXPECT_NEAR(r.origin.y, c.origin.y, 1e-6);
    expect_rect(r.visible, c.visible, 1e-6);
    // The canvas always sits inside the safe area.
    EXPECT_GE(r.origin.y + 1e-9, r.safe.y);
    EXPECT_LE(r.origin.y + 1334 * r.scale, r.safe.bottom() + 7 + 1e-9);
    // Positions far outside both ends return the limits themselves. At a visible width of 2134 the
    // margin would pass the middle, so both limits meet at 375.
    EXPECT_NEAR(SceneCamera::constrain(-1000, r.visible.w), c.camera_min, 1e-9);
    EXPECT_NEAR(SceneCamera::constrain(5000, r.visible.w), c.camera_max, 1e-9);
  }
}

TEST(DisplayLayout, AndroidSafeAreaIsUsedOnlyWhenItFits) {
  Vec2 px{1080, 2400};
  // The area ends at 90 + 2310 = 2400, exactly the window's height, and still counts as fitting.
  // In the last case below, 90 + 2400 = 2490 runs past it.
  expect_rect(DisplayLayout::android_safe_area(px, px, {0, 90, 1080, 2310}), {0, 90, 1080, 2310});
  // Screen and window differ, empty, or outside the window: the whole window.
  expect_rect(DisplayLayout::android_safe_area(px, {1080, 2500}, {0, 90, 1080, 2310}), {0, 0, 1080, 2400});
  expect_rect(DisplayLayout::android_safe_area(px, px, {0, 0, 0, 0}), {0, 0, 1080, 2400});
  expect_rect(DisplayLayout::android_safe_area(px, px, {0, 90, 1080, 2400}), {0, 0, 1080, 2400});
}

TEST(DisplayLayout, RefreshPrintsEachLayoutOnceAndFollowsTheWindow) {
  Host host;
  host.display.window = {1080, 2400};
  DisplayLayout layout;
  // Has to exist before initialize, which already prints the first layout line.
  LogCapture log;
  // A reference, so the sizes checked below follow the lines as they are logged.
  const std::vector<std::string>& lines = log.lines();
  layout.initialize(host);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0],
            "DISPLAY_LAYOUT {\"tablet\":false,\"smallest_dp\":0,\"pixels\":[1080,2400],\"viewport\":[750,1334],"
            "\"origin\":[0.0,7.0],\"scale\":1.0,\"visible\":[0.0,-7.0,750.0,1334.0]}");
  layout.request_refresh();
  EXPECT_EQ(lines.size(), 1u);
  // Start and repeated refresh together apply one layout, since nothing changed between them.
  EXPECT_EQ(host.applied, 1);

  // A desktop window turned landscape becomes a tablet on its own.
  host.display.window = {1600, 900};
  layout.request_refresh();
  EXPECT_TRUE(layout.tablet);
  EXPECT_EQ(lines.size(), 2u);
  // Off Android the layout follows the window's shape without asking for an orientation.
  EXPECT_EQ(host.display.orientation_requests, 0);

  // A window without area changes nothing.
  host.display.window = {0, 0};
  layout.request_refresh();
  EXPECT_EQ(host.applied, 2);
}

TEST(DisplayLayout, LayoutLinePrintsNearWholeValuesWhole) {
  // This window's fit leaves 1.1368683772161603e-13 in the visible rectangle.
  Host host;
  // A width and height that do not divide evenly, so rounding residue reaches the printed numbers.
  // It could show as an exponent or as a long run of zeros, and the checks below rule out both.
  host.display.window = {300, 378};
  DisplayLayout layout;
  LogCapture log;
  layout.initialize(host);
  ASSERT_EQ(log.lines().size(), 1u);
  const std::string& line = log.lines()[0];
  EXPECT_EQ(line.find("e-"), std::string::npos) << line;
  EXPECT_EQ(line.find("0000000"), std::string::npos) << line;
}

TEST(DisplayLayout, AndroidSettleSeriesKeepsOnlyTheNewest) {
  Host host;
  host.display.android = true;
  host.display.smallest_dp = 720;
  // Screen and window change together throughout, because android_safe_area falls back to the
  // whole window when they differ.
  host.display.window = host.display.screen = {2400, 1500};
  host.display.safe = {0, 0, 2400, 1500};
  DisplayLayout layout;
  LogCapture quiet;
  layout.initialize(host);
  EXPECT_TRUE(layout.tablet);
  EXPECT_EQ(host.display.requested, Orientation::Landscape);
  EXPECT_EQ(host.applied, 1);

  // Two changes 0.04 s apart: the first series is dropped at its next step.
  layout.advance(0.04);
  // Each stage sets a new width, as an unchanged layout would not raise the applied count and a
  // step would go unseen.
  host.display.window = host.display.screen = {2300, 1500};
  host.display.safe = {0, 0, 2300, 1500};
  layout.request_refresh();
  EXPECT_EQ(host.applied, 2);
  EXPECT_EQ(layout.refresh_generation, 2);
  // The newer series' late values are caught at its 0.15 s step.
  host.display.window = host.display.screen = {2200, 1500};
  host.display.safe = {0, 0, 2200, 1500};
  // The second request is now 0.05 s old and picks up the width of 2200. The next advance brings
  // it to 0.15 s, where 2100 is picked up.
  layout.advance(0.05);
  EXPECT_EQ(host.applied, 3);
  host.display.window = host.display.screen = {2100, 1500};
  host.display.safe = {0, 0, 2100, 1500};
  layout.advance(0.1);
  EXPECT_EQ(host.applied, 4);
  // Gone at exit: the series stops.
  host.gone = true;
  host.display.window = host.display.screen = {2000, 1500};
  host.display.safe = {0, 0, 2000, 1500};
  // The width has changed again, so a step that still ran would show as a fifth applied layout.
  layout.advance(5);
  EXPECT_EQ(host.applied, 4);
}

TEST(DisplayLayout, TabletTilesCoverTheWideView) {
  Host host;
  host.display.window = {2400, 1500};
  DisplayLayout layout;
  LogCapture quiet;
  layout.initialize(host);
  // One tile reaches from -299 to 1331, but this window shows -692 to 1442, so copies are needed
  // on both sides.
  std::vector<Rect> tiles = layout.horizontal_tiles({-299, 627, 1630, 703});
  ASSERT_FALSE(tiles.empty());
  EXPECT_LE(tiles.front().x, layout.visible.x);
  EXPECT_GE(tiles.back().right(), layout.visible.right());
  // A tile without width could never fill the view by repetition, so a single one comes back.
  EXPECT_EQ(layout.horizontal_tiles({10, 0, 0, 5}).size(), 1u);
  host.display.window = {750, 1334};
  layout.request_refresh();
  EXPECT_EQ(layout.horizontal_tiles({-299, 627, 1630, 703}).size(), 1u);
}

TEST(SceneCamera, PanThresholdsAndRelease) {
  struct Case {
    const char* name;
    Vec2 to;
    bool pans;
    bool release_suppressed;
  };
  const Case cases[] = {
      {"13 px sideways pans", {287, 400}, true, true},
      {"12 px sideways does nothing", {288, 400}, false, false},
      {"20 px down drops the tap only", {300, 420}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneCamera cam;
    cam.begin({300, 400}, 350, true);
    bool panned = cam.move(c.to);
    EXPECT_EQ(panned, c.pans);
    // Dragging left moves the camera right: from 350, a pointer going from 300 to 287 gives 363.
    // Without a pan x keeps its initial 0, because begin only remembers 350 as the base of the
    // drag.
    EXPECT_EQ(cam.x, c.pans ? 350 + 300 - c.to.x : 0);
    EXPECT_EQ(cam.release(c.to), c.release_suppressed);
    EXPECT_EQ(cam.suppress_release, c.release_suppressed);
    // The suppression outlasts release and ends with the frame, so later handlers in the same
    // frame can still see it.
    cam.finish_frame();
    EXPECT_FALSE(cam.suppress_release);
  }
  SceneCamera refused;
  // With the last argument false, even 100 px sideways does not pan.
  refused.begin({300, 400}, 350, false);
  EXPECT_FALSE(refused.move({200, 400}));
}

TEST(SceneCamera, FocusEasesAndWideViewsNarrowTheRange) {
  SceneCamera cam;
  // The target comes first, then the position to start from. Even a focus that has nowhere to go
  // marks the camera as manual.
  cam.focus_on(100, 100);
  EXPECT_EQ(cam.focus_left, 0);  // already there: no move
  EXPECT_TRUE(cam.manual);
  cam.focus_on(400, 100);
  cam.advance_focus(0.12);
  // The ease is cubic and slows towards the end. At 0.12 s half of the time is left, so 1 - 0.5^3
  // = 0.875 of the 300 px is done and x is 362.5.
  EXPECT_NEAR(cam.x, 100 + 300 * (1 - std::pow(0.5, 3)), 1e-9);
  cam.advance_focus(1);
  EXPECT_DOUBLE_EQ(cam.x, 400);

  cam.set_visible_width(1000);
  // Half of the width beyond 750 is cut from each end: (1000 - 750) / 2 = 125, leaving 125 to 625.
  // At 1600 the cut would be 425, past the middle, so it stops at 375.
  EXPECT_DOUBLE_EQ(SceneCamera::constrain(0, 1000), 125);
  EXPECT_DOUBLE_EQ(SceneCamera::constrain(750, 1000), 625);
  EXPECT_DOUBLE_EQ(SceneCamera::constrain(0, 1600), 375);
  cam.configure("battle");
  EXPECT_FALSE(cam.manual);
  EXPECT_EQ(cam.x, 0);
}

}  // namespace
}  // namespace tovel
