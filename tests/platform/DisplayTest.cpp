/*
 * Checks how a display answers layout questions, first on a fake with plain settable fields, then
 * on a real SDL window seen through SdlDisplay. The fake lets a table of screens run without
 * hardware, while the SDL test walks one window through opening, titling and resizing, so its
 * steps depend on their order.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/fake/FakeDisplay.hpp"
#include "platform/sdl/SdlDisplay.hpp"
#include "platform/sdl/SdlWindow.hpp"

namespace tovel {
namespace {

TEST(DisplayTest, TabletDecision) {
  struct Case {
    bool android;
    int dp;
    Vec2 window;
    Vec2 screen;
    double dpi;
    bool tablet;
  };
  // The limit of 600 dp is inclusive, and a size from the system goes before the pixels. On
  // desktop the window must be strictly wider than tall, so the 700x700 square is refused.
  const Case cases[] = {
      {true, 600, {1080, 2400}, {1080, 2400}, 420, true},
      {true, 599, {1080, 2400}, {1080, 2400}, 420, false},
      // No smallest width from the system: from pixels and dpi.
      {true, 0, {1200, 1920}, {1200, 1920}, 320, true},   // 600 dp
      {true, 0, {1080, 2400}, {1080, 2400}, 420, false},  // 411 dp
      {true, 0, {1200, 1920}, {1200, 1920}, 0, true},     // dpi 0 counts as 1
      // Desktop: only the window's shape counts.
      {false, 900, {800, 600}, {1920, 1080}, 96, true},
      {false, 900, {600, 800}, {1920, 1080}, 96, false},
      {false, 0, {700, 700}, {1920, 1080}, 96, false},
  };
  for (const auto& c : cases) {
    FakeDisplay d;
    d.android = c.android;
    d.smallest_dp = c.dp;
    d.window = c.window;
    d.screen = c.screen;
    d.dots_per_inch = c.dpi;
    EXPECT_EQ(d.tablet(), c.tablet) << c.android << " " << c.dp << " " << c.window.x << "x" << c.window.y;
  }
}

TEST(DisplayTest, SdlWindowReportsItsFacts) {
  std::string error;
  auto window = SdlWindow::open("试", 375, 667, &error);
  ASSERT_TRUE(window) << error;
  SdlDisplay d(window->window());
  EXPECT_EQ(d.window_pixels(), (Vec2{375, 667}));
  EXPECT_EQ(d.safe_area(), (Rect{0, 0, 375, 667}));
  EXPECT_FALSE(d.is_android());
  EXPECT_FALSE(d.tablet());
  EXPECT_GT(d.dpi(), 0);
  d.set_title("酒馆");
  EXPECT_EQ(d.title(), "酒馆");
  d.request_orientation(Orientation::Portrait);  // a desktop keeps its window as it is
  EXPECT_EQ(d.window_pixels(), (Vec2{375, 667}));
  // Going from upright 375x667 to wide 800x600 changes the answer on the same SdlDisplay, so it
  // must not be remembered from construction.
  SDL_SetWindowSize(window->window(), 800, 600);
  EXPECT_TRUE(d.tablet());
}

}  // namespace
}  // namespace tovel
