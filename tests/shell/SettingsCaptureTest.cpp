// The settings menu and its books on the software renderer, kept under
// <build>/qa/ for a look: the menu, the sound page, the codex with a figure
// and the statistics.
#include <gtest/gtest.h>

#include "heroes/Catalogue.hpp"
#include "party/views/BooksScreenState.hpp"
#include "shell/CaptureSession.hpp"

namespace tovel {
namespace {

TEST(SettingsCapture, MenuSoundCodexAndStatisticsHaveAllTheirArt) {
  test::CaptureSession capture(750, 1334);
  ASSERT_TRUE(capture.started()) << capture.error();
  MainScene& s = capture.scene();
  s.auto_hints = false;
  // The three columns of row 0 unlock the first job, teacher and boss, the entries shown below as
  // categories 0, 1 and 2.
  Value& unlocks = s.model->saved_table_mut(Catalogue::UNLOCK_TABLE);
  unlocks[0][0] = 1;
  unlocks[0][1] = 1;
  unlocks[0][2] = 1;
  s.go("settings");
  // 30 frames of 1/30 s give the screen one second to come in before the picture is taken.
  capture.runner().run(30, 1.0 / 30);
  capture.shot("settings_menu.png");
  s.go("audio_settings");
  capture.runner().run(10, 1.0 / 30);
  capture.shot("settings_audio.png");
  s.go("codex");
  capture.runner().run(30, 1.0 / 30);
  capture.shot("codex_job.png");
  s.state<BooksScreenState>().codex_category = 1;
  // The category is written straight into the state, past the tab's own click handling, so the
  // repaint has to be asked for here.
  s.invalidate_ui();
  capture.runner().run(10, 1.0 / 30);
  capture.shot("codex_teacher.png");
  s.state<BooksScreenState>().codex_category = 2;
  s.invalidate_ui();
  capture.runner().run(10, 1.0 / 30);
  capture.shot("codex_boss.png");
  s.go("settings");
  s.go("statistics");
  capture.runner().run(30, 1.0 / 30);
  capture.shot("statistics.png");
  for (const char* id : {"R01", "R02", "D01"}) s.model->achievement_state["unlocked"][id] = 1;
  s.go("settings");
  s.go("achievements");
  capture.runner().run(30, 1.0 / 30);
  capture.shot("achievements.png");
  for (const char* route : {"messages", "battle_log", "local_records"}) {
    s.go("settings");
    // Names the settings as the screen the book belongs to; it is set before go() so the book
    // opens with it.
    s.state<BooksScreenState>().book_parent = "settings";
    s.go(route);
    capture.runner().run(30, 1.0 / 30);
    capture.shot(std::string("history_") + route + ".png");
  }
  // Stands at the end so that it covers the art of all the screens above.
  capture.expect_all_art();
}

}  // namespace
}  // namespace tovel
