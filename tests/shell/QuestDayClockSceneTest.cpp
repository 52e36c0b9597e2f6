/*
 * Checks that the quest board stays shut until the current day is confirmed, by a server's Date
 * header or, with no endpoint set, by the device clock. Each test hooks a ScriptedHttp into the
 * rig before start() and then enters the camp, where the clock's first request, if it makes one,
 * is already in sent(). Answers are given by hand, and a frame is run before their effect is
 * checked. The scene's model carries the result as quest_day_ready, which the route to "quests"
 * depends on.
 */
#include <gtest/gtest.h>

#include "camp/QuestDayClock.hpp"
#include "platform/fake/ScriptedHttp.hpp"
#include "shell/MainScene.hpp"
#include "shell/ShellFixture.hpp"

namespace tovel {
namespace {

using test::ShellRig;

TEST(QuestDayClockScene, OneRequestAtStartThenTheDayIsReady) {
  ShellRig rig;
  ScriptedHttp http;
  rig.http = &http;
  rig.quest_time_endpoint = "https://time.example.test/now";
  rig.use_memory_slot();
  MainScene& s = rig.start();
  test::enter_camp(s);
  ASSERT_TRUE(s.quest_day_clock);
  ASSERT_EQ(http.sent().size(), 1u);
  EXPECT_EQ(http.sent()[0].request.method, "HEAD");
  EXPECT_FALSE(s.model->quest_day_ready);
  rig.frames(3);
  EXPECT_FALSE(s.model->quest_day_ready);  // still waiting for the answer
  ASSERT_TRUE(http.answer(http.sent()[0].id, ScriptedHttp::reply(200, {{"Date", "Sun, 09 Mar 2025 14:05:07 GMT"}})));
  rig.frames(1);
  EXPECT_TRUE(s.quest_day_clock->online());
  EXPECT_TRUE(s.model->quest_day_ready);
  // The header's 14:05:07 GMT on 9 March 2025 is 1741529107 in Unix seconds, so the UTC+8 offset
  // is not added here.
  EXPECT_EQ(s.model->mail_time_source(), 1741529107);
  EXPECT_EQ(http.sent().size(), 1u);
  // A second start (as after a later login) keeps the one clock.
  QuestDayClock* first = s.quest_day_clock.get();
  s.title_flow.start_quest_day_clock();
  EXPECT_EQ(s.quest_day_clock.get(), first);
  EXPECT_EQ(http.sent().size(), 1u);
}

TEST(QuestDayClockScene, TheBoardOpensOnlyOnAConfirmedDay) {
  ShellRig rig;
  ScriptedHttp http;
  rig.http = &http;
  rig.quest_time_endpoint = "https://time.example.test/now";
  rig.use_memory_slot();
  MainScene& s = rig.start();
  test::enter_camp(s);
  s.go("adventure");
  ASSERT_EQ(http.sent().size(), 1u);

  auto refused = [&] {
    s.go("quests");
    rig.frames(1);
    return s.screen == "adventure" && s.last_go_refusal == "quests" && s.notices.toast == "正在确认委托刷新时间，请稍候";
  };
  EXPECT_TRUE(refused());
  // 22:05:07 local time (UTC+8) on the server.
  ASSERT_TRUE(http.answer(http.sent()[0].id, ScriptedHttp::reply(200, {{"Date", "Sun, 09 Mar 2025 14:05:07 GMT"}})));
  rig.frames(1);
  // Clearing the old refusal makes the later refused() call prove a new one.
  s.last_go_refusal.clear();
  s.go("quests");
  EXPECT_EQ(s.screen, "quests");
  EXPECT_EQ(get_array(s.model->progression, "quests").size(), 5u);
  s.go("adventure");

  // Past local midnight the board waits for a fresh answer.
  rig.clock.advance_seconds(6893);
  // 22:05:07 plus 6893 s (1 h 54 min 53 s) is exactly 00:00:00 local time.
  rig.frames(1);
  ASSERT_EQ(http.sent().size(), 2u);
  EXPECT_FALSE(s.model->quest_day_ready);
  EXPECT_TRUE(refused());
  ASSERT_TRUE(http.answer(http.sent()[1].id, ScriptedHttp::reply(200, {{"Date", "Sun, 09 Mar 2025 16:00:01 GMT"}})));
  rig.frames(1);
  s.last_go_refusal.clear();
  s.go("quests");
  EXPECT_EQ(s.screen, "quests");
  // 16:00:01 GMT on 9 March is 00:00:01 on 10 March at UTC+8, so the quest day is ahead of the
  // header's date.
  EXPECT_EQ(get_text(s.model->progression, "quest_day"), "2025-03-10");
}

TEST(QuestDayClockScene, ShippedSettingsSendNothing) {
  LocalFiles local(test::data_dir().string(), test::data_dir().string());
  auto settings = read_json_file(local, local.data_path("project_settings.json"));
  ASSERT_TRUE(settings.has_value());
  EXPECT_EQ(get_text(*settings, "tolvan/quest_time_endpoint", "unset"), "");

  // Without a page the clock settles on the device clock and sends nothing.
  ShellRig rig;
  ScriptedHttp http;
  // The fake is attached although no request is expected, so that an empty sent() list can show
  // it.
  rig.http = &http;
  rig.use_memory_slot();
  MainScene& s = rig.start();
  test::enter_camp(s);
  EXPECT_TRUE(http.sent().empty());
  EXPECT_TRUE(s.model->quest_day_ready);
}

}  // namespace
}  // namespace tovel
