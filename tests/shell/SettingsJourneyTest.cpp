// A player's walk through the settings tab by control id, headless: every
// entry opened and closed again, and each screen showing something.
#include <gtest/gtest.h>

#include "InputSupport.hpp"
#include "heroes/Catalogue.hpp"

namespace tovel {
namespace {

using test::ShellRig;

// The ASSERT leaves only this helper, not the calling test, so the message names the control and
// the screen where the walk first got stuck.
void step(ShellRig& rig, const std::string& id) {
  ASSERT_TRUE(rig.scene().find_hit(id)) << id << " on " << rig.scene().screen;
  test::click(rig, id);
  rig.frames(30);
}

TEST(SettingsJourney, EveryEntryOpensAndLeadsBack) {
  ShellRig rig;
  MainScene& s = test::camp(rig);
  s.auto_hints = false;
  // Unlocks the first boss, so the codex walk passes an entry that is not locked.
  s.model->saved_table_mut(Catalogue::UNLOCK_TABLE)[0][2] = 1;
  step(rig, "nav_4");
  ASSERT_EQ(s.screen, "settings");

  step(rig, "codex");
  step(rig, "codex_category_2");
  step(rig, "book_next");
  step(rig, "book_return");
  EXPECT_EQ(s.screen, "settings");

  step(rig, "statistics");
  step(rig, "book_return");
  EXPECT_EQ(s.screen, "settings");

  step(rig, "help");
  EXPECT_EQ(s.screen, "help");
  step(rig, "help_next_topic");
  step(rig, "book_return");
  EXPECT_EQ(s.screen, "settings");

  step(rig, "audio");
  for (int i = 0; i < 4; ++i) step(rig, "volume_down_master_volume");
  // Four quarter steps bring 1.0 down to 0. The default of 1 makes a value that was never stored
  // fail.
  EXPECT_DOUBLE_EQ(get_real(s.model->settings, "master_volume", 1), 0.0);
  step(rig, "audio_back");
  EXPECT_EQ(s.screen, "settings");

  step(rig, "achievements");
  step(rig, "achievement_next");
  step(rig, "achievement_close");
  EXPECT_EQ(s.screen, "settings");

  step(rig, "leaderboard");
  EXPECT_EQ(s.screen, "settings");

  for (const char* opener : {"messages", "battle_log", "local_records"}) {
    step(rig, opener);
    EXPECT_EQ(s.screen, opener);
    // Leaves by the back action instead of a button on the page, which the codex and statistics
    // above already use.
    s.handle_back();
    rig.frames(30);
    EXPECT_EQ(s.screen, "settings") << opener;
  }
  // The streamed part is evaluated only when the check fails, so front() is never called on an
  // empty list.
  EXPECT_TRUE(rig.errors.empty()) << rig.errors.front();
}

}  // namespace
}  // namespace tovel
