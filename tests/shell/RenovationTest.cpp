// The expansion screen and the renovation show over the real scene: the
// refusals, the nine-second timeline frame by frame, what the screen shows
// on either side of the switch, and input held while it runs.
#include <gtest/gtest.h>

#include <algorithm>

#include "InputSupport.hpp"
#include "shell/ViewSupport.hpp"
#include "camp/TavernEconomy.hpp"
#include "camp/views/TavernView.hpp"
#include "model/DataRows.hpp"
#include "model/Messages.hpp"
#include "model/TextFormat.hpp"

namespace tovel {
namespace {

using test::ShellRig;

// Counts over the whole log, so a test that wants only later sounds clears ui_sound_log first.
int played(const MainScene& s, const std::string& name) {
  return static_cast<int>(std::count_if(s.audio.ui_sound_log.begin(), s.audio.ui_sound_log.end(),
                                        [&](const Value& e) { return get_text(e, "name") == name; }));
}

int notice_sounds(const MainScene& s, int64_t id) {
  return static_cast<int>(std::count_if(s.audio.ui_sound_log.begin(), s.audio.ui_sound_log.end(), [&](const Value& e) {
    return get_text(e, "kind") == "notification_sound" && get_int(e, "id") == id;
  }));
}

bool drew_text(const RecordingCanvas& c, const std::string& text) { return c.find_text(text) != nullptr; }

// On the expansion screen with the permit and the gold to expand.
MainScene& expansion_screen(ShellRig& rig, double gold = 1e9) {
  MainScene& s = test::camp(rig);
  s.model->set_data_value(data_row::DIFFICULTY, 11);
  s.model->gold = gold;
  s.go("expand");
  rig.frames(2);
  return s;
}

// Builds the "level/levels" text that the screen draws, with the row count of the level table as
// the total. Finding it on the canvas tells which level the player sees, which can differ from the
// model's level during the show.
std::string level_line(const MainScene& s, int64_t level) {
  return std::to_string(level) + "/" + std::to_string(s.model->table(TavernView::TAVERN_LEVELS).size());
}

TEST(Renovation, TooLittleGoldShowsNotice26AndNoShow) {
  ShellRig rig;
  MainScene& s = expansion_screen(rig, 0);
  const int64_t level = s.model->tavern_level;
  test::click(rig, "expand");
  ASSERT_EQ(get_text(s.modal, "action"), "expand");
  test::click(rig, "modal_confirm");
  EXPECT_FALSE(s.modal_open());
  // An age of -1 means that no show is running; while one runs, the age counts up from 0 in
  // seconds.
  EXPECT_EQ(s.renovation_age, -1.0);
  EXPECT_EQ(s.model->tavern_level, level);
  EXPECT_EQ(notice_sounds(s, 26), 1);
  rig.frames(1);
  EXPECT_EQ(s.notices.toast, Messages::render(*s.model, 26, Value::array()));
  EXPECT_NE(s.find_hit("expand"), nullptr) << "the screen stays usable";
}

TEST(Renovation, PermitBelowTheNeededOneGivesANoticeAndNoDialog) {
  ShellRig rig;
  MainScene& s = expansion_screen(rig);
  s.model->set_data_value(data_row::DIFFICULTY, 1);
  s.model->tavern_level = 3;  // a level whose next step needs a higher permit
  if (TavernEconomy::expansion_license(*s.model) <= 1) GTEST_SKIP() << "no permit step in the shipped rules";
  const double gold = s.model->gold;
  // The dialog is opened directly, without a click. Gold is still 1e9 here, so the permit is the
  // only thing left to refuse it.
  test::tavern_view(s).expand_dialog();
  EXPECT_FALSE(s.modal_open());
  rig.frames(1);
  EXPECT_TRUE(s.notices.toast.starts_with("扩建需要 ")) << s.notices.toast;
  EXPECT_EQ(s.model->gold, gold);
}

TEST(Renovation, NineSecondsFrameByFrame) {
  ShellRig rig;
  MainScene& s = expansion_screen(rig);
  const int64_t level = s.model->tavern_level;
  test::click(rig, "expand");
  s.audio.ui_sound_log.clear();
  // Started directly while the dialog from the click is still open, which is why close_modal()
  // follows. The log is cleared just before, so the counts below cover the start and everything
  // after it.
  ASSERT_TRUE(test::tavern_view(s).start_renovation());
  s.close_modal();
  EXPECT_EQ(s.model->tavern_level, level + 1) << "committed at the start";
  EXPECT_EQ(notice_sounds(s, 30), 1);
  EXPECT_EQ(notice_sounds(s, 31), 0) << "the commit's own 31 waits for the switch";
  EXPECT_DOUBLE_EQ(s.audio.renovation_music_gain(), 1.0);
  EXPECT_TRUE(s.hit_targets().empty() || std::none_of(s.hit_targets().begin(), s.hit_targets().end(),
                                                      [](const HitTarget& h) { return h.visible && h.used; }));

  struct Step {
    double at;
    double gain;
    bool old_level;
  };
  // Frames of 0.5 s; each row is the age after its frame.
  const Step steps[] = {{0.5, 0.75, true}, {1.0, 0.5, true},  {1.5, 0.25, true}, {2.0, 0, true},   {2.5, 0, true},
                        {3.0, 0, true},    {5.0, 0, true},    {5.5, 0, false},   {7.0, 0, false},  {8.0, 0.5, false},
                        {8.5, 0.75, false}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.at);
    while (s.renovation_age + 1e-9 < step.at) rig.frames(1, 0.5);
    // Half seconds add up exactly in binary, so the age can be compared without a tolerance of its
    // own.
    EXPECT_DOUBLE_EQ(s.renovation_age, step.at);
    EXPECT_DOUBLE_EQ(s.audio.renovation_music_gain(), step.gain);
    // The zero-length frame draws the screen afresh without moving the age. Without clearing the
    // calls first, text from earlier frames would still be found and the old level would seem to
    // be showing.
    rig.canvas.clear_calls();
    s.invalidate_ui();
    rig.frames(1, 0);
    EXPECT_EQ(drew_text(rig.canvas, level_line(s, level)), step.old_level);
    EXPECT_EQ(drew_text(rig.canvas, level_line(s, level + 1)), !step.old_level);
    // The counts must stay at 1 on all later rows too, so a sound that repeats with each frame
    // fails here.
    EXPECT_EQ(played(s, "jumu"), step.at >= 2.5 ? 1 : 0);
    EXPECT_EQ(played(s, "zhuangxiu"), step.at >= 2.5 ? 1 : 0);
    EXPECT_EQ(notice_sounds(s, 31), step.at >= 5.5 ? 1 : 0);
    // Nothing on screen listens while it runs.
    test::send(rig, {test::mouse(s, {545, 1208}, true)}, 0);
    test::send(rig, {test::mouse(s, {545, 1208}, false)}, 0);
    EXPECT_FALSE(s.modal_open());
  }
  // The last row ended at 8.5 s; this frame reaches 9.0 s, which ends the show and resets the age.
  rig.frames(1, 0.5);
  EXPECT_EQ(s.renovation_age, -1.0);
  EXPECT_DOUBLE_EQ(s.audio.renovation_music_gain(), 1.0);
  EXPECT_EQ(notice_sounds(s, 31), 1);
  EXPECT_NE(s.find_hit("nav_0"), nullptr) << "the controls are back";
  EXPECT_TRUE(s.model->checkpoint()) << s.model->last_error;
}

// Frames of 0.1 s sum to just under the marks (25 of them make 2.4999…):
// the builders, the switch and the end still come on frames 25, 55 and 90.
TEST(Renovation, TenthSecondFramesMeetEveryMarkOnTime) {
  ShellRig rig;
  MainScene& s = expansion_screen(rig);
  const int64_t level = s.model->tavern_level;
  test::click(rig, "expand");
  ASSERT_TRUE(test::tavern_view(s).start_renovation());
  s.close_modal();
  s.audio.ui_sound_log.clear();
  int builders = 0, switched = 0, ended = 0;
  // The limit of 95 leaves a few frames beyond the expected 90, so a late end is reported with its
  // own frame number.
  for (int frame = 1; frame <= 95 && ended == 0; ++frame) {
    rig.frames(1, 0.1);
    // The zero test keeps the first frame on which the sound was heard; later frames cannot
    // overwrite it.
    if (builders == 0 && played(s, "jumu") == 1) builders = frame;
    if (switched == 0 && notice_sounds(s, 31) == 1) {
      switched = frame;
      rig.canvas.clear_calls();
      s.invalidate_ui();
      // This extra frame has no length, so it adds nothing to the age and the loop's frame numbers
      // still match tenths of a second.
      rig.frames(1, 0);
      EXPECT_TRUE(drew_text(rig.canvas, level_line(s, level + 1))) << "the new level shows with its sound";
    }
    if (s.renovation_age < 0) ended = frame;
  }
  EXPECT_EQ(builders, 25);
  EXPECT_EQ(switched, 55);
  EXPECT_EQ(ended, 90);
}

TEST(Renovation, OneLongFrameFiresEveryThresholdItPasses) {
  ShellRig rig;
  MainScene& s = expansion_screen(rig);
  ASSERT_TRUE(test::tavern_view(s).start_renovation());
  s.audio.ui_sound_log.clear();
  // Calling advance_renovation directly gives each step its exact length. This first one stops at
  // 2.0 s, before any sound mark.
  test::tavern_view(s).advance_renovation(2.0);
  test::tavern_view(s).advance_renovation(3.6);  // 2.0 -> 5.6 passes 2.5 and 5.5
  EXPECT_EQ(played(s, "jumu"), 1);
  EXPECT_EQ(notice_sounds(s, 31), 1);
  // Suspended, or a frame that does not move: the age stands.
  s.suspended = true;
  test::tavern_view(s).advance_renovation(1.0);
  s.suspended = false;
  test::tavern_view(s).advance_renovation(0);
  test::tavern_view(s).advance_renovation(-1);
  EXPECT_DOUBLE_EQ(s.renovation_age, 5.6);
  // Going from 5.6 to 15.6 s passes the end at 9 s. The counts below stay at 1, so marks already
  // passed do not fire again.
  test::tavern_view(s).advance_renovation(10);
  EXPECT_EQ(s.renovation_age, -1.0);
  EXPECT_EQ(played(s, "jumu"), 1);
  EXPECT_EQ(notice_sounds(s, 31), 1);
}

TEST(Renovation, TheLastLevelOffersNoExpansion) {
  ShellRig rig;
  MainScene& s = expansion_screen(rig);
  // Levels count from 1, so the last one equals the number of rows in the table.
  s.model->tavern_level = static_cast<int64_t>(s.model->table(TavernView::TAVERN_LEVELS).size());
  // The level was set straight on the model, so the screen is rebuilt before its controls and
  // texts are checked.
  s.rebuild();
  rig.canvas.clear_calls();
  s.invalidate_ui();
  rig.frames(1);
  EXPECT_EQ(s.find_hit("expand"), nullptr);
  const std::string last = TextFormat::localized(s.model->data(), 0, "1_翻译文本表_Table", 106);
  const CanvasCall* label = rig.canvas.find_text(last);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->color, palette::DIM);
  EXPECT_TRUE(drew_text(rig.canvas, TextFormat::localized(s.model->data(), 0, "1_翻译文本表_Table", 58)));
  // The button is gone, but the start is also tried directly: with gold and permit in hand, the
  // last level alone must keep the show from running.
  test::tavern_view(s).start_renovation();
  EXPECT_EQ(s.renovation_age, -1.0);
}

}  // namespace
}  // namespace tovel
