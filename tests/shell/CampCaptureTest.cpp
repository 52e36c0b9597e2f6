#include <gtest/gtest.h>

#include "shell/CaptureSession.hpp"

namespace tovel {
namespace {

// Renders the camp frame offscreen on the software renderer and keeps the
// picture under <build>/qa/ for a look.
TEST(CampCapture, PhoneAndTabletFramesHaveAllTheirArt) {
  struct Size {
    const char* name;
    int w, h;
  };
  for (const Size& size : {Size{"phone", 750, 1334}, Size{"tablet", 2048, 1536}}) {
    SCOPED_TRACE(size.name);
    test::CaptureSession capture(size.w, size.h);
    ASSERT_TRUE(capture.started()) << capture.error();
    capture.expect_all_art();
    SdlCanvas& canvas = capture.canvas();
    // The panel and the first navigation button are painted, not black.
    CanvasTransform t = capture.scene().display_layout.canvas_transform();
    for (Vec2 p : {Vec2{375, 1000}, Vec2{92, 836}, Vec2{375, 300}}) {
      Vec2 px = t.apply(p);
      auto rgba = canvas.read_pixel(static_cast<int>(px.x), static_cast<int>(px.y));
      EXPECT_GT(rgba[0] + rgba[1] + rgba[2], 0) << p.x << "," << p.y;
    }
    capture.shot(std::string("camp_") + size.name + ".png");
  }
}

}  // namespace
}  // namespace tovel
