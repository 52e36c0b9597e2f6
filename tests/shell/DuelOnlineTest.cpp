// The duel screen's networked duels on their own: a practice duel played
// from room frames (likes, the opponent leaving, a stall, the rating change
// of a draw scoring one half) and a ranked duel run by the clock.
#include <gtest/gtest.h>


#include "arena/ArenaOnline.hpp"
#include "arena/DuelLockstep.hpp"
#include "arena/DuelFixture.hpp"
#include "arena/views/DuelBattleView.hpp"
#include "base/Clock.hpp"
#include "base/Log.hpp"
#include "platform/fake/FakeTextures.hpp"
#include "platform/fake/RecordingCanvas.hpp"
#include "ShellFixture.hpp"
#include "support/TestPaths.hpp"

namespace tovel {
namespace {

using arena::Phase;
using Frames = std::map<int64_t, int64_t>;

// The view and the hand-built peer both read these tables, so differing fighters can't come from
// differing data.
const arena::DuelTables& tables() { return test::shipped_duel_tables(); }

// Fighters in a team differ only by role, so equal arguments give equal teams. The lockstep check
// relies on this when it builds the same match a second time.
Value seat(const std::string& id, const std::string& name, std::vector<int64_t> roles, int64_t rating) {
  Value team = Value::array();
  for (int64_t role : roles)
    team.push_back(Value{{"role", role}, {"name", "F"}, {"level", 5}, {"level_cap", 10}, {"experience", -1},
                         {"portrait", Value::array()}, {"traits", Value::array()}, {"talent", 0},
                         {"tactic_x", 3750}, {"tactic_y", 6880}});
  return Value{{"id", id}, {"name", name}, {"team", team}, {"rating", rating}};
}

// `own` and `theirs` are as the local player sees them, while seats keep a fixed order: with side
// 1, the defaults put 1200 on seat 0 and 1000 on seat 1. `start_ms` is an absolute time on the
// monotonic clock, not a delay.
Value match(int64_t side, int64_t start_ms, int64_t own = 1000, int64_t theirs = 1200) {
  Value seats = side == 0 ? Value::array({seat("a", "甲方", {1, 2, 3}, own), seat("b", "乙方", {4, 5, 6}, theirs)})
                          : Value::array({seat("a", "甲方", {1, 2, 3}, theirs), seat("b", "乙方", {4, 5, 6}, own)});
  return Value{{"id", "room-1"}, {"state", "running"}, {"practice", true}, {"seed", 254},
               {"seats", seats},  {"side", side},       {"start_local_ms", start_ms}};
}

// The callbacks and the frame source capture `this`, so a rig must stay where it was built. The
// clock and textures are declared before the view because its initializer uses them.
struct Rig {
  FakeClock clock;
  FakeTextures textures;
  RecordingCanvas canvas{{750, 1334}};
  DuelBattleView view{tables(), clock, nullptr, &textures};
  Frames pending;
  int64_t next_frame = 0;
  std::vector<std::string> events;
  int64_t change = 0;

  Rig() {
    test::add_manifest_keys(textures);
    view.events.settled = [this](bool won, int64_t c) {
      events.push_back(won ? "settled won" : "settled");
      change = c;
    };
    view.events.like_requested = [this] { events.push_back("like"); };
    view.events.local_like_feedback = [this] { events.push_back("feedback"); };
    view.events.sync_failed = [this] { events.push_back("sync_failed"); };
  }
  void start_practice(int64_t side = 0, int64_t own = 1000, int64_t theirs = 1200) {
    // The 1800 ms lead equals 54 frames at 30 a second. The source swaps `pending` out, so each
    // queued frame is handed over once and an empty map means nothing new has arrived.
    view.start_practice(match(side, clock.monotonic_ms() + 1800, own, theirs), [this] {
      Frames out;
      out.swap(pending);
      return out;
    });
  }
  // Frames of the screen at 60 a second; the room sends one every 1/30 s
  // while `room_on`, with `bits` on the next one.
  void run(double seconds, bool room_on = true) {
    // The small margin keeps rounding in the summed `t` from adding an extra step.
    for (double t = 0; t < seconds - 1e-9; t += 1.0 / 60) {
      clock.advance_us(16667);
      while (room_on && next_frame * 1000 / 30 <= clock.monotonic_ms()) pending[next_frame++] = 0;
      view.update(1.0 / 60);
    }
  }
  // Matches the whole string: "settled" doesn't count "settled won", so tests that accept either
  // outcome add the two.
  size_t count(const std::string& e) const { return static_cast<size_t>(std::count(events.begin(), events.end(), e)); }
  bool drew(const std::string& text) {
    // Earlier calls are dropped first, so only text from this one draw can match, and part of a
    // string is enough.
    canvas.clear_calls();
    view.draw(canvas);
    for (const auto& t : canvas.texts())
      if (t.find(text) != std::string::npos) return true;
    return false;
  }
};

TEST(DuelOnline, APracticeDuelPlaysTheRoomsFramesAndLikes) {
  Rig r;
  r.start_practice(1);
  EXPECT_EQ(r.view.mode(), DuelBattleView::Mode::PRACTICE);
  EXPECT_EQ(r.view.local_side(), 1);
  EXPECT_EQ(r.view.seat_ratings(), (std::array<int64_t, 2>{1200, 1000}));
  r.run(1.0);
  EXPECT_EQ(r.view.battle().steps(), 0);  // the room's first 54 frames are the entry
  r.run(6.0);
  ASSERT_EQ(r.view.battle().phase(), Phase::FIGHT);
  // A press is sent, not applied: it counts when a frame brings it back.
  r.view.like_press({375, 500});
  EXPECT_EQ(r.count("like"), 1u);
  EXPECT_EQ(r.count("feedback"), 1u);
  EXPECT_EQ(r.view.battle().likes(), (std::array<int64_t, 2>{0, 0}));
  // Both low bits are set, and each seat gains one like from this single frame.
  r.pending[r.next_frame++] = 3;
  // A step of zero takes the frame in without moving the clock.
  r.view.update(0);
  EXPECT_EQ(r.view.battle().likes(), (std::array<int64_t, 2>{1, 1}));
  EXPECT_EQ(r.view.stars().size(), 3u);  // the opponent's like, seat 0 here
  // Lockstep: the duel is the one any peer gets from the same frames.
  arena::DuelBattle peer(tables());
  arena::DuelLockstep steps(peer);
  std::array<std::vector<arena::RosterEntry>, 2> teams;
  // Only the teams are read from this record, so its start time of 0 has no effect. The names and
  // the seed 254 passed below must equal those in `match`.
  const Value record = match(1, 0);
  for (int64_t s = 0; s < 2; ++s)
    for (const Value& e : get_array(get(get_array(record, "seats"), s), "team"))
      teams[static_cast<size_t>(s)].push_back(ArenaOnline::roster_entry(e));
  peer.setup_ranked("甲方", "乙方", 254, teams);
  Frames all;
  // The likes go on the last frame, the one queued by hand above, and all earlier ones carry 0,
  // just as the view received them.
  for (int64_t n = 0; n < r.next_frame; ++n) all[n] = n == r.next_frame - 1 ? 3 : 0;
  steps.feed(all, 0);
  EXPECT_EQ(peer.fighters(), r.view.battle().fighters());
}

TEST(DuelOnline, TheOpponentLeavingHidesItsPlateAndTipsForAWhile) {
  Rig r;
  r.start_practice(0);
  r.run(6.0);
  ASSERT_TRUE(r.drew("乙方"));
  r.view.room_player_left(1);
  r.view.room_player_left(1);  // a second leave changes nothing
  EXPECT_TRUE(r.view.opponent_left());
  // The tip is still up after 3.2 s and gone by about 3.3 s. It contains the opponent's name, so
  // the nameplate can only be checked once the tip has expired.
  r.run(3.2);
  EXPECT_TRUE(r.drew("玩家乙方 离开了"));
  r.run(0.1);
  EXPECT_FALSE(r.drew("离开了"));
  EXPECT_FALSE(r.drew("乙方"));  // its nameplate is gone
  EXPECT_EQ(r.view.battle().phase(), Phase::FIGHT);  // the duel goes on while frames come
}

TEST(DuelOnline, AStallStopsTheDuelUnsettledOnce) {
  Rig r;
  r.start_practice(0);
  r.run(6.0);
  LogCapture log;
  const int64_t last = r.view.lockstep().current_frame();
  // The two runs bracket the limit: 4.9 s without frames is tolerated, about 5.1 s is not.
  r.run(4.9, false);
  EXPECT_EQ(r.count("sync_failed"), 0u);
  r.run(0.2, false);
  EXPECT_EQ(r.count("sync_failed"), 1u);
  EXPECT_TRUE(log.contains("TAP_ARENA sync_stall frame=" + std::to_string(last)));
  // The room sends again here, overdue frames included, yet the stopped duel neither resumes,
  // settles nor reports a second failure.
  r.run(10.0);
  EXPECT_EQ(r.count("sync_failed"), 1u);
  EXPECT_EQ(r.count("settled"), 0u);
  EXPECT_EQ(r.count("settled won"), 0u);
  EXPECT_FALSE(r.view.running());
}

TEST(DuelOnline, APracticeResultSettlesWithTheEloChange) {
  Rig r;
  r.start_practice(0, 1000, 1200);
  r.run(130.0);
  ASSERT_EQ(r.view.battle().phase(), Phase::RESULT);
  ASSERT_EQ(r.count("settled") + r.count("settled won"), 1u);
  const int64_t winner = r.view.battle().winner();
  // At 1000 against 1200 the expected score is 1 / (1 + 10^(200/400)), about 0.24. With a factor
  // of 32, a win gives 32 * 0.76 = 24, a draw 32 * 0.26 = 8 and a loss 32 * -0.24 = -8, rounded.
  // The local player is seat 0, and a negative winner is a draw.
  const int64_t expected = winner < 0 ? 8 : (winner == 0 ? 24 : -8);
  EXPECT_EQ(r.change, expected);
  EXPECT_EQ(r.view.rating_change(), expected);
  EXPECT_EQ(r.view.new_rating(), 1000 + expected);
}

TEST(DuelOnline, ARankedDuelRunsByTheClockAndWaitsForTheOfficialResult) {
  Rig r;
  Value m = match(0, 2000);
  // `match` marks each record as practice, so the key has to go before a ranked start.
  m.erase("practice");
  r.view.start_ranked(m);
  r.run(1.0, false);
  EXPECT_EQ(r.view.battle().steps(), 0);  // before the agreed start
  r.run(1.0, false);
  r.run(5.0, false);
  ASSERT_EQ(r.view.battle().phase(), Phase::FIGHT);
  r.view.like_press({375, 500});
  EXPECT_EQ(r.count("feedback"), 0u);  // no likes in a ranked duel
  r.run(130.0, false);
  ASSERT_EQ(r.view.battle().phase(), Phase::RESULT);
  EXPECT_EQ(r.count("settled") + r.count("settled won"), 0u);
  EXPECT_TRUE(r.drew(DuelBattleView::CONFIRMING));
  r.view.press({375, 700});
  r.view.release({375, 700}, false);
  EXPECT_EQ(r.view.result_page(), 0);  // taps wait for the result
  // Picks a seat that differs from the local outcome: winner 0 gives 1, winner 1 gives 0, and a
  // draw (-1) gives 1. The checks below thus prove that the official result replaces the local
  // one.
  const int64_t other = 1 - std::max<int64_t>(0, r.view.battle().winner());
  r.view.apply_ranked_result(Value{{"winner", other}, {"reason", 2}, {"delta", -5}, {"rating", 995}});
  // A second result is ignored; had it been applied, the change would read 99 and the rating 5.
  r.view.apply_ranked_result(Value{{"winner", -1}, {"reason", 0}, {"delta", 99}, {"rating", 5}});
  EXPECT_EQ(r.view.battle().winner(), other);
  EXPECT_EQ(r.view.battle().win_reason(), arena::WinReason::SURVIVORS);
  EXPECT_EQ(r.view.rating_change(), -5);
  EXPECT_EQ(r.view.new_rating(), 995);
  EXPECT_FALSE(r.drew(DuelBattleView::CONFIRMING));
  // The same tap that did nothing while the result was awaited now turns the page.
  r.view.press({375, 700});
  r.view.release({375, 700}, false);
  EXPECT_EQ(r.view.result_page(), 1);
}

}  // namespace
}  // namespace tovel
