// The arena lobby's online search on the real main scene, headless, against
// the in-process battle service: the scene's own client meets a second
// player driven here.
#include <gtest/gtest.h>

#include <algorithm>

#include "InputSupport.hpp"
#include "arena/ArenaOnline.hpp"
#include "arena/views/ArenaLobbyView.hpp"
#include "platform/fake/FakeBattleService.hpp"

namespace tovel {
namespace {

using test::ShellRig;
using Stage = ArenaLobbyView::Stage;

Value peer_roster() {
  Value out = Value::array();
  for (int64_t role : {4, 5, 6}) out.push_back(Value{{"uid", role}, {"role", role}, {"name", "对手"}, {"level", 5}});
  return out;
}

struct OnlineLobby {
  ShellRig rig;
  MainScene* s = nullptr;
  ArenaLobbyView* lobby = nullptr;
  FakeBattleService hub{rig.clock};
  ArenaOnline peer{&rig.clock};
  std::vector<std::string> peer_failures;

  OnlineLobby() {
    s = &test::camp(rig);
    lobby = s->arena_lobby;
    // A logged-in store account with the battle service behind its bridge.
    s->tap_service.native = &hub.player("alice");
    s->tap_service.account = Value{{"open_id", "open-alice"}, {"name", "阿岚"}};
    std::vector<int64_t> team;
    for (const Value& m : s->model->members)
      if (get_int(m, "kind") == 1 && team.size() < 3) team.push_back(get_int(m, "uid"));
    while (team.size() < 3) {
      Value raw = get(s->model->members[0], "raw");
      const int64_t uid = s->model->next_id++;
      raw[1] = uid;
      s->model->members.push_back(s->model->member_from_raw(raw, uid));
      if (get_int(s->model->members.back(), "kind") == 1) team.push_back(uid);
    }
    s->model->arena["team"] = Value::array({team[0], team[1], team[2]});
    peer.configure(&hub.player("bob"), "open-bob", "");
    peer.match_failed.connect([this](const std::string& m) { peer_failures.push_back(m); });
    rig.frames(2);
  }
  // The service goes before the scene: let go of its bridge first.
  ~OnlineLobby() {
    lobby->interrupt();
    s->tap_service.native = nullptr;
  }
  void step(int64_t ms = 50) {
    rig.clock.advance_us(ms * 1000);
    hub.update();
    hub.player("bob").poll();
    peer.update();
    rig.frames(1, static_cast<double>(ms) / 1000);
  }
  bool run_until(const std::function<bool()>& done, int64_t limit_ms = 30000) {
    for (int64_t t = 0; t < limit_ms; t += 50) {
      if (done()) return true;
      step();
    }
    return done();
  }
  void search() {
    lobby->open();
    ASSERT_EQ(lobby->stage, Stage::PREPARE);
    test::click(rig, "arena_match");
    ASSERT_EQ(lobby->stage, Stage::MATCH);
    ASSERT_TRUE(lobby->searching_online);
  }
};

TEST(ArenaOnlineLobby, ASearchMeetsAnotherPlayerAndRunsIntoTheEntry) {
  OnlineLobby t;
  t.search();
  ASSERT_TRUE(t.peer.search(peer_roster(), "Bob", 1300));
  ASSERT_TRUE(t.run_until([&] { return t.lobby->stage != Stage::MATCH; }));
  EXPECT_EQ(t.lobby->stage, Stage::ENTER);
  EXPECT_FALSE(get_bool(t.lobby->scheduled, "pve"));
  EXPECT_TRUE(get_bool(t.lobby->scheduled, "practice"));
  const Value& seats = get_array(t.lobby->scheduled, "seats");
  ASSERT_EQ(seats.size(), 2u);
  const int64_t side = get_int(t.lobby->scheduled, "side");
  const Value& mine = get(seats, side);
  EXPECT_EQ(get_text(mine, "name"), "阿岚");
  EXPECT_EQ(get_int(mine, "rating"), 0);  // no PvP duel settled yet
  EXPECT_EQ(get_text(get(seats, 1 - side), "name"), "Bob");
  // What went out names no warrior uid.
  const auto& calls = t.hub.player("alice").calls;
  const auto at = std::find(calls.begin(), calls.end(), "arenaMatchPractice") - calls.begin();
  const std::string sent = as_text(get(t.hub.player("alice").call_args[static_cast<size_t>(at)], 0));
  EXPECT_EQ(sent.find("\"uid\""), std::string::npos);
}

TEST(ArenaOnlineLobby, MatchingTheComputerMidSearchShowsNoCancelNotice) {
  OnlineLobby t;
  t.search();
  t.run_until([&] { return !t.lobby->online().room.empty(); });
  test::click(t.rig, "arena_match_computer");
  EXPECT_EQ(t.lobby->stage, Stage::ENTER);
  EXPECT_TRUE(get_bool(t.lobby->scheduled, "pve"));
  EXPECT_NE(t.s->toast, ArenaOnline::CANCELLED);
  EXPECT_FALSE(t.lobby->online().wanted);
  EXPECT_GT(t.hub.player("alice").count("arenaLeave"), 0u);  // the room was given up
}

TEST(ArenaOnlineLobby, FailuresReturnToThePopupWithTheirText) {
  {
    OnlineLobby t;  // the player cancels
    t.search();
    t.step();
    test::click(t.rig, "arena_match_cancel");
    EXPECT_EQ(t.lobby->stage, Stage::PREPARE);
    EXPECT_EQ(t.s->toast, ArenaOnline::CANCELLED);
  }
  {
    OnlineLobby t;  // the opponent's team is short
    t.hub.switches.properties["bob"] = R"({"name":"Bob","team":[{"role":1}],"rating":5})";
    t.search();
    ASSERT_TRUE(t.peer.search(peer_roster(), "Bob"));
    ASSERT_TRUE(t.run_until([&] { return t.lobby->stage != Stage::MATCH; }));
    EXPECT_EQ(t.lobby->stage, Stage::PREPARE);
    EXPECT_EQ(t.s->toast, ArenaOnline::TEAM_INCOMPLETE);
    EXPECT_TRUE(t.lobby->scheduled.empty());
  }
}

TEST(ArenaOnlineLobby, LosingTheLoginDisconnects) {
  OnlineLobby t;
  t.search();
  ASSERT_TRUE(t.peer.search(peer_roster(), "Bob"));
  ASSERT_TRUE(t.run_until([&] { return t.lobby->stage == Stage::ENTER; }));
  t.lobby->interrupt();
  EXPECT_EQ(t.lobby->stage, Stage::CLOSED);
  EXPECT_TRUE(t.lobby->scheduled.empty());
  EXPECT_FALSE(t.lobby->online().available());
  EXPECT_FALSE(t.lobby->online().holds_match());
  EXPECT_GT(t.hub.player("alice").count("arenaLeave"), 0u);
  t.step();
  EXPECT_EQ(t.lobby->stage, Stage::CLOSED);
}

TEST(ArenaOnlineLobby, WithoutABridgeTheSearchIsOffline) {
  OnlineLobby t;
  t.s->tap_service.native = nullptr;
  t.lobby->open();
  test::click(t.rig, "arena_match");
  EXPECT_EQ(t.lobby->stage, Stage::MATCH);
  EXPECT_FALSE(t.lobby->searching_online);
}

TEST(ArenaOnlineLobby, APracticeResultSettlesRatingWinsAndLikes) {
  OnlineLobby t;
  RuntimeState& m = *t.s->model;
  t.lobby->settle_practice(true, 16, 3);  // the first duel starts from 0, not the stored 1200
  EXPECT_EQ(get_int(m.arena, "rating"), 16);
  EXPECT_EQ(get_int(m.arena, "wins"), 1);
  EXPECT_EQ(get_int(m.arena, "matches"), 1);
  EXPECT_EQ(get_int(m.progression, "taptap_battle_likes"), 3);
  t.lobby->settle_practice(false, -40, 0);
  EXPECT_EQ(get_int(m.arena, "rating"), 0);
  EXPECT_EQ(get_int(m.arena, "wins"), 1);
  EXPECT_EQ(get_int(m.arena, "matches"), 2);
  EXPECT_EQ(t.lobby->pvp_rating(), 0);
  EXPECT_TRUE(m.checkpoint_pending);
  EXPECT_TRUE(m.checkpoint_if_pending()) << m.last_error;
}

}  // namespace
}  // namespace tovel
