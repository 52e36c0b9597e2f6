// The settings menu and its books on the real main scene, headless: the
// sound rows by their controls, the codex's locked and figured entries, the
// statistics page and the openers of the menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include <cmath>

#include "InputSupport.hpp"
#include "TitleRig.hpp"
#include "base/Utf8.hpp"
#include "heroes/Catalogue.hpp"
#include "model/DataRows.hpp"
#include "model/Messages.hpp"
#include "model/AudioSettings.hpp"
#include "model/TextFormat.hpp"
#include "party/views/BooksScreenState.hpp"
#include "shell/SystemView.hpp"
#include "shell/ViewSupport.hpp"

namespace tovel {
namespace {

using test::ShellRig;
using test::contrast_on_sand;

std::string ui_row(const MainScene& s, int64_t row) {
  return TextFormat::localized(s.model->data(), 0, "1_翻译文本表_Table", row);
}

// A frame painted from scratch once the popup has slid in.
void settle(ShellRig& rig) {
  // The 40 frames let the slide run out. The calls are cleared only after that, so the canvas
  // holds a single frame: without it a search could find a text from an earlier frame, at a
  // position it had while still moving.
  rig.frames(40);
  rig.scene().invalidate_ui();
  rig.canvas.clear_calls();
  rig.frames(1);
}

// Walks from the camp to the settings through the navigation bar, the way a player gets there. The
// screen check is an EXPECT because the fatal ASSERT macros return without a value and so don't
// compile in a function that returns a reference.
MainScene& settings(ShellRig& rig) {
  MainScene& s = test::camp(rig);
  s.auto_hints = false;
  test::click(rig, "nav_4");
  rig.frames(2);
  EXPECT_EQ(s.screen, "settings");
  return s;
}

// Needs the feature view under "System" to be a SystemView, since the result of the cast is
// dereferenced at once.
SystemView& system_view(MainScene& s) { return *dynamic_cast<SystemView*>(s.feature_view("System")); }

const CanvasCall* text_call(const RecordingCanvas& c, const std::string& text) { return c.find_text(text); }

double centre_y(const CanvasCall& call) { return call.rect.y + call.rect.h / 2; }

TEST(SettingsAudio, VolumeStepsStopAtTheEndsAndTheRowShowsTheStoredValue) {
  ShellRig rig;
  MainScene& s = settings(rig);
  test::click(rig, "audio");
  rig.frames(2);
  ASSERT_EQ(s.screen, "audio_settings");
  // At 100 % "+" stays; four "-" reach 0 % and a fifth stays there.
  ASSERT_DOUBLE_EQ(AudioSettings::volume(*s.model, "master_volume"), 1.0);
  test::click(rig, "volume_up_master_volume");
  EXPECT_DOUBLE_EQ(AudioSettings::volume(*s.model, "master_volume"), 1.0);
  // Each click takes off a quarter: 1.0, 0.75, 0.5, 0.25, 0. The second 0.0 is the fifth click,
  // which must neither go negative nor wrap round.
  const double expected[] = {0.75, 0.5, 0.25, 0.0, 0.0};
  for (double v : expected) {
    test::click(rig, "volume_down_master_volume");
    EXPECT_DOUBLE_EQ(AudioSettings::volume(*s.model, "master_volume"), v);
  }
  // Up and then down leaves music at 0.75. Ambient is not clicked at all, so its value also shows
  // that the rows don't write to each other.
  test::click(rig, "volume_up_music_volume");
  test::click(rig, "volume_down_music_volume");
  EXPECT_DOUBLE_EQ(AudioSettings::volume(*s.model, "music_volume"), 0.75);
  EXPECT_DOUBLE_EQ(AudioSettings::volume(*s.model, "ambient_volume"), 0.75);
  settle(rig);
  // Master now stands at 0 and music and ambient at 0.75, so the 100% has to come from a readout
  // that was not clicked here.
  EXPECT_TRUE(text_call(rig.canvas, "0%"));
  EXPECT_TRUE(text_call(rig.canvas, "75%"));
  EXPECT_TRUE(text_call(rig.canvas, "100%"));
  // The readouts sit on the sand plate and must stand out from it.
  for (const char* readout : {"0%", "75%", "100%"}) {
    const CanvasCall* call = text_call(rig.canvas, readout);
    ASSERT_TRUE(call);
    EXPECT_GE(contrast_on_sand(call->color), 3.0) << readout;
  }

  // The switches flip the stored settings and their labels.
  test::click(rig, "visual_damage_numbers");
  // The default is true, so a missing key would fail too: the click must really have stored false.
  // The same holds for the main sound switch below.
  EXPECT_FALSE(get_bool(s.model->settings, "damage_numbers", true));
  test::click(rig, "audio_master_toggle");
  EXPECT_FALSE(get_bool(s.model->settings, "audio", true));
  settle(rig);
  EXPECT_TRUE(text_call(rig.canvas, "伤害数字：关"));
  EXPECT_TRUE(text_call(rig.canvas, "声音总开关：关"));
  test::click(rig, "audio_back");
  EXPECT_EQ(s.screen, "settings");
}

// Titles and labels painted over the lower sand panel take the dark ink: the
// lighter one fades into the plate.
TEST(SandPlateText, TitlesOnThePanelStandOutFromIt) {
  struct Case {
    const char* screen;
    const char* text;
    double y;  // the row it sits on, so a tab of the same name is not taken for it
  };
  const Case cases[] = {
      {"team", "新手小队", 816},   {"formations", "小队阵型", 816}, {"auras", "队伍光环", 816},
      {"audio_settings", "总音量", 880}, {"settings", "设置", 816},     {"tavern", "酒馆", 816},
  };
  for (const Case& c : cases) {
    // A new rig for each case, so no screen, popup or scroll state of one case reaches the next.
    ShellRig rig;
    MainScene& s = settings(rig);
    s.go(c.screen);
    settle(rig);
    ASSERT_EQ(s.screen, c.screen);
    // Kept in a local because the iterator found below points into this vector and is compared
    // with its end; two separate calls to of() could not be mixed that way.
    const std::vector<CanvasCall> texts = rig.canvas.of(CanvasOp::Text);
    const auto call = std::find_if(texts.begin(), texts.end(), [&](const CanvasCall& t) {
      return t.text == c.text && std::abs(centre_y(t) - c.y) < 20;
    });
    ASSERT_NE(call, texts.end()) << c.screen << ": " << c.text;
    EXPECT_GE(contrast_on_sand(call->color), 3.0) << c.screen << ": " << c.text;
  }
}

TEST(SettingsAudio, ARefusedChangeShowsTheModelsTextAndKeepsTheValue) {
  ShellRig rig;
  MainScene& s = settings(rig);
  s.go("audio_settings");
  rig.frames(2);
  // Calls the view directly with a name the model does not know. The toast must carry the model's
  // own refusal text, and the last check shows that master_volume was not touched on the way.
  system_view(s).change_volume("no_such_volume", 0.25);
  EXPECT_EQ(s.notices.toast, AudioSettings::UNKNOWN_VOLUME);
  test::clear_toasts(s);
  s.audio.toggle_display_switch("no_such_switch");
  EXPECT_EQ(s.notices.toast, AudioSettings::UNKNOWN_SWITCH);
  EXPECT_DOUBLE_EQ(AudioSettings::volume(*s.model, "master_volume"), 1.0);
}

TEST(SettingsMenu, DesktopShowsOneSoundButtonAndTheOpenersLead) {
  ShellRig rig;
  MainScene& s = settings(rig);
  ASSERT_FALSE(s.tap_service.mobile);
  const HitTarget* sound = s.find_hit("audio");
  ASSERT_TRUE(sound);
  // On the desktop the sound button takes the whole width of entry row 4, because there is no
  // cloud save button to share it with. The phone test further down expects the split width for
  // the same control.
  EXPECT_DOUBLE_EQ(sound->rect.w, s.system_entry_rect(4).w);
  EXPECT_FALSE(s.find_hit("cloud_save"));
  settle(rig);
  EXPECT_TRUE(text_call(rig.canvas, "声音与表现"));
  EXPECT_FALSE(text_call(rig.canvas, "云存档"));

  struct Case {
    const char* control;
    const char* screen;
  };
  for (Case c : {Case{"codex", "codex"}, Case{"statistics", "statistics"}, Case{"help", "help"},
                 Case{"achievements", "achievements"}, Case{"messages", "messages"},
                 Case{"battle_log", "battle_log"}, Case{"local_records", "local_records"}}) {
    // Each opener replaces the settings screen, so the loop goes back and lets the menu come in
    // again before it looks for the next control.
    s.go("settings");
    rig.frames(30);
    test::click(rig, c.control);
    rig.frames(2);
    EXPECT_EQ(s.screen, c.screen) << c.control;
  }
  s.go("settings");
  rig.frames(2);
  // Empties the toasts first, so the text read after the click can only come from the leaderboard
  // button. The button must give its notice and leave the player on the settings.
  test::clear_toasts(s);
  test::click(rig, "leaderboard");
  rig.frames(1);
  EXPECT_EQ(s.notices.toast, "排行榜仅在移动版开放。");
  EXPECT_EQ(s.screen, "settings");
}

TEST(Codex, ALockedJobShowsItsRowsFromTheLowerLineAndNoFigure) {
  ShellRig rig;
  MainScene& s = settings(rig);
  test::click(rig, "codex");
  settle(rig);
  ASSERT_EQ(s.screen, "codex");
  // A precondition: the first job has to be locked in a new game, or the checks below would look
  // at the wrong layout.
  ASSERT_FALSE(get_bool(Catalogue::entry(*s.model, 0, 0), "unlocked"));
  const CanvasCall* name = text_call(rig.canvas, ui_row(s, 198));
  ASSERT_TRUE(name);
  EXPECT_NEAR(centre_y(*name), 467, 1);
  // Row 200 on 3 lines of 15 code points, from y 594.
  const std::string locked = ui_row(s, 200);
  // Line i starts at code point 15 * i, so at 0, 15 and 30, and is centred at y 594, 634 and 674.
  // The cut goes through utf8::substr because a Chinese character takes several bytes, and a byte
  // count would split it. A text of 30 code points or fewer has no third line, which the empty
  // check skips.
  for (int i = 0; i < 3; ++i) {
    const std::string line = utf8::substr(locked, static_cast<size_t>(15 * i), 15);
    if (line.empty()) continue;
    const CanvasCall* call = text_call(rig.canvas, line);
    ASSERT_TRUE(call) << line;
    EXPECT_NEAR(centre_y(*call), 594 + 40 * i, 1);
  }
  for (const CanvasCall& call : rig.canvas.of(CanvasOp::Texture)) {
    // Only a standing picture whose top edge lies at y 256 counts as the codex figure; "_stand_"
    // textures elsewhere on the screen are allowed.
    const bool figure = call.key.find("_stand_") != std::string::npos && std::abs(call.rect.y - 256) < 1;
    EXPECT_FALSE(figure) << call.key;
  }
  // The category tab and paging.
  test::click(rig, "codex_category_2");
  EXPECT_EQ(s.state<BooksScreenState>().codex_category, 2);
  EXPECT_FALSE(s.find_hit("book_previous"));
  test::click(rig, "book_next");
  // Pages are kept per category, so the boss category's page is element 2 of the array; paging
  // there moves it from 0 to 1.
  EXPECT_EQ(as_int(get(s.state<BooksScreenState>().codex_pages, 2)), 1);
  test::click(rig, "book_return");
  EXPECT_EQ(s.screen, "settings");
  // Back in, it starts over at the first category.
  test::click(rig, "codex");
  EXPECT_EQ(s.state<BooksScreenState>().codex_category, 0);
}

TEST(Codex, ABossStandsOnItsLineCentredAndAnimates) {
  ShellRig rig;
  MainScene& s = settings(rig);
  // The figure's size is set in the table by hand, so the expected rectangle does not hang on the
  // shipped data. The change has to be in place before the codex is opened and painted.
  Value& boss = s.model->mutable_data().mutable_tables()["4_BOSS配置表_Table"]["rows"][0];
  boss[3] = 120;
  boss[4] = 200;
  // Row 0 is the first entry and column 2 the boss category, as the check of entry(2, 0) below
  // confirms.
  s.model->saved_table_mut(Catalogue::UNLOCK_TABLE)[0][2] = 1;
  test::click(rig, "codex");
  test::click(rig, "codex_category_2");
  settle(rig);
  ASSERT_TRUE(get_bool(Catalogue::entry(*s.model, 2, 0), "unlocked")) << s.model->saved_table(Catalogue::UNLOCK_TABLE).dump();
  const Rect figure = system_view(s).codex_figure_rect();
  // The 120 from the table is the width: 351.5 + 120 = 471.5, which centres the boss on x 411.5.
  // Vertically only the lower edge is fixed, at 569, so the feet stay on the line whatever the
  // height.
  EXPECT_DOUBLE_EQ(figure.x, 351.5);
  EXPECT_DOUBLE_EQ(figure.x + figure.w, 471.5);
  EXPECT_DOUBLE_EQ(figure.y + figure.h, 569);
  const std::string prefix = as_text(s.model->cell("4_BOSS配置表_Table", 1, 17));
  std::optional<CanvasCall> drawn;
  for (const CanvasCall& call : rig.canvas.of(CanvasOp::Texture)) {
    // Compares only the start of the key, because the rest changes with the animation frame. The
    // call is copied, as the list being walked is gone after the loop.
    if (call.key.rfind(prefix, 0) == 0) drawn = call;
  }
  ASSERT_TRUE(drawn);
  // The canvas lands on whole pixels.
  EXPECT_NEAR(drawn->rect.x, 351.5, 0.5);
  EXPECT_NEAR(drawn->rect.y + drawn->rect.h, 569, 0.5);
}

TEST(Statistics, MinutesPlayedShowAsHoursAndMinutes) {
  ShellRig rig;
  MainScene& s = settings(rig);
  // 125 minutes are 2 hours and 5 minutes, the two numbers expected in the text.
  s.model->set_data_value(data_row::MINUTES_PLAYED, 125);
  test::click(rig, "statistics");
  settle(rig);
  ASSERT_EQ(s.screen, "statistics");
  const std::string unit = ui_row(s, 211);
  std::string expected = unit;
  // Hours go in first. Replacing the first "%d" makes the second search find the next one; if the
  // row lost a placeholder, find would return npos and replace would throw.
  expected.replace(expected.find("%d"), 2, "2");
  expected.replace(expected.find("%d"), 2, "5");
  EXPECT_TRUE(text_call(rig.canvas, expected)) << expected;
  EXPECT_TRUE(text_call(rig.canvas, "- " + ui_row(s, 36) + " -"));
  test::click(rig, "book_return");
  EXPECT_EQ(s.screen, "settings");
}

}  // namespace
}  // namespace tovel

namespace tovel {
namespace {

TEST(MessagesBook, ThirtyLinesReadFromTheNewestAndOpeningMarksThemRead) {
  ShellRig rig;
  MainScene& s = settings(rig);
  for (int i = 1; i <= 30; ++i) ASSERT_TRUE(Messages::source(*s.model, 0, Value::array(), 0, "消息" + std::to_string(i)));
  ASSERT_GT(Messages::unread(*s.model), 0);
  test::click(rig, "messages");
  settle(rig);
  ASSERT_EQ(s.screen, "messages");
  EXPECT_EQ(Messages::unread(*s.model), 0);
  // The count is read from the model instead of being taken as 30, so entries that were there
  // before are included in the page number.
  const int64_t total = static_cast<int64_t>(get_array(s.model->messages, "entries").size());
  // The book scrolls by single lines, so n lines in a window of r rows have n - r + 1 positions. A
  // list that fits the window still has one.
  const int64_t positions = std::max<int64_t>(1, total - SystemView::MESSAGE_ROWS + 1);
  EXPECT_TRUE(text_call(rig.canvas, ui_row(s, 86) + "  1/" + std::to_string(positions)));
  const CanvasCall* newest = text_call(rig.canvas, "消息30");
  ASSERT_TRUE(newest);
  EXPECT_NEAR(centre_y(*newest), 158, 1);
  EXPECT_FALSE(s.notices.toast_visible());
  test::click(rig, "book_return");
  EXPECT_EQ(s.screen, "settings");
}

}  // namespace
}  // namespace tovel

namespace tovel {
namespace {

TEST(BattleLogBook, ALongLogOpensOnItsLastPageAndPagesBack) {
  // The whole seconds are padded to four digits and one decimal is kept, so the texts after the
  // prefix line up.
  EXPECT_EQ(SystemView::time_prefix(7), "[0007.0]");
  EXPECT_EQ(SystemView::time_prefix(12.5), "[0012.5]");
  ShellRig rig;
  MainScene& s = settings(rig);
  Value log = Value::array();
  for (int i = 0; i < 21; ++i) log.push_back({{"time", i}, {"text", "行" + std::to_string(i)}, {"kind", "event"}});
  s.model->dungeon["log"] = log;
  test::click(rig, "battle_log");
  settle(rig);
  ASSERT_EQ(s.screen, "battle_log");
  EXPECT_TRUE(text_call(rig.canvas, "3/3"));
  EXPECT_TRUE(text_call(rig.canvas, "[0020.0] 行20"));
  EXPECT_FALSE(s.find_hit("book_next"));
  test::click(rig, "book_previous");
  test::click(rig, "book_previous");
  EXPECT_FALSE(s.find_hit("book_previous"));
  // On the paper a drag of more than 40 px turns a page as the finger lifts:
  // up goes on, down goes back; 40 px or less does nothing.
  const BooksScreenState& books = s.state<BooksScreenState>();
  // Press, move and release are sent one after the other, as the page turns only on the release.
  // In the calls below -41 goes from page 0 to 1, -40 is exactly on the limit and changes nothing,
  // and 45 goes back to 0.
  auto drag = [&](double dy) {
    const Vec2 from{375, 600}, to{375, 600 + dy};
    test::send(rig, {test::mouse(s, from, true)});
    test::send(rig, {test::drag_to(s, from, to)});
    test::send(rig, {test::mouse(s, to, false)});
  };
  drag(-41);
  EXPECT_EQ(books.battle_log_page, 1);
  drag(-40);
  EXPECT_EQ(books.battle_log_page, 1);
  drag(45);
  EXPECT_EQ(books.battle_log_page, 0);
  test::send(rig, {WheelEvent{WheelDirection::Down}});
  EXPECT_EQ(books.battle_log_page, 1);
  test::click(rig, "book_return");
  EXPECT_EQ(s.screen, "settings");
}

TEST(LocalRecordsBook, ARecordOpensItsWindowWithValueTimeAndWho) {
  // With a time of 0 the text says the progress was already known and gives no date. Without a uid
  // and name there is no line for the person.
  EXPECT_EQ(SystemView::local_record_text({{"value", 12}, {"time", 0}}, 480),
            "本机存档记录：12\n新档或迁移时的已知进度\n\n仅记录真实游戏数据，不连接联网排行榜。");
  // The last argument is the offset from UTC in minutes: 480 is eight hours, so this time stamp,
  // midnight UTC, prints as 08:00.
  EXPECT_EQ(SystemView::local_record_text({{"value", 7}, {"time", 1767225600}, {"uid", 3}, {"name", "阿青"}}, 480),
            "本机存档记录：7\n2026-01-01 08:00:00\n达成人物：阿青\n\n仅记录真实游戏数据，不连接联网排行榜。");
  ShellRig rig;
  MainScene& s = settings(rig);
  test::click(rig, "local_records");
  rig.frames(30);
  ASSERT_EQ(s.screen, "local_records");
  test::click(rig, "local_record_2");
  EXPECT_EQ(get_text(s.modal, "title"), "勇者最高等级");
  EXPECT_NE(get_text(s.modal, "message").find("本机存档记录："), std::string::npos);
}

}  // namespace
}  // namespace tovel

namespace tovel {
namespace {

TEST(MessagesBook, ADragMovesALinePerFivePixelsAndATapCloses) {
  ShellRig rig;
  MainScene& s = settings(rig);
  for (int i = 1; i <= 30; ++i) ASSERT_TRUE(Messages::source(*s.model, 0, Value::array(), 0, "消息" + std::to_string(i)));
  test::click(rig, "messages");
  rig.frames(30);
  ASSERT_EQ(s.screen, "messages");
  BooksScreenState& books = s.state<BooksScreenState>();
  test::send(rig, {test::mouse(s, {375, 400}, true)});
  test::send(rig, {test::drag_to(s, {375, 400}, {375, 423})});
  // The messages share battle_log_page with the battle log, but here it counts lines and moves
  // while the finger is still down. 23 px give 23 / 5 = 4 whole lines.
  EXPECT_EQ(books.battle_log_page, 4);
  // The drag's reference point moves only by the lines used up, 400 + 4 * 5 = 420. Setting it to
  // 423 would lose the rest, and a slow drag would never scroll.
  EXPECT_DOUBLE_EQ(books.book_drag_y, 420);  // 3 px kept for the next line
  test::send(rig, {test::mouse(s, {375, 423}, false)});
  EXPECT_EQ(s.screen, "messages");  // a drag is no tap
  // Up past the top stops at the first line.
  test::send(rig, {test::mouse(s, {375, 600}, true)});
  test::send(rig, {test::drag_to(s, {375, 600}, {375, 500})});
  EXPECT_EQ(books.battle_log_page, 0);
  test::send(rig, {test::mouse(s, {375, 500}, false)});
  test::tap(rig, {375, 600});
  rig.frames(2);
  EXPECT_EQ(s.screen, "settings");
}

}  // namespace
}  // namespace tovel

namespace tovel {
namespace {

// A phone player logged in to the store: the settings hand the boards, the
// achievements and the cloud save to the store's own pages.
TEST(SettingsMenu, OnAPhoneTheStoreButtonsOpenTheStoresPages) {
  test::TitleRig rig;
  MainScene& s = rig.phone_login();
  ASSERT_EQ(s.screen, "adventure");
  ASSERT_TRUE(s.tap_service.ready());
  // A popup left open after the login would stand in front of the settings.
  if (s.modal_open()) s.close_modal();
  s.go("settings");
  rig.play(0.5);
  const HitTarget* sound = s.find_hit("audio");
  ASSERT_TRUE(sound);
  // Half a row: on the phone the sound button shares row 4 with the cloud save.
  EXPECT_DOUBLE_EQ(sound->rect.w, s.system_split_rect(4, 0).w);

  test::click(rig, "cloud_save");
  EXPECT_EQ(get_text(s.modal, "action"), "cloud_save") << "the cloud panel";
  s.close_modal();
  rig.play(0.3);
  test::click(rig, "leaderboard");
  EXPECT_EQ(get_text(s.modal, "action"), "leaderboard_picker") << "the board picker";
  s.close_modal();
  rig.play(0.3);
  test::click(rig, "achievements");
  rig.play(1.0);
  ASSERT_EQ(s.screen, "achievements");
  // The achievements button first opens the game's own page; only its "more" button asks the
  // store, and it must do so exactly once.
  test::click(rig, "achievement_more");
  EXPECT_EQ(rig.bridge.calls_to("openAchievements").size(), 1u);
}

TEST(SettingsMenu, OnTheDesktopTheBoardsSayTheyAreOnThePhone) {
  ShellRig rig;
  MainScene& s = settings(rig);
  test::clear_toasts(s);
  test::click(rig, "leaderboard");
  rig.frames(1);
  EXPECT_EQ(s.notices.toast, "排行榜仅在移动版开放。");
  // The same button opens the board picker on the phone, so here no window may come up beside the
  // toast.
  EXPECT_FALSE(s.modal_open());
}

}  // namespace
}  // namespace tovel
