/*
 * Checks how progress in the model becomes leaderboard scores, and when those scores travel over
 * the TapTap bridge. The TapProgress tests call functions on a model without any bridge. The
 * TapTapScores tests follow a board from sent to acknowledged, timed out or failed on a clock
 * moved by hand, with the count of bridge calls showing whether a send took place. The rest covers
 * which board ids are accepted and what the player is told when a view can't be opened.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/Log.hpp"
#include "heroes/HeroesFixture.hpp"
#include "model/DataRows.hpp"
#include "store/StoreRig.hpp"
#include "store/TapProgress.hpp"

namespace tovel {
namespace {

using test::StoreRig;

// The ceiling for scores and likes alike: larger results stop here instead of overflowing.
constexpr int64_t MAX = std::numeric_limits<int64_t>::max();

// Fractions are cut, not rounded, so 12.9 gives 12. NaN and both infinities give 0, while a finite
// value that is too large gives MAX.
TEST(TapProgress, IntegerScoreTakesOnlyFinitePositiveValues) {
  struct Case {
    double value;
    int64_t score;
  };
  // The literal 9.223372036854776e18 is the double 2^63, one more than MAX. Converting it to
  // int64_t is undefined in C++, so the range has to be checked before the cast.
  const Case cases[] = {{-1, 0},
                        {0, 0},
                        {std::nan(""), 0},
                        {INFINITY, 0},
                        {-INFINITY, 0},
                        {9.3e18, MAX},
                        {9.223372036854776e18, MAX},
                        {12.9, 12},
                        {1, 1}};
  for (const Case& c : cases) EXPECT_EQ(TapProgress::integer_score(c.value), c.score) << c.value;
}

// The sources are raised one at a time and the highest wins: 12 - 1 = 11 from the floor, then 15
// from the record, then 20 from the tally.
TEST(TapProgress, HighestTowerFloorAndScoresComeFromTheModel) {
  test::Heroes h;
  RuntimeState& m = h.m();
  // The next floor to fight is 12, so 11 was reached; the record and the
  // tally may each be higher.
  m.set_data_value(data_row::TOWER_FLOOR, 12);
  m.progression["taptap_tower_highest"] = 0;
  EXPECT_EQ(TapProgress::highest(m), 11);
  m.progression["local_records"]["b2"]["value"] = 15;
  EXPECT_EQ(TapProgress::highest(m), 15);
  m.progression["taptap_tower_highest"] = 20;
  EXPECT_EQ(TapProgress::highest(m), 20);
  // With every source at zero the result must be 0, not the -1 that floor minus one would give.
  m.set_data_value(data_row::TOWER_FLOOR, 0);
  m.progression["taptap_tower_highest"] = 0;
  m.progression["local_records"]["b2"]["value"] = 0;
  EXPECT_EQ(TapProgress::highest(m), 0);

  m.gold = 1234.9;
  m.achievement_state["battle_records"] = {{"hero_damage", {{"value", 5000.5}}}, {"team_dps", {{"value", -3}}}};
  // Two matches make this a played profile, so its negative rating shows up as a score of 0. With
  // matches at 0 below, the key is left out altogether.
  m.arena = {{"rating", -40}, {"matches", 2}, {"wins", 0}, {"team", Value::array()}};
  Value s = TapProgress::scores(m);
  EXPECT_EQ(s, (Value{{"tower", 0}, {"hero_damage", 5000}, {"team_dps", 0}, {"wealth", 1234}, {"arena_pvp", 0}}));
  // Increment boards are never scores; an unplayed profile has none.
  m.arena["matches"] = 0;
  m.arena["pve"] = {{"rating", 1350}, {"matches", 1}, {"wins", 1}, {"losses", 0}};
  s = TapProgress::scores(m);
  EXPECT_FALSE(s.contains("arena_pvp"));
  EXPECT_EQ(get_int(s, "arena_pve"), 1350);
  EXPECT_FALSE(s.contains("team_damage"));
  EXPECT_FALSE(s.contains("battle_likes"));
}

TEST(TapProgress, BattleLikesSaturateAndAFinishedTowerRunKeepsItsFloor) {
  test::Heroes h;
  RuntimeState& m = h.m();
  // Two below the ceiling, so adding 5 would overflow and must stop at MAX. The negative amount
  // before it is ignored, not subtracted.
  m.progression["taptap_battle_likes"] = MAX - 2;
  TapProgress::record_battle_likes(m, -5);
  EXPECT_EQ(get_int(m.progression, "taptap_battle_likes"), MAX - 2);
  TapProgress::record_battle_likes(m, 5);
  EXPECT_EQ(get_int(m.progression, "taptap_battle_likes"), MAX);

  m.progression["taptap_tower_highest"] = 30;
  m.progression["taptap_battle_likes"] = 0;
  // observe() compares this earlier snapshot with the model as it is now, and acts only on the
  // step from running to finished.
  const Value before{{"dungeon", {{"state", "running"}}}};
  m.dungeon = {{"state", "finished"}, {"mode", "tower"}, {"likes", 4}, {"highest_challenged_floor", 7},
               {"leaderboard_damage_delta", 900}};
  // The call also changes the model: the 4 likes are added to the tally, while the run's floor 7
  // leaves the stored 30 alone. A second call with a finished snapshot returns nothing, so a run
  // is not counted twice.
  EXPECT_EQ(TapProgress::observe(m, before), (Value{{"likes", 4}, {"damage", 900}}));
  EXPECT_EQ(get_int(m.progression, "taptap_tower_highest"), 30);
  EXPECT_EQ(get_int(m.progression, "taptap_battle_likes"), 4);
  // Not a running-to-finished step: nothing.
  EXPECT_EQ(TapProgress::observe(m, Value{{"dungeon", {{"state", "finished"}}}}), Value::object());
}

// Board uploads on the pinned clock: acknowledged values are not resent,
// settlements force one more, silence and failure back off.
TEST(TapTapScores, UploadsRetriesAndTimingsOnAPinnedClock) {
  StoreRig r;
  TapTapService& s = r.login();
  ASSERT_TRUE(s.ready());
  // The third argument is the request id, which an answer has to quote to reach its board.
  auto last_request = [&] { return r.bridge.calls_to("syncLeaderboardScore").back().args[2].get<int64_t>(); };
  auto answer = [&](const char* kind, int64_t request) {
    r.event({{"kind", kind}, {"request", request}, {"message", "m"}});
  };

  // Every score board once, in table order, never the increment boards.
  s.sync_scores(Value{{"tower", 3},
                      {"wealth", 12.9},
                      {"team_damage", 50},
                      {"battle_likes", 2},
                      {"arena_pve", 7},
                      {"unknown", 1}});
  auto calls = r.bridge.calls_to("syncLeaderboardScore");
  // Three of the six values go out: two belong to increment boards and one names no board. Request
  // ids count up from 1 in sending order, and scores travel as text.
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].args, (Value::array({test::board_id('1'), "3", 1})));
  EXPECT_EQ(calls[1].args, (Value::array({test::board_id('4'), "12", 2})));
  EXPECT_EQ(calls[2].args, (Value::array({test::board_id('8'), "7", 3})));

  // In flight: nothing more; answers settle each board.
  s.sync_scores(Value{{"tower", 3}});
  EXPECT_EQ(r.sent("syncLeaderboardScore"), 3u);
  int finished = 0;
  // Connected after the uploads, so it counts answers alone. Of the four below only the first is
  // for a request still in flight.
  s.score_finished.connect([&](bool, const std::string&) { ++finished; });
  answer("score_synced", 1);
  answer("score_synced", 1);   // stale
  // A board with nothing in flight holds request 0, so an answer carrying 0 must not be taken as
  // meant for it.
  answer("score_synced", 0);   // untracked
  answer("score_synced", 99);  // no board
  EXPECT_EQ(finished, 1);
  s.sync_scores(Value{{"tower", 3}});
  EXPECT_EQ(r.sent("syncLeaderboardScore"), 3u) << "the acknowledged value is not sent again";
  // The second argument marks a settlement, which sends even a value that is already acknowledged.
  s.sync_scores(Value{{"tower", 3}}, true);
  EXPECT_EQ(r.sent("syncLeaderboardScore"), 4u) << "a settlement sends once more";

  // A settlement while that upload is in flight: its answer leaves nothing
  // acknowledged, so the next call sends again.
  s.sync_scores(Value{{"tower", 4}}, true);
  answer("score_synced", last_request());
  s.sync_scores(Value{{"tower", 4}});
  EXPECT_EQ(r.sent("syncLeaderboardScore"), 5u);

  // No answer for 30 s: dropped, then 60 s before the next try.
  r.advance_ms(29999);
  // Counted from the fifth send: a call at 30000 ms drops the request but sends nothing, one at
  // 89999 is still too early, and one at 90000 makes the sixth send. The timeout is noticed by a
  // call to sync_scores(), so the 60 s start there.
  s.sync_scores(Value{{"tower", 4}});
  EXPECT_EQ(r.sent("syncLeaderboardScore"), 5u);
  r.advance_ms(1);
  s.sync_scores(Value{{"tower", 4}});
  EXPECT_EQ(r.sent("syncLeaderboardScore"), 5u);
  EXPECT_EQ(s.boards["tower"].request, 0);
  r.advance_ms(59999);
  s.sync_scores(Value{{"tower", 4}});
  EXPECT_EQ(r.sent("syncLeaderboardScore"), 5u);
  r.advance_ms(1);
  s.sync_scores(Value{{"tower", 4}});
  EXPECT_EQ(r.sent("syncLeaderboardScore"), 6u);

  // A failure waits 60 s too.
  answer("score_failed", last_request());
  r.advance_ms(59999);
  s.sync_scores(Value{{"tower", 4}});
  EXPECT_EQ(r.sent("syncLeaderboardScore"), 6u);
  r.advance_ms(1);
  s.sync_scores(Value{{"tower", 4}});
  EXPECT_EQ(r.sent("syncLeaderboardScore"), 7u);

  // Leaving the account drops every board state.
  r.event({{"kind", "account_exited"}, {"request", s.request}});
  EXPECT_TRUE(s.boards.empty());
  // No account is logged in any more, so this sends nothing although the board has no state left
  // to hold it back.
  s.sync_scores(Value{{"tower", 4}});
  EXPECT_EQ(r.sent("syncLeaderboardScore"), 7u);
}

TEST(TapTapScores, UnconfiguredBoardsAndIncrementsTravelOnlyWhenSet) {
  // Built without board ids, so scores and damage have nowhere to go. Likes still travel, because
  // their call carries only a count.
  StoreRig r(false);
  TapTapService& s = r.login();
  s.sync_scores(Value{{"tower", 3}, {"wealth", 5}});
  s.submit_battle_damage(100);
  EXPECT_EQ(r.sent("syncLeaderboardScore"), 0u);
  s.submit_battle_likes(0);
  s.submit_battle_likes(3);
  ASSERT_EQ(r.sent("submitBattleLikes"), 1u);
  EXPECT_EQ(r.bridge.calls_to("submitBattleLikes")[0].args, Value::array({3}));

  StoreRig b;
  b.login().submit_battle_damage(100);
  // Negative damage is dropped before it reaches the bridge, which leaves the single call checked
  // below.
  b.service.submit_battle_damage(-1);
  ASSERT_EQ(b.sent("syncLeaderboardScore"), 1u);
  // Increments carry request 0, meaning that no answer is tracked for them; the untracked answer
  // in the test above has the same id.
  EXPECT_EQ(b.bridge.calls_to("syncLeaderboardScore")[0].args, (Value::array({test::board_id('5'), "100", 0})));
}

TEST(TapTapScores, BoardIdsAreEighteenLowerCaseLettersOrDigits) {
  const Value ids{{"tower", ""},
                  {"wealth", "ABCDEFGHIJKLMNOPQR"},
                  {"arena_pve", "abc"},
                  {"team_dps", 7},
                  {"nope", ""},
                  {"hero_damage", test::board_id('9')}};
  // Four entries are refused, reported in the order given: wealth for its capitals, arena_pve for
  // its length, team_dps for not being text, and nope because no board has that name.
  auto faults = TapTapService::board_id_faults(ids);
  ASSERT_EQ(faults.size(), 4u);
  EXPECT_NE(faults[0].find("wealth"), std::string::npos);
  EXPECT_NE(faults[1].find("arena_pve"), std::string::npos);
  EXPECT_NE(faults[2].find("team_dps"), std::string::npos);
  EXPECT_NE(faults[3].find("nope"), std::string::npos);

  // The shipped files hold no id at all and pass.
  LocalFiles data{test::data_dir().string(), "/nonexistent"};
  auto boards = read_json_file(data, data.data_path(TapTapService::BOARD_SETTINGS));
  ASSERT_TRUE(boards);
  EXPECT_TRUE(TapTapService::board_id_faults(*boards).empty());
  auto client = read_json_file(data, data.data_path(TapTapService::CLIENT_SETTINGS));
  ASSERT_TRUE(client);
  // The whole object is compared, so an added or missing key fails as well as a changed value.
  EXPECT_EQ(*client, (Value{{"client_id", ""}, {"client_token", ""}, {"community_scene_id", ""}, {"leaderboard_id", ""}}));

  // A refused id leaves its board unconfigured, with a log line; the
  // client's leaderboard_id replaces the tower's.
  StoreRig r;
  // Both settings files must be written before attach(), which reads them.
  r.memory.write(r.memory.data_path(TapTapService::BOARD_SETTINGS), R"({"wealth":"Bad","tower":"aaaaaaaaaaaaaaaaa1"})");
  r.memory.write(r.memory.data_path(TapTapService::CLIENT_SETTINGS),
                 R"({"client_id":"cid-secret","client_token":"tok-secret","leaderboard_id":"zzzzzzzzzzzzzzzzz9"})");
  LogCapture log;
  // The log capture is already open at this point, because the refused id is reported during
  // attach().
  r.attach();
  EXPECT_EQ(r.service.leaderboard_id("wealth"), "");
  EXPECT_EQ(r.service.leaderboard_id("tower"), "zzzzzzzzzzzzzzzzz9");
  EXPECT_EQ(r.service.leaderboard_id("nope"), "");
  EXPECT_TRUE(log.contains("wealth"));
}

TEST(TapTapViews, OpeningBoardsAndAchievementsReportsWhyNot) {
  struct Case {
    const char* name;
    bool mobile;
    bool login;
    bool boards;
    const char* board_message;  // "" = the bridge is asked
    const char* book_message;
  };
  // The desktop row is logged out as well, yet it gets the mobile message, so the platform is
  // checked before the login. Achievements need no board id and open even where the leaderboard
  // can't.
  const Case cases[] = {
      {"desktop", false, false, true, "排行榜仅在移动版开放。", "请在移动版打开 TapTap 成就。"},
      {"logged out", true, false, true, "请先完成 TapTap 登录。", "请先完成 TapTap 登录。"},
      {"no board id", true, true, false, "排行榜暂未配置。", ""},
      {"ready", true, true, true, "", ""},
  };
  for (const Case& c : cases) {
    StoreRig r(c.boards);
    r.service.attach(&r.bridge, c.mobile, &r.files, false, &r.clock);
    // login() only sends the request; the poll delivers the answer that completes it.
    if (c.login) r.service.login(false), r.bridge.poll();
    std::string board, book;
    // Connected before the views are opened, so that a refusal raised during the call is caught.
    r.service.leaderboard_failed.connect([&](const std::string& m) { board = m; });
    r.service.achievement_view_failed.connect([&](const std::string& m) { book = m; });
    r.service.open_leaderboard("wealth");
    r.service.open_achievements();
    EXPECT_EQ(board, c.board_message) << c.name;
    EXPECT_EQ(book, c.book_message) << c.name;
    // A message and a bridge call exclude each other: a refused view must send nothing.
    EXPECT_EQ(r.sent("openLeaderboard"), std::string(c.board_message).empty() ? 1u : 0u) << c.name;
    EXPECT_EQ(r.sent("openAchievements"), std::string(c.book_message).empty() ? 1u : 0u) << c.name;
    if (std::string(c.board_message).empty()) {
      EXPECT_EQ(r.bridge.calls_to("openLeaderboard")[0].args, Value::array({test::board_id('4')}));
    }
  }
}

}  // namespace
}  // namespace tovel
