// The reading panel on its own: flick rules, glide ends, the wheel and
// following the bottom.
#include <gtest/gtest.h>

#include "shell/ReadingPanel.hpp"

namespace tovel {
namespace {

// Each row comes out 40 px high in these tests: 30 rows make 1200 px, and less the 400 px panel
// that leaves the bottom offset of 800.
std::vector<ContentRow> rows(int n) {
  std::vector<ContentRow> out;
  for (int i = 0; i < n; ++i) out.push_back(ContentRow{.text = "第" + std::to_string(i) + "行"});
  return out;
}

// The panel spans y 300 to 700, so the helpers' x of 300 and a press at y 600 fall inside it.
constexpr Rect BODY{125, 300, 500, 400};

InputEvent press(double y) { return MouseButtonEvent{MouseButton::Left, true, {300, y}, false, false}; }
InputEvent release(double y) { return MouseButtonEvent{MouseButton::Left, false, {300, y}, false, false}; }
InputEvent motion(double y) { return MouseMotionEvent{{300, y}, {0, 0}, button_mask(MouseButton::Left), false}; }

// Press at y 600, move `travel` upwards `motion_ms` later, release
// `release_after_ms` after that motion.
void flick(ReadingPanel& p, double travel, int64_t motion_ms, int64_t release_after_ms) {
  // The panel gets its time from the caller, so the speed is exact: 50 px in 16 ms is 3125 px/s,
  // whatever the test machine does.
  int64_t t = 1000;
  p.handle_pointer(press(600), {300, 600}, t);
  t += motion_ms;
  p.handle_pointer(motion(600 - travel), {300, 600 - travel}, t);
  t += release_after_ms;
  p.handle_pointer(release(600 - travel), {300, 600 - travel}, t);
}

// A glide needs three things at once: inertia switched on, a release at most 125 ms after the last
// motion, and a drag speed above 18 px/s. The cases sit on both sides of each limit.
TEST(ReadingPanel, FlickGlidesOnlyWhenQuickFastAndAsked) {
  struct Case {
    const char* name;
    bool inertia;
    double travel;
    int64_t motion_ms, release_ms;
    bool glides;
  };
  const Case cases[] = {
      {"released 125 ms after the last motion", true, 50, 16, 125, true},
      {"released 126 ms after", true, 50, 16, 126, false},
      // 1 px over 100 ms is 10 px/s; 1.8 px over 100 ms is 18 px/s.
      {"10 px/s", true, 1, 100, 0, false},
      {"18 px/s", true, 1.8, 100, 0, false},
      {"19 px/s", true, 1.9, 100, 0, true},
      {"no inertia", false, 50, 16, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReadingPanel p;
    int finished = 0;
    p.gesture_finished = [&] { ++finished; };
    p.configure("modal:privacy:-1:", BODY, rows(100), false, c.inertia);
    flick(p, c.travel, c.motion_ms, c.release_ms);
    EXPECT_EQ(p.gliding(), c.glides);
    EXPECT_EQ(finished, 1) << "a drag's end is told once";
    // The tolerance is for rounding: 600 - 1.8 is not exact in binary, so the distance moved can
    // differ from 1.8 in its last digits.
    EXPECT_NEAR(p.offset(), c.travel, 1e-9) << "the drag itself moved the rows";
  }
}

TEST(ReadingPanel, ATapAfterAFlickDoesNotRelaunchIt) {
  ReadingPanel p;
  p.configure("k", BODY, rows(100), false, true);
  flick(p, 50, 16, 0);
  ASSERT_TRUE(p.gliding());
  // Pressed and released at once, no motion: within 125 ms of the press.
  p.handle_pointer(press(600), {300, 600}, 2000);
  EXPECT_FALSE(p.gliding()) << "a press stops the glide";
  p.handle_pointer(release(600), {300, 600}, 2010);
  EXPECT_FALSE(p.gliding());
  // The first flick's speed must be gone by now. If the press left it in place, this quick release
  // would pass the 125 ms rule and start the glide again.
  EXPECT_EQ(p.drag_velocity(), 0);
}

TEST(ReadingPanel, AGlideStopsAtEitherEndAtOnce) {
  for (bool down : {true, false}) {
    SCOPED_TRACE(down ? "bottom" : "top");
    ReadingPanel p;
    p.configure("k", BODY, rows(30), false, true);  // bottom 800
    // The flick itself moves 60 px, from 700 to 760 or from 100 to 40, so the glide starts 40 px
    // from its end at 3750 px/s.
    p.set_scroll_offset(down ? 700 : 100);
    flick(p, down ? 60 : -60, 16, 0);
    ASSERT_TRUE(p.gliding());
    int frames = 0;
    // The cap of 600 frames, ten seconds, turns a glide that never ends into a failed check
    // instead of a hang.
    while (p.gliding() && frames < 600) {
      p.advance(1.0 / 60);
      ++frames;
    }
    EXPECT_DOUBLE_EQ(p.offset(), down ? p.bottom() : 0.0);
    EXPECT_LT(frames, 60) << "it stopped on reaching the end, not by slowing down";
  }
  // Far from the ends a glide slows to a stop.
  ReadingPanel p;
  p.configure("k", BODY, rows(1000), false, true);
  // With 1000 rows the bottom is 39600, so from 20000 neither end is near enough to cut this glide
  // short.
  p.set_scroll_offset(20000);
  flick(p, 30, 16, 0);
  const double start = p.offset();
  for (int i = 0; i < 600 && p.gliding(); ++i) p.advance(1.0 / 60);
  EXPECT_FALSE(p.gliding());
  EXPECT_GT(p.offset(), start);
}

TEST(ReadingPanel, WheelMovesByStepsAndClamps) {
  ReadingPanel p;
  p.configure("k", BODY, rows(20), false, false);  // bottom 400
  auto wheel = [&](WheelDirection d, double factor, Vec2 at = {300, 500}) {
    return p.handle_pointer(WheelEvent{d, factor, at}, at, 0);
  };
  // The wheel event is taken even when there is nowhere to scroll; the return value tells whether
  // the pointer was over the panel, not whether the rows moved.
  EXPECT_TRUE(wheel(WheelDirection::Up, 1));
  EXPECT_EQ(p.offset(), 0) << "past the top stays at the top";
  wheel(WheelDirection::Down, 1);
  EXPECT_EQ(p.offset(), 120);
  // A full step is 120 px, and a factor of 0.01 would give 1.2 px; the floor of a tenth makes it
  // 12, hence 132.
  wheel(WheelDirection::Down, 0.01);
  EXPECT_EQ(p.offset(), 132) << "at least a tenth of a step";
  for (int i = 0; i < 10; ++i) wheel(WheelDirection::Down, 1);
  EXPECT_EQ(p.offset(), 400) << "past the bottom stays at the bottom";
  EXPECT_FALSE(wheel(WheelDirection::Down, 1, {10, 10})) << "outside the panel it is not taken";
  // Rows that fit have no bar and never scroll.
  p.configure("short", BODY, rows(3), false, false);
  wheel(WheelDirection::Down, 1);
  EXPECT_EQ(p.offset(), 0);
  EXPECT_FALSE(p.bar_shown());
}

TEST(ReadingPanel, TheSameOwnerKeepsItsPlaceAndFollowsTheBottom) {
  ReadingPanel p;
  // The fourth argument asks for a start at the bottom. Later calls pass false, so what happens
  // there comes from the key and the current offset alone.
  p.configure("records:7:0", BODY, rows(20), true, true);
  EXPECT_EQ(p.offset(), 400) << "asked to start at the bottom";
  p.configure("records:7:0", BODY, rows(25), false, true);
  EXPECT_EQ(p.offset(), 600) << "at the bottom, it follows rows added below";
  p.set_scroll_offset(100);
  p.configure("records:7:0", BODY, rows(30), false, true);
  EXPECT_EQ(p.offset(), 100) << "scrolled up, it stays where it was";
  p.configure("records:8:0", BODY, rows(30), false, true);
  EXPECT_EQ(p.offset(), 0) << "a new owner starts at the top";
  // Hidden, the next content starts at the top even under the same key.
  p.set_scroll_offset(200);
  p.hide();
  EXPECT_TRUE(p.owner_key().empty());
  p.configure("records:8:0", BODY, rows(30), false, true);
  EXPECT_EQ(p.offset(), 0);
}

TEST(ReadingPanel, DrawsOnlyTheRowsInView) {
  ReadingPanel p;
  p.configure("k", BODY, rows(100), false, false);
  p.set_scroll_offset(400);
  // At offset 400 the view covers rows 10 to 20 (400 / 40 and 800 / 40); the range is one row
  // wider at each end.
  auto [first, last] = p.visible_rows();
  EXPECT_EQ(first, 9u);
  EXPECT_EQ(last, 21u);
}

}  // namespace
}  // namespace tovel

namespace tovel {
namespace {

TEST(ReadingPanel, TheBarsThumbDragsAndItsTrackPages) {
  ReadingPanel p;
  p.configure("k", BODY, rows(30), false, true);  // bottom 800
  const double x = BODY.x + BODY.w - 5;
  // Taken at offset 0, this position is valid again for the drag below because the offset is first
  // set back to 0.
  const Rect thumb = p.bar_thumb();
  // The track below the thumb pages down by the panel's height.
  EXPECT_TRUE(p.handle_pointer(press(BODY.y + BODY.h - 5), {x, BODY.y + BODY.h - 5}, 0));
  p.handle_pointer(release(0), {x, BODY.y + BODY.h - 5}, 10);
  EXPECT_EQ(p.offset(), 400);
  p.set_scroll_offset(0);
  // Dragging the thumb the whole track scrolls through every row, no glide.
  const double grab = thumb.y + thumb.h / 2;
  p.handle_pointer(press(grab), {x, grab}, 0);
  // The pointer moves 400 px, further than the thumb can travel inside the track, so the offset is
  // held at the bottom, 800.
  p.handle_pointer(motion(grab + BODY.h), {x, grab + BODY.h}, 5);
  EXPECT_EQ(p.offset(), 800);
  p.handle_pointer(release(grab + BODY.h), {x, grab + BODY.h}, 6);
  EXPECT_FALSE(p.gliding());
  EXPECT_FALSE(p.dragging());
}

}  // namespace
}  // namespace tovel
