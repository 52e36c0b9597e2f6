/*
 * Drives the title's timeline by hand, without a scene or a clock, and checks what should be on
 * show at chosen ages. A SourceStartup runs through the intro into the title age, which governs
 * the opening line, the logo, the first touch and the credits; begin_enter then starts the
 * camera's slide into the camp. Its step() moves the age on and returns true when something
 * visible changes over, so the tests check both the state and that result. SourceFilm is a
 * separate five-frame loop with a phase of its own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "shell/SourceStartup.hpp"

namespace tovel {
namespace {

// Steps in small frames until `seconds` have passed; returns how many steps
// reported a visible boundary.
int run(SourceStartup& s, double seconds, bool credits = true, double delta = 0.05) {
  int boundaries = 0;
  // The small margin keeps rounding from adding a step: 40 additions of 0.05 can end just below
  // 2.0.
  for (double t = 0; t < seconds - 1e-9; t += delta) boundaries += s.step(delta, credits) ? 1 : 0;
  return boundaries;
}

TEST(StartupTimeline, IntroOpeningLineAndTouchDelay) {
  SourceStartup s;
  s.configure(true);
  EXPECT_TRUE(s.intro_running());
  EXPECT_FALSE(s.accepts_touch());
  EXPECT_FALSE(s.opening_line_visible());
  EXPECT_EQ(s.intro_picture().image, "title1_1");
  s.step(0.15);
  EXPECT_EQ(s.intro_picture().image, "title1_2");
  EXPECT_NEAR(s.intro_picture().alpha, 0.15, 1e-9);
  s.step(2.45);  // intro age 2.6: fading out
  // The intro lasts 3.0 s, so at 2.6 the picture has 0.4 left. The step of 0.5 below reaches 3.1,
  // which leaves 0.1 as title age.
  EXPECT_NEAR(s.intro_picture().alpha, 0.4, 1e-9);
  EXPECT_EQ(s.intro_picture().rect, (Rect{0, 504.5, 750, 219}));
  // A long frame ends the intro and keeps its overshoot as title age.
  EXPECT_TRUE(s.step(0.5));
  EXPECT_FALSE(s.intro_running());
  EXPECT_NEAR(s.title_age, 0.1, 1e-9);
  EXPECT_TRUE(s.opening_line_visible());
  EXPECT_NEAR(s.darkness(), 1.0 - 0.3 * 0.05, 1e-9);

  s.step(2.35);  // title age 2.45: the line is gone, the logo starts to grow
  EXPECT_FALSE(s.opening_line_visible());
  EXPECT_NEAR(s.darkness(), 0.7, 1e-9);
  SourceStartup::Logo logo = s.logo();
  EXPECT_GT(logo.rect.w, 750);
  EXPECT_GT(logo.alpha, 0);
  EXPECT_LT(logo.alpha, 0.1);
  EXPECT_LE(std::abs(s.logo_shift), 3);

  // Touches wait for 7.36 s of title age; the crossing is reported once.
  s.title_age = 7.3;
  EXPECT_FALSE(s.accepts_touch());
  EXPECT_TRUE(s.step(0.1));
  EXPECT_TRUE(s.accepts_touch());
  EXPECT_FALSE(s.step(0.1));
  logo = s.logo();
  EXPECT_EQ(logo.rect.w, 750);
  EXPECT_EQ(logo.rect.h, 498);
  EXPECT_DOUBLE_EQ(logo.rect.y + logo.rect.h / 2, 474 - static_cast<double>(s.logo_shift));
  EXPECT_DOUBLE_EQ(logo.alpha, 1.0);
}

TEST(StartupTimeline, CreditsRollOnlyWhenAskedAndCloseBackToTheLogo) {
  SourceStartup s;
  s.reopen_title();
  EXPECT_FALSE(s.intro_running());
  EXPECT_TRUE(s.opening_line_visible());
  run(s, 22.3);
  EXPECT_FALSE(s.credits_showing());
  EXPECT_TRUE(s.step(0.1));
  EXPECT_TRUE(s.credits_showing());
  EXPECT_NEAR(s.credits_age, 22.4 - SourceStartup::CREDITS_AT, 1e-6);
  EXPECT_NEAR(s.credits_y(), -40 + 1000 * (1 - std::pow(1 - s.credits_age / 30, 2)), 1e-9);
  // For the first two seconds of credits a tap does nothing.
  EXPECT_FALSE(s.accepts_touch());
  // The one boundary counted is the moment taps start to work, two seconds into the credits.
  EXPECT_EQ(run(s, 2.0), 1);
  EXPECT_TRUE(s.accepts_touch());
  EXPECT_LT(s.logo().alpha, 1e-9);  // faded out over the first 1.9 s

  s.close_credits();
  EXPECT_FALSE(s.credits_showing());
  // Closing goes back to the start of the logo, not of the title, so the touch delay runs again
  // for what is left of the 7.36 s: a little over 5 s.
  EXPECT_EQ(s.title_age, SourceStartup::LOGO_DELAY);
  EXPECT_FALSE(s.opening_line_visible());  // the line never comes back
  EXPECT_FALSE(s.accepts_touch());
  run(s, 5.0);
  EXPECT_FALSE(s.accepts_touch());
  run(s, 0.1);
  EXPECT_TRUE(s.accepts_touch());
  run(s, 15.0);
  EXPECT_TRUE(s.credits_showing());

  // Without credits (Android) the title waits for ever.
  SourceStartup android;
  android.reopen_title();
  run(android, 120, false, 0.5);
  EXPECT_FALSE(android.credits_showing());
  EXPECT_TRUE(android.accepts_touch());
}

TEST(StartupTimeline, EntrySlideEasesTheCameraAndSwitchesItselfOff) {
  SourceStartup s;
  s.reopen_title();
  run(s, 8);
  s.begin_enter(100);
  EXPECT_TRUE(s.entry_running());
  EXPECT_FALSE(s.accepts_touch());
  EXPECT_NEAR(s.entry_darkness, 0.7, 1e-9);
  EXPECT_EQ(s.camera_origin(), 100);
  EXPECT_FALSE(s.step(0.25));
  EXPECT_NEAR(s.logo().alpha, 0.5, 1e-9);
  // 0.25 + 1.25 = 1.5 s is half of the slide. The easing gives 1 - (1 - 0.5)^2 = 0.75, so the
  // camera has covered 390 of its 520 px and stands at 490.
  EXPECT_FALSE(s.step(1.25));  // half way
  EXPECT_NEAR(s.entry_fraction(), 0.5, 1e-9);
  EXPECT_NEAR(s.camera_origin(), 100 + 520 * 0.75, 1e-9);
  EXPECT_NEAR(s.darkness(), 0.7 * 0.75, 1e-9);
  EXPECT_EQ(s.logo().alpha, 0);
  EXPECT_TRUE(s.step(5.0));  // capped at the end
  EXPECT_FALSE(s.entry_running());
  EXPECT_FALSE(s.enabled);
  EXPECT_EQ(s.enter_age, SourceStartup::ENTRY_SECONDS);
  EXPECT_EQ(s.camera_origin(), SourceStartup::CAMP_ORIGIN);
  // Once the slide is over the timeline is switched off, and further steps report nothing.
  EXPECT_FALSE(s.step(1.0));
}

TEST(StartupTimeline, PlainTitleTakesTouchesAtOnce) {
  SourceStartup s;
  s.configure(false);
  EXPECT_TRUE(s.accepts_touch());
  EXPECT_FALSE(s.intro_running());
  EXPECT_FALSE(s.opening_line_visible());
  EXPECT_FALSE(s.step(30));
  EXPECT_EQ(s.title_age, 0);
  EXPECT_DOUBLE_EQ(s.logo().alpha, 1.0);
  EXPECT_EQ(s.logo().rect.w, 750);
}

TEST(StartupTimeline, BadDeltasChangeNothing) {
  const double bad[] = {0.0, -0.5, std::numeric_limits<double>::quiet_NaN(),
                        std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
  for (double delta : bad) {
    SCOPED_TRACE(delta);
    SourceStartup s;
    s.configure(true);
    s.step(1.0);
    EXPECT_FALSE(s.step(delta));
    EXPECT_EQ(s.intro_age, 1.0);
    // 1.0 + 4.0 s runs past the intro, so the bad delta is tried on the title age as well.
    s.step(4.0);
    double age = s.title_age;
    EXPECT_FALSE(s.step(delta));
    EXPECT_EQ(s.title_age, age);

    SourceFilm film;
    film.configure(true);
    film.advance(0.23);
    film.advance(delta);
    EXPECT_DOUBLE_EQ(film.phase, 0.23);
  }
}

TEST(StartupTimeline, FilmLoopsFiveFramesOnlyWhileActive) {
  SourceFilm film;
  film.advance(0.3);
  EXPECT_EQ(film.phase, 0);  // inactive
  film.configure(true);
  struct Case {
    double advance;
    const char* frame;
  };
  // The phases are 0.05, 0.15, 0.35, 0.45 and then 0.55, which wraps to the first frame. Each
  // sample lies in the middle of a 0.1 s frame, away from edges where rounding could decide.
  for (Case c : {Case{0.05, "zd_1"}, Case{0.1, "zd_2"}, Case{0.2, "zd_4"}, Case{0.1, "zd_5"}, Case{0.1, "zd_1"}}) {
    film.advance(c.advance);
    EXPECT_EQ(film.image(), c.frame) << film.phase;
  }
  EXPECT_LT(film.phase, SourceFilm::LOOP_SECONDS);
  film.configure(true);  // unchanged: the loop runs on
  EXPECT_GT(film.phase, 0);
  film.configure(false);
  EXPECT_EQ(film.phase, 0);
}

}  // namespace
}  // namespace tovel
