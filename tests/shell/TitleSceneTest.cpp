/*
 * Runs the title screen frame by frame, from the intro to the camp, and checks what is drawn,
 * which controls exist and when the save is written. TitleRig supplies the fakes; its boot creates
 * the runner and the memory slot, so load errors and platform choices are set before it, and
 * rig.slot is read after it. Times within a test add up, because play and single frames advance
 * the same scene. To see one frame's drawing, a test clears the recorded calls, runs a frame and
 * then searches the canvas.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "TitleRig.hpp"

namespace tovel {
namespace {

using test::TitleRig;

// Searches everything recorded since the last clear_calls, so without a clear an earlier frame's
// texture would count as well.
bool drew_texture(const RecordingCanvas& c, const std::string& key) {
  for (const CanvasCall& call : c.of(CanvasOp::Texture)) {
    if (call.key == key) return true;
  }
  return false;
}

TEST(TitleScene, LiveStartPlaysIntroTitleAndEntryThenSavesAndTicks) {
  TitleRig rig;
  MainScene& s = rig.boot();
  ASSERT_TRUE(s.model) << s.stop_message();
  ASSERT_TRUE(s.title_flow.startup.intro_running());
  // Later writes are compared with this count, so whatever booting may have written does not
  // matter.
  size_t writes = rig.slot->writes().size();

  // Intro: only its picture on black.
  rig.canvas.clear_calls();
  rig.runner->frame(0.1);
  EXPECT_TRUE(drew_texture(rig.canvas, "title1_2"));
  EXPECT_FALSE(drew_texture(rig.canvas, "ground1_bg"));
  EXPECT_FALSE(s.title_flow.film_overlay_visible());

  // Opening line: the dialogue text on black, the film flickering over it.
  rig.play(3.0);
  ASSERT_FALSE(s.title_flow.startup.intro_running());
  ASSERT_TRUE(s.title_flow.startup.opening_line_visible());
  rig.canvas.clear_calls();
  rig.runner->frame(0.1);
  auto texts = rig.canvas.of(CanvasOp::Text);
  // Exactly one text call means that neither the title nor a control has put its own text over the
  // opening line.
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].color.g, 0.72941178f);
  EXPECT_FALSE(drew_texture(rig.canvas, "ground1_bg"));
  EXPECT_TRUE(s.title_flow.film_overlay_visible());

  // Title: the stage, the veil and the logo; no start before 7.36 s.
  rig.play(2.3);
  rig.canvas.clear_calls();
  rig.runner->frame(0.1);
  EXPECT_TRUE(drew_texture(rig.canvas, "ground1_bg"));
  EXPECT_TRUE(drew_texture(rig.canvas, "logo_2"));
  EXPECT_TRUE(s.hit_targets().empty());
  // About 5.6 s have passed since boot (0.1 + 3.0 + 0.1 + 2.3 + 0.1). The start is requested
  // directly, so the refusal does not rest merely on the missing control.
  s.title_flow.request_start(true);
  EXPECT_EQ(s.screen, "title");

  double before = test::play_seconds(s);
  rig.play(5.0);
  EXPECT_EQ(test::play_seconds(s), before);  // the world stands still on the title
  ASSERT_TRUE(s.title_flow.startup.accepts_touch());
  const HitTarget* start = s.find_hit("start");
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(start->rect, s.screen_rect());
  start->action();
  // The screen changes at once, though the entry slide is still running. During the slide the
  // screen name alone therefore does not mean that the camp can be used.
  EXPECT_EQ(s.screen, "adventure");
  EXPECT_TRUE(s.title_flow.startup.entry_running());
  EXPECT_EQ(s.title_flow.title_audio_events, std::vector<int64_t>{2005});
  EXPECT_TRUE(s.hit_targets().empty());
  EXPECT_FALSE(s.title_flow.film_overlay_visible());
  EXPECT_EQ(rig.slot->writes().size(), writes);  // the save waits for the slide's end

  // The slide: no controls, no tick; the panel slides in during the last second.
  rig.play(2.5);
  EXPECT_TRUE(s.title_flow.startup.entry_running());
  EXPECT_EQ(test::play_seconds(s), before);
  rig.canvas.clear_calls();
  rig.runner->frame(0.1);
  bool panel = false;
  for (const CanvasCall& c : rig.canvas.of(CanvasOp::Texture)) {
    // About 2.6 s into the slide the panel must be partly in: its left edge lies between -750,
    // fully outside, and 0, its resting place.
    if (c.key == "info_bg1") panel = c.rect.x < 0 && c.rect.x > -750;
  }
  EXPECT_TRUE(panel);
  // A checkpoint is left pending just before the slide ends. By 3.1 s exactly one write must have
  // been added, not one for the checkpoint and another for the entry.
  s.model->checkpoint_pending = true;
  rig.play(0.5);
  EXPECT_FALSE(s.title_flow.startup.entry_running());
  EXPECT_FALSE(s.title_flow.startup.enabled);
  EXPECT_EQ(rig.slot->writes().size(), writes + 1);
  EXPECT_TRUE(s.scene_camera.manual);
  EXPECT_EQ(s.scene_camera.x, SourceStartup::CAMP_ORIGIN);
  EXPECT_NE(s.find_hit("nav_1"), nullptr);
  // The counterpart to the checks above: once the slide is over, the world clock must run again.
  rig.play(0.5);
  EXPECT_GT(test::play_seconds(s), before);
}

TEST(TitleScene, ReadOnlySaveShowsThePlainTitleAndRefusesTheStart) {
  TitleRig rig;
  // Has to be set before boot, where the backend is made and given this error as its load result.
  rig.load_error = TitleFlow::READ_ONLY_TITLE_LINE;
  MainScene& s = rig.boot();
  ASSERT_TRUE(s.model->read_only);
  EXPECT_FALSE(s.title_flow.startup.enabled);
  EXPECT_FALSE(s.title_flow.startup.intro_running());
  rig.canvas.clear_calls();
  rig.runner->frame(0.1);
  EXPECT_NE(rig.canvas.find_text(TitleFlow::READ_ONLY_TITLE_LINE), nullptr);
  bool veil = false;
  // One rectangle with an alpha of 0.72 is enough; the tolerance allows for float rounding.
  for (const CanvasCall& c : rig.canvas.of(CanvasOp::FillRect)) veil = veil || std::abs(c.color.a - 0.72f) < 1e-6;
  EXPECT_TRUE(veil);
  const HitTarget* start = s.find_hit("start");
  ASSERT_NE(start, nullptr);  // touches are taken at once
  rig.play(3.1);
  // The target is looked up again after the frames instead of reusing the earlier pointer. It
  // exists and can be pressed, yet the action must leave the title up.
  s.find_hit("start")->action();
  EXPECT_EQ(s.screen, "title");
  // No count is taken beforehand here: booting must not have written to the slot either.
  EXPECT_TRUE(rig.slot->writes().empty());
}

TEST(TitleScene, DesktopCreditsAfterTheWaitAndATapClosesThem) {
  TitleRig rig;
  MainScene& s = rig.boot();
  // 25.4 s in steps of 0.2: the 3 s intro and then the wait for the credits.
  rig.play(3.0 + 22.4, 0.2);
  ASSERT_TRUE(s.title_flow.startup.credits_showing());
  EXPECT_EQ(s.find_hit("start"), nullptr);  // refused for the first 2 s
  rig.canvas.clear_calls();
  rig.runner->frame(0.1);
  EXPECT_NE(rig.canvas.find_text("部分资源购自"), nullptr);
  EXPECT_NE(rig.canvas.find_text("版本 0.4.91"), nullptr);
  rig.play(2.0, 0.2);
  ASSERT_NE(s.find_hit("start"), nullptr);
  // The back key closes them with its own cue; the tap's cue is the press's.
  s.title_flow.request_start(false);
  EXPECT_FALSE(s.title_flow.startup.credits_showing());
  // Comparing the whole list also shows that no other cue was recorded since boot.
  EXPECT_EQ(s.title_flow.title_audio_events, std::vector<int64_t>{2008});
  EXPECT_EQ(s.screen, "title");
  // Closing the credits does not make the title ready at once: touches are refused again, and the
  // opening line does not return.
  EXPECT_FALSE(s.title_flow.startup.accepts_touch());
  EXPECT_FALSE(s.title_flow.startup.opening_line_visible());
}

TEST(TitleScene, NoCreditsOnAndroid) {
  TitleRig rig;
  rig.android(true);
  MainScene& s = rig.boot();
  // More than twice the 25.4 s after which the desktop test sees the credits.
  rig.play(60, 0.5);
  EXPECT_FALSE(s.title_flow.startup.credits_showing());
  EXPECT_TRUE(s.title_flow.startup.accepts_touch());
  // The store login takes the place of the start control, so having touches accepted does not mean
  // that "start" exists.
  EXPECT_EQ(s.find_hit("start"), nullptr);
  EXPECT_NE(s.find_hit("tap_title_login"), nullptr);
}

TEST(TitleScene, FilmOnlyOnTheTitleAndNeverWithScratchesOff) {
  TitleRig rig;
  MainScene& s = rig.boot();
  rig.play(3.5);
  ASSERT_TRUE(s.title_flow.film_overlay_visible());
  rig.canvas.clear_calls();
  rig.runner->frame(0.1);
  bool additive = false;
  for (const CanvasCall& c : rig.canvas.of(CanvasOp::Texture)) {
    // The last film texture drawn decides the flag. With none drawn it stays false, so a missing
    // film fails too.
    if (c.key.rfind("zd_", 0) == 0) additive = c.sprite.blend == Blend::Additive && std::abs(c.sprite.tint.a - 0.6f) < 1e-6;
  }
  EXPECT_TRUE(additive);

  s.model->settings["scratches"] = false;
  rig.canvas.clear_calls();
  rig.runner->frame(0.1);
  EXPECT_FALSE(s.title_flow.film_overlay_visible());
  for (const CanvasCall& c : rig.canvas.of(CanvasOp::Texture)) EXPECT_NE(c.key.rfind("zd_", 0), 0u) << c.key;

  // Scratches are switched on again before the camp is entered, so the film's absence there comes
  // from the screen and not from the setting.
  s.model->settings["scratches"] = true;
  test::enter_camp(s);
  rig.runner->frame(0.1);
  EXPECT_EQ(s.screen, "adventure");
  EXPECT_FALSE(s.title_flow.film_overlay_visible());
}

TEST(TitleScene, ZeroNegativeAndNonFiniteFramesChangeNothing) {
  TitleRig rig;
  MainScene& s = rig.boot();
  rig.play(3.6);
  // Taken once, before the loop, so a change made by one delta also fails the rounds after it.
  // Exact equality catches a NaN that got into either value, since NaN equals nothing.
  double title_age = s.title_flow.startup.title_age, phase = s.title_flow.film_state.phase;
  for (double delta : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    rig.runner->frame(delta);
    EXPECT_EQ(s.title_flow.startup.title_age, title_age) << delta;
    EXPECT_EQ(s.title_flow.film_state.phase, phase) << delta;
  }
}

}  // namespace
}  // namespace tovel
