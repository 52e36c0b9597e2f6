// The walk through the tavern door, frame by frame.
#include <gtest/gtest.h>

#include "InputSupport.hpp"
#include "party/views/BooksScreenState.hpp"

namespace tovel {
namespace {

using test::ShellRig;

// The log is searched from its last clearing, so a cue stays found once it has played. That lets
// the timeline check when the closing door is first heard.
bool played(const MainScene& s, const std::string& name) {
  for (const Value& cue : s.audio.ui_sound_log) {
    if (get_text(cue, "name") == name) return true;
  }
  return false;
}

TEST(Passage, IntoTheTavernInTheTimelinesOrder) {
  ShellRig rig;
  MainScene& s = test::camp(rig);
  // With hints on, the tavern's help page would open at the reveal and take the place of the
  // screen expected here.
  s.auto_hints = false;
  s.audio.ui_sound_log.clear();
  test::click(rig, "enter_tavern");
  ASSERT_TRUE(s.tavern_passage.active());
  EXPECT_TRUE(played(s, "open_door"));
  EXPECT_TRUE(s.hit_targets().empty()) << "no controls while the passage runs";
  EXPECT_TRUE(s.pointer.ui_pointer_cancelled);
  // The timeline from its very start.
  s.tavern_passage.clear();
  s.request_tavern_passage("tavern");
  ASSERT_EQ(s.tavern_passage.age, 0.0);

  struct Step {
    double age;
    const char* screen;
    // Darkness equals the age during the first second. From 3.5 s it falls as 1 - u * u, where u
    // is (age - 3.5) / 2: at 4.0 s u is 0.25, which gives 0.9375.
    double darkness;
    bool caption;
    bool door_closed;
  };
  // Ages after 0.25 s frames: the frame that crosses 1.0 stops there, fully
  // dark, and the next one swaps the screen.
  const Step steps[] = {
      {0.5, "adventure", 0.5, false, false}, {1.0, "adventure", 1.0, false, false},
      {1.25, "tavern", 1.0, false, false},   {1.5, "tavern", 1.0, true, false},
      {3.25, "tavern", 1.0, true, false},    {3.5, "tavern", 1.0, false, false},
      {4.0, "tavern", 0.9375, false, true},  {5.25, "tavern", 1 - 0.875 * 0.875, false, true},
  };
  double age = s.tavern_passage.age;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.age);
    // Run until the passage's age reaches this step, a quarter second a frame.
    int guard = 0;
    // At least one frame runs for each step, and the guard of 40 frames ends the loop if the
    // passage stops ageing.
    do {
      rig.frames(1, 0.25);
      age = s.tavern_passage.age;
    } while (age + 1e-9 < step.age && ++guard < 40);
    EXPECT_NEAR(age, step.age, 1e-9);
    EXPECT_EQ(s.screen, step.screen);
    EXPECT_NEAR(s.tavern_passage.darkness(), step.darkness, 1e-9);
    EXPECT_EQ(s.tavern_passage.caption_visible(), step.caption);
    EXPECT_EQ(played(s, "close_door"), step.door_closed);
    // The caption's sideways shift is bounded on every step, also while the caption is hidden.
    EXPECT_GE(s.tavern_passage.caption_shift, -2.5);
    EXPECT_LE(s.tavern_passage.caption_shift, 2.5);
  }
  // This frame takes the age from 5.25 to 5.5 s, where u reaches 1 and the darkness is gone, so
  // the passage ends.
  rig.frames(1, 0.25);
  EXPECT_FALSE(s.tavern_passage.active());
  EXPECT_EQ(s.screen, "tavern");
  EXPECT_FALSE(s.hit_targets().empty()) << "controls are back once the screen is clear";
}

TEST(Passage, OverlayPaintsTheCoverAndCaption) {
  ShellRig rig;
  MainScene& s = test::camp(rig);
  s.auto_hints = false;
  s.request_tavern_passage("tavern");
  for (int i = 0; i < 8; ++i) rig.frames(1, 0.25);  // age 2.0: dark, caption on
  ASSERT_TRUE(s.tavern_passage.caption_visible());
  RecordingCanvas c;
  // Only the overlay is painted on this canvas, so the single fill and single text counted below
  // are all that it draws.
  s.paint_on(c, [&] { s.notices.draw_tavern_passage_overlay(); });
  auto fills = c.of(CanvasOp::FillRect);
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(fills[0].rect, s.screen_rect());
  EXPECT_FLOAT_EQ(fills[0].color.a, 1.0f);
  ASSERT_EQ(c.texts().size(), 1u);
  EXPECT_FALSE(c.texts()[0].empty());
}

TEST(Passage, BackToTheCampRestsTheCameraAndAFailedSwapEnds) {
  ShellRig rig;
  MainScene& s = test::camp(rig);
  s.auto_hints = false;
  s.go("tavern");
  s.request_tavern_passage("adventure");
  ASSERT_TRUE(s.tavern_passage.active());
  EXPECT_DOUBLE_EQ(s.tavern_passage.duration(), 3.0);
  // The way back takes 3.0 s, or twelve of these frames; the limit of 20 only keeps a stuck
  // passage from hanging the test.
  for (int i = 0; i < 20 && s.tavern_passage.active(); ++i) rig.frames(1, 0.25);
  EXPECT_FALSE(s.tavern_passage.active());
  EXPECT_EQ(s.screen, "adventure");
  EXPECT_TRUE(s.scene_camera.manual);
  EXPECT_DOUBLE_EQ(s.scene_camera.x, TavernPassage::RETURN_ORIGIN);
  // Crossing the boundary the wrong way is ignored.
  s.request_tavern_passage("adventure");
  EXPECT_FALSE(s.tavern_passage.active());

  ShellRig failing;
  failing.use_memory_slot();
  MainScene& f = failing.start();
  test::enter_camp(f);
  f.auto_hints = false;
  // Writes begin to fail only after the camp is reached, so starting up and entering are not
  // affected.
  failing.memory->fail_writes("存档写入失败");
  // The pending checkpoint gives the screen swap something to save, and that save is what fails.
  f.model->checkpoint_pending = true;
  f.request_tavern_passage("tavern");
  // Eight frames make 2.0 s, well past the swap just after 1.0 s. The player must still be in the
  // camp, with the store's own message on show.
  for (int i = 0; i < 8; ++i) failing.frames(1, 0.25);
  EXPECT_FALSE(f.tavern_passage.active());
  EXPECT_EQ(f.screen, "adventure");
  EXPECT_EQ(f.notices.toast, "存档写入失败");
}

TEST(Passage, HelpOpensAtTheRevealWhenUnread) {
  ShellRig rig;
  rig.auto_hints = true;
  MainScene& s = test::camp(rig);
  ASSERT_TRUE(s.auto_hints);
  // The camp's own help first.
  ASSERT_EQ(s.screen, "help");
  test::click(rig, "book_return");
  rig.frames(2);
  s.request_tavern_passage("tavern");
  // The reveal at 3.5 s takes fourteen frames, so sixteen leave a little room, and the loop stops
  // as soon as help opens.
  for (int i = 0; i < 16 && s.screen != "help"; ++i) rig.frames(1, 0.25);
  EXPECT_EQ(s.screen, "help");
  // The help page must have the tavern as its parent, not the camp the walk began in.
  EXPECT_EQ(s.state<BooksScreenState>().book_parent, "tavern");
  EXPECT_EQ(s.state<BooksScreenState>().help_topic, 9);
  // Help opens at the very age when the caption goes and the darkness would begin to lift.
  EXPECT_NEAR(s.tavern_passage.age, 3.5, 1e-9);
}

}  // namespace
}  // namespace tovel
