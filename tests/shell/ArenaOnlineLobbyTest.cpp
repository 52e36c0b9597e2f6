// The arena lobby's online search on the real main scene, headless, against
// the in-process battle service: the scene's own client meets a second
// player driven here.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "InputSupport.hpp"
#include "arena/ArenaOnline.hpp"
#include "arena/DuelBattle.hpp"
#include "arena/views/ArenaLobbyView.hpp"
#include "arena/views/DuelBattleView.hpp"
#include "platform/fake/FakeBattleService.hpp"
#include "shell/CaptureSession.hpp"

namespace tovel {
namespace {

using test::ShellRig;
using Stage = ArenaLobbyView::Stage;

// The second player's team. Its roles 4, 5 and 6 double as uids, and arena_team builds the scene's
// own team separately from the scene's members.
Value peer_roster() {
  Value out = Value::array();
  for (int64_t role : {4, 5, 6}) out.push_back(Value{{"uid", role}, {"role", role}, {"name", "对手"}, {"level", 5}});
  return out;
}

// Three warriors in the arena team.
void arena_team(RuntimeState& m) {
  // Takes up to three members of kind 1, in roster order. If there are fewer, it copies the first
  // member's raw record under fresh ids until the team is full. Member 0 must therefore exist, and
  // its copies must come out as kind 1 for the loop to end.
  std::vector<int64_t> team;
  for (const Value& member : m.members)
    if (get_int(member, "kind") == 1 && team.size() < 3) team.push_back(get_int(member, "uid"));
  while (team.size() < 3) {
    Value raw = get(m.members[0], "raw");
    const int64_t uid = m.next_id++;
    // Index 1 of the raw record gets the new uid, so a copy never shares an id with its source.
    raw[1] = uid;
    m.members.push_back(m.member_from_raw(raw, uid));
    if (get_int(m.members.back(), "kind") == 1) team.push_back(uid);
  }
  m.arena["team"] = Value::array({team[0], team[1], team[2]});
}

// One scene playing as "alice" and a bare client playing as "bob" on the same service. The hub and
// the peer both run on the rig's clock, so they are declared after the rig. Members are destroyed
// in reverse order, so both go before the scene, and the destructor has to detach the scene first.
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
    arena_team(*s->model);
    peer.configure(&hub.player("bob"), "open-bob", "");
    peer.match_failed.connect([this](const std::string& m) { peer_failures.push_back(m); });
    rig.frames(2);
  }
  // The service goes before the scene: let go of its bridge first.
  ~OnlineLobby() {
    // interrupt() can still send arenaLeave through the bridge, so it runs before the pointer is
    // cleared.
    lobby->interrupt();
    s->tap_service.native = nullptr;
  }
  // Moves the shared time first, then the service, then the peer, and the scene last, so the
  // scene's frame sees what the others did in this step. The default 50 ms advances the clock by
  // 50000 us and gives the scene a delta of 0.05 s.
  void step(int64_t ms = 50) {
    rig.clock.advance_us(ms * 1000);
    hub.update();
    hub.player("bob").poll();
    peer.update();
    rig.frames(1, static_cast<double>(ms) / 1000);
  }
  // Tests the condition before each step, so one that already holds costs no time. The limit is
  // simulated time: 30000 ms is at most 600 steps of 50 ms. The final check counts a condition met
  // by the last step, and false means the time ran out.
  bool run_until(const std::function<bool()>& done, int64_t limit_ms = 30000) {
    for (int64_t t = 0; t < limit_ms; t += 50) {
      if (done()) return true;
      step();
    }
    return done();
  }
  // Opens the popup and starts the search by clicking the button, as a player would. A failed
  // ASSERT leaves only this helper, and the calling test goes on.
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
  // An online match is marked as practice and not as pve, which is the flag the computer's match
  // carries.
  EXPECT_FALSE(get_bool(t.lobby->scheduled, "pve"));
  EXPECT_TRUE(get_bool(t.lobby->scheduled, "practice"));
  const Value& seats = get_array(t.lobby->scheduled, "seats");
  ASSERT_EQ(seats.size(), 2u);
  const int64_t side = get_int(t.lobby->scheduled, "side");
  // side is this scene's index into the two seats, 0 or 1, so 1 - side is the opponent's seat.
  const Value& mine = get(seats, side);
  EXPECT_EQ(get_text(mine, "name"), "阿岚");
  EXPECT_EQ(get_int(mine, "rating"), 0);  // no PvP duel settled yet
  EXPECT_EQ(get_text(get(seats, 1 - side), "name"), "Bob");
  // What went out names no warrior uid.
  const auto& calls = t.hub.player("alice").calls;
  // calls and call_args run in parallel, so the position of the call's name also finds its
  // arguments. The call must have been made, or the index lies past the end.
  const auto at = std::find(calls.begin(), calls.end(), "arenaMatchPractice") - calls.begin();
  const std::string sent = as_text(get(t.hub.player("alice").call_args[static_cast<size_t>(at)], 0));
  EXPECT_EQ(sent.find("\"uid\""), std::string::npos);
}

TEST(ArenaOnlineLobby, MatchingTheComputerMidSearchShowsNoCancelNotice) {
  OnlineLobby t;
  t.search();
  // Waits until the client holds a room, so that choosing the computer has a room to give up. The
  // peer never searches here, so no opponent turns up first.
  t.run_until([&] { return !t.lobby->online().room.empty(); });
  test::click(t.rig, "arena_match_computer");
  EXPECT_EQ(t.lobby->stage, Stage::ENTER);
  EXPECT_TRUE(get_bool(t.lobby->scheduled, "pve"));
  EXPECT_NE(t.s->notices.toast, ArenaOnline::CANCELLED);
  EXPECT_FALSE(t.lobby->online().wanted);
  EXPECT_GT(t.hub.player("alice").count("arenaLeave"), 0u);  // the room was given up
}

// Each block builds its own lobby and tears it down, so no toast, room or account state carries
// over to the next case.
TEST(ArenaOnlineLobby, FailuresReturnToThePopupWithTheirText) {
  {
    OnlineLobby t;  // the player cancels
    t.search();
    t.step();
    test::click(t.rig, "arena_match_cancel");
    EXPECT_EQ(t.lobby->stage, Stage::PREPARE);
    EXPECT_EQ(t.s->notices.toast, ArenaOnline::CANCELLED);
  }
  {
    OnlineLobby t;  // the opponent's team is short
    // Replaces bob's properties on the service with a team of one. The peer still searches with
    // three warriors, so it is the service's copy that makes the match fail.
    t.hub.switches.properties["bob"] = R"({"name":"Bob","team":[{"role":1}],"rating":5})";
    t.search();
    ASSERT_TRUE(t.peer.search(peer_roster(), "Bob"));
    ASSERT_TRUE(t.run_until([&] { return t.lobby->stage != Stage::MATCH; }));
    EXPECT_EQ(t.lobby->stage, Stage::PREPARE);
    EXPECT_EQ(t.s->notices.toast, ArenaOnline::TEAM_INCOMPLETE);
    EXPECT_TRUE(t.lobby->scheduled.empty());
  }
  {
    OnlineLobby t;  // back during the run-off calls the match off
    t.search();
    ASSERT_TRUE(t.peer.search(peer_roster(), "Bob"));
    ASSERT_TRUE(t.run_until([&] { return t.lobby->stage == Stage::ENTER; }));
    // In the ENTER stage the match is scheduled but no duel is up, so back() returns to the popup
    // and the notice shows at once.
    t.lobby->back();
    EXPECT_EQ(t.lobby->stage, Stage::PREPARE);
    EXPECT_EQ(t.s->notices.toast, ArenaOnline::CANCELLED);
    EXPECT_FALSE(t.lobby->online().holds_match());
  }
  {
    OnlineLobby t;  // back in the duel's countdown ends it unsettled
    t.search();
    ASSERT_TRUE(t.peer.search(peer_roster(), "Bob"));
    ASSERT_TRUE(t.run_until([&] { return t.lobby->stage == Stage::DUEL; }));
    // Once the duel is up, back() closes the lobby instead of reopening the popup. The notice
    // arrives later, hence the wait of up to 3000 ms, and the match count stays 0.
    t.lobby->back();
    t.step();
    EXPECT_EQ(t.lobby->stage, Stage::CLOSED);
    EXPECT_FALSE(t.lobby->online().holds_match());
    EXPECT_TRUE(t.run_until([&] { return t.s->notices.toast == ArenaOnline::CANCELLED; }, 3000));
    EXPECT_EQ(get_int(t.s->model->arena, "matches"), 0);
  }
}

TEST(ArenaOnlineLobby, LosingTheLoginDisconnects) {
  OnlineLobby t;
  t.search();
  ASSERT_TRUE(t.peer.search(peer_roster(), "Bob"));
  ASSERT_TRUE(t.run_until([&] { return t.lobby->stage == Stage::ENTER; }));
  // The service pointer is still set here, so it is interrupt() itself that makes the client
  // unavailable, drops the match and leaves the room.
  t.lobby->interrupt();
  EXPECT_EQ(t.lobby->stage, Stage::CLOSED);
  EXPECT_TRUE(t.lobby->scheduled.empty());
  EXPECT_FALSE(t.lobby->online().available());
  EXPECT_FALSE(t.lobby->online().holds_match());
  EXPECT_GT(t.hub.player("alice").count("arenaLeave"), 0u);
  // A further step gives late service events a chance to arrive; they must not reopen the lobby.
  t.step();
  EXPECT_EQ(t.lobby->stage, Stage::CLOSED);
}

TEST(ArenaOnlineLobby, WithoutABridgeTheSearchIsOffline) {
  OnlineLobby t;
  // The bridge goes after the fixture has set up the account. The lobby still enters MATCH, but
  // without an online search.
  t.s->tap_service.native = nullptr;
  t.lobby->open();
  test::click(t.rig, "arena_match");
  EXPECT_EQ(t.lobby->stage, Stage::MATCH);
  EXPECT_FALSE(t.lobby->searching_online);
}

// Two real main scenes meet in a room, fight the same duel from its frames,
// settle, save and walk back into their camps.
TEST(ArenaOnlineLobby, TwoScenesPlayOneDuelAndBothSettle) {
  // This fixture owns the hub that both scenes use, so it is declared before the second rig and
  // outlives it.
  OnlineLobby a;
  ShellRig rig_b;
  MainScene& sb = test::camp(rig_b);
  ArenaLobbyView* lobby_b = sb.arena_lobby;
  sb.tap_service.native = &a.hub.player("bob");
  sb.tap_service.account = Value{{"open_id", "open-bob"}, {"name", "Bob"}};
  arena_team(*sb.model);
  rig_b.frames(2);
  a.peer.disconnect_account();  // bob is the second scene here
  // Each rig has its own clock. The difference brings the second one level with the first, on
  // which the hub runs, and the loop then moves both by equal steps.
  rig_b.clock.advance_us(a.rig.clock.monotonic_us() - rig_b.clock.monotonic_us());
  a.search();
  lobby_b->open();
  test::click(rig_b, "arena_match");
  ASSERT_TRUE(lobby_b->searching_online);

  std::array<ArenaLobbyView*, 2> lobbies{a.lobby, lobby_b};
  std::array<ShellRig*, 2> rigs{&a.rig, &rig_b};
  std::array<Value, 2> matches;
  std::array<std::optional<arena::DuelBattle>, 2> results;
  const double dt = 1.0 / 30;
  // At 30 frames a second this allows 400 simulated seconds for search, duel and result pages.
  for (int i = 0; i < 30 * 400; ++i) {
    // Both clocks move before the hub or either scene runs, so neither scene is a frame ahead in
    // time.
    for (ShellRig* r : rigs) r->clock.advance_us(33333);
    a.hub.update();
    for (size_t k = 0; k < 2; ++k) {
      rigs[k]->frames(1, dt);
      ArenaLobbyView* l = lobbies[k];
      // Kept from the first frame seen in the duel, because the comparisons run after both lobbies
      // have closed.
      if (l->stage == Stage::DUEL && matches[k].is_null()) matches[k] = l->scheduled;
      DuelBattleView* d = l->duel_view();
      if (d && d->battle().phase() == arena::Phase::RESULT) {
        // A copy of the battle as it stood when its result first appeared; the view may be gone by
        // the time it is compared.
        if (!results[k]) results[k] = d->battle();
        // Through the result pages and off.
        if (i % 10 == 0 && !d->walking_off()) {
          // One tap every tenth frame, about three a second, until the walk off begins.
          d->press({375, 700});
          d->release({375, 700}, false);
        }
      }
    }
    // A closed lobby alone is not enough: both scenes must also have been seen in the duel.
    if (matches[0].is_object() && matches[1].is_object() && a.lobby->stage == Stage::CLOSED &&
        lobby_b->stage == Stage::CLOSED)
      break;
  }
  ASSERT_TRUE(results[0] && results[1]);
  EXPECT_EQ(a.lobby->stage, Stage::CLOSED);
  EXPECT_EQ(lobby_b->stage, Stage::CLOSED);
  EXPECT_EQ(get(matches[0], "seats"), get(matches[1], "seats"));
  // Sides 0 and 1 add up to 1, so the scenes sit in opposite seats.
  EXPECT_EQ(get_int(matches[0], "side") + get_int(matches[1], "side"), 1);
  EXPECT_EQ(results[0]->fighters(), results[1]->fighters());
  EXPECT_EQ(results[0]->winner(), results[1]->winner());

  // Without likes the duel is the one the seed and teams give anywhere.
  const auto tables = arena::DuelTables::from_legacy(a.s->model->tables());
  ASSERT_TRUE(tables);
  arena::DuelBattle alone(*tables);
  std::array<std::vector<arena::RosterEntry>, 2> teams;
  std::array<std::string, 2> names;
  for (int64_t seat = 0; seat < 2; ++seat) {
    const Value& record = get(get_array(matches[0], "seats"), seat);
    names[static_cast<size_t>(seat)] = get_text(record, "name");
    for (const Value& e : get_array(record, "team")) teams[static_cast<size_t>(seat)].push_back(ArenaOnline::roster_entry(e));
  }
  // Names and teams go in by seat, not by either scene's own side, since the winner is a seat
  // number too.
  alone.setup_ranked(names[0], names[1], get_int(matches[0], "seed"), teams);
  // Steps of a whole second, up to 200, must reach the same winner and reason as the scenes' short
  // frames.
  for (int n = 0; n < 200 && alone.phase() != arena::Phase::RESULT; ++n) alone.advance(1.0);
  EXPECT_EQ(alone.winner(), results[0]->winner());
  EXPECT_EQ(alone.win_reason(), results[0]->win_reason());

  for (MainScene* scene : {a.s, &sb}) {
    RuntimeState& m = *scene->model;
    EXPECT_EQ(get_int(m.arena, "matches"), 1);
    EXPECT_TRUE(m.checkpoint_if_pending()) << m.last_error;
  }
  const int64_t winner = results[0]->winner();
  if (winner >= 0) {
    // If scene a sits at side 1 and winner is 1, this is 1: a has one win and the other scene
    // none. If winner is 0, the two swap. A negative winner matches no seat and skips these
    // checks.
    const int64_t winner_side_a = get_int(matches[0], "side") == winner ? 1 : 0;
    EXPECT_EQ(get_int(a.s->model->arena, "wins"), winner_side_a);
    EXPECT_EQ(get_int(sb.model->arena, "wins"), 1 - winner_side_a);
    EXPECT_EQ(get_int((winner_side_a ? a.s : &sb)->model->arena, "rating"), 16);  // 0 v 0, a win
  }
  // The second scene has no fixture destructor, so it is detached by hand in the same order.
  lobby_b->interrupt();
  sb.tap_service.native = nullptr;
}

TEST(ArenaOnlineLobby, AStalledRoomEndsTheDuelUnsettled) {
  OnlineLobby t;
  t.search();
  ASSERT_TRUE(t.peer.search(peer_roster(), "Bob"));
  ASSERT_TRUE(t.run_until([&] { return t.lobby->stage == Stage::DUEL; }));
  t.run_until([&] { return t.lobby->duel_view()->battle().phase() == arena::Phase::FIGHT; });
  // Set only after waiting for the fight, so the frames stop in mid-duel. The lobby then has 8000
  // ms, or 160 steps, to give up.
  t.hub.switches.stall_after = 0;  // no more frames
  ASSERT_TRUE(t.run_until([&] { return t.lobby->stage != Stage::DUEL; }, 8000));
  EXPECT_EQ(t.lobby->stage, Stage::CLOSED);
  // Shown once the camp is back.
  EXPECT_TRUE(t.run_until([&] { return t.s->notices.toast == ArenaOnline::SYNC_BROKEN; }, 3000));
  EXPECT_EQ(get_int(t.s->model->arena, "matches"), 0);
  EXPECT_FALSE(t.lobby->online().holds_match());
}

// Emits the client's signal directly, with no peer or room involved. The start lies 100 ms in the
// past, so the handler must open the duel at once, without ENTER and before another frame runs.
TEST(ArenaOnlineLobby, AMatchPastItsStartSkipsTheRunOff) {
  OnlineLobby t;
  t.search();
  Value team = Value::array();
  for (int64_t role : {1, 2, 3}) team.push_back(Value{{"role", role}, {"name", "F"}});
  const Value seats = Value::array({Value{{"id", "a"}, {"name", "甲"}, {"team", team}, {"rating", 0}},
                                    Value{{"id", "b"}, {"name", "乙"}, {"team", team}, {"rating", 0}}});
  // The client's report of a match whose start is already behind us.
  t.lobby->online().match_scheduled.emit(Value{{"id", "r"}, {"state", "running"}, {"practice", true}, {"seed", 5},
                                               {"seats", seats}, {"side", 0},
                                               {"start_local_ms", t.rig.clock.monotonic_ms() - 100}});
  EXPECT_EQ(t.lobby->stage, Stage::DUEL);
  ASSERT_TRUE(t.lobby->duel_view());
  EXPECT_EQ(t.lobby->duel_view()->mode(), DuelBattleView::Mode::PRACTICE);
  EXPECT_TRUE(t.lobby->line.empty());
  // Back before the fight ends it without a result.
  t.lobby->back();
  t.rig.frames(1);
  EXPECT_EQ(t.lobby->stage, Stage::CLOSED);
  EXPECT_EQ(get_int(t.s->model->arena, "matches"), 0);
}

TEST(ArenaOnlineLobby, APracticeResultSettlesRatingWinsAndLikes) {
  OnlineLobby t;
  RuntimeState& m = *t.s->model;
  // The arguments are the win flag, the rating change and the likes: 0 + 16 gives 16.
  t.lobby->settle_practice(true, 16, 3);  // the first duel starts from 0, not the stored 1200
  EXPECT_EQ(get_int(m.arena, "rating"), 16);
  EXPECT_EQ(get_int(m.arena, "wins"), 1);
  EXPECT_EQ(get_int(m.arena, "matches"), 1);
  EXPECT_EQ(get_int(m.progression, "taptap_battle_likes"), 3);
  // A loss of 40 from 16 would give -24, but the rating stops at 0. The loss counts as a match and
  // leaves the wins alone.
  t.lobby->settle_practice(false, -40, 0);
  EXPECT_EQ(get_int(m.arena, "rating"), 0);
  EXPECT_EQ(get_int(m.arena, "wins"), 1);
  EXPECT_EQ(get_int(m.arena, "matches"), 2);
  EXPECT_EQ(t.lobby->pvp_rating(), 0);
  // Settling only marks the save as pending; the next call writes it.
  EXPECT_TRUE(m.checkpoint_pending);
  EXPECT_TRUE(m.checkpoint_if_pending()) << m.last_error;
}

// What an online duel shows once the opponent has left the room.
TEST(ArenaOnlineCapture, TheOpponentLeavesMidDuel) {
  test::CaptureSession capture(750, 1334);
  ASSERT_TRUE(capture.started()) << capture.error();
  MainScene& s = capture.scene();
  arena_team(*s.model);
  FakeBattleService hub(capture.clock());
  s.tap_service.native = &hub.player("alice");
  s.tap_service.account = Value{{"open_id", "open-alice"}, {"name", "阿岚"}};
  ArenaOnline peer(&capture.clock());
  peer.configure(&hub.player("bob"), "open-bob", "");
  ArenaLobbyView* lobby = s.arena_lobby;
  // The capture's counterpart of OnlineLobby::step, in the same order. Passing 1.0 / 60 runs
  // exactly one frame, which lets the loops below check the stage after each one.
  auto frames = [&](double seconds) {
    for (double t = 0; t < seconds; t += 1.0 / 60) {
      capture.clock().advance_us(16667);
      hub.update();
      hub.player("bob").poll();
      peer.update();
      capture.runner().frame(1.0 / 60);
    }
  };
  lobby->open();
  lobby->start_match();
  ASSERT_TRUE(peer.search(peer_roster(), "Bob"));
  for (int i = 0; i < 3000 && lobby->stage != Stage::DUEL; ++i) frames(1.0 / 60);
  ASSERT_EQ(lobby->stage, Stage::DUEL);
  DuelBattleView* duel = lobby->duel_view();
  for (int i = 0; i < 600 && duel->battle().phase() != arena::Phase::FIGHT; ++i) frames(1.0 / 60);
  frames(1.0);
  capture.shot("duel_online_fight.png");
  // Called in mid-fight, this takes the peer out of the room. The 0.6 s after it lets the
  // departure reach the scene before the second shot.
  peer.leave_after_result();
  frames(0.6);
  EXPECT_TRUE(duel->opponent_left());
  capture.shot("duel_online_opponent_left.png");
  capture.expect_all_art();
  // The hub is destroyed before the capture and its scene, so the scene is detached while the
  // service still exists.
  lobby->interrupt();
  s.tap_service.native = nullptr;
}

}  // namespace
}  // namespace tovel
