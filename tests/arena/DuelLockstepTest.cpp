// Lockstep play of room frames: order, gaps, the entry frames, likes per
// seat, stalls, and that any delivery of the same frames gives the same duel.
#include <gtest/gtest.h>

#include <algorithm>

#include "DuelFixture.hpp"
#include "arena/DuelLockstep.hpp"
#include "base/Log.hpp"

namespace tovel::arena {
namespace {

using Frames = std::map<int64_t, int64_t>;

// Feeds numbered room frames to a DuelLockstep and watches the DuelBattle it drives. Frames go in
// as a map from frame number to like bits, together with a time in milliseconds; the lockstep
// plays what is next in order, holds what comes too early and drops what it has already played.
// The battle is declared before the lockstep because members are initialised in that order and the
// lockstep is built on the battle. Each test makes its own Duel, so no state passes between them.
struct Duel {
  DuelBattle battle{test::duel_tables()};
  DuelLockstep lockstep{battle};
  Duel() {
    battle.setup_ranked("甲", "乙", 254, {std::vector<RosterEntry>{test::entry(1), test::entry(2), test::entry(3)},
                                          std::vector<RosterEntry>{test::entry(4), test::entry(5), test::entry(6)}});
    lockstep.reset(0);
  }
};

// Both ends are included: range(0, 54) holds 55 frames.
Frames range(int64_t from, int64_t to, int64_t bits = 0) {
  Frames out;
  for (int64_t n = from; n <= to; ++n) out[n] = bits;
  return out;
}

TEST(DuelLockstep, PlaysInOrderAndWaitsForGaps) {
  {
    Duel d;  // frame 0 never comes: play starts at 1
    d.lockstep.feed({{1, 0}, {2, 0}, {3, 0}}, 100);
    EXPECT_EQ(d.lockstep.current_frame(), 3);
    EXPECT_TRUE(d.lockstep.held().empty());
  }
  {
    Duel d;  // frames 0 and 2: 2 waits for 1
    d.lockstep.feed({{0, 0}, {2, 0}}, 100);
    EXPECT_EQ(d.lockstep.current_frame(), 0);
    EXPECT_EQ(d.lockstep.held(), (Frames{{2, 0}}));
    // Frame 1 closes the gap, so the held frame 2 plays in the same call. The repeated frame 0 is
    // dropped along with its like bits.
    d.lockstep.feed({{1, 0}, {0, 3}}, 200);  // 0 again is dropped
    EXPECT_EQ(d.lockstep.current_frame(), 2);
    EXPECT_EQ(d.lockstep.last_progress(), 200);
  }
}

TEST(DuelLockstep, EntryFramesGiveNoTimeAndFrame55IsOneStep) {
  Duel d;
  d.lockstep.feed(range(0, 54), 0);
  EXPECT_EQ(d.battle.steps(), 0);
  EXPECT_DOUBLE_EQ(d.lockstep.time_given(), 0.0);
  d.lockstep.feed({{55, 0}}, 0);
  EXPECT_EQ(d.battle.steps(), 1);
  EXPECT_NEAR(d.battle.remainder(), 1.0 / 30 - STEP, 1e-9);  // 0.0133 s kept for the next frame
}

TEST(DuelLockstep, BothBitsApplyLeftThenRight) {
  Duel d;
  // Likes count only in the fight. Frame 0 is an entry frame and gives no time, so the phase set
  // here still holds when its bits are applied.
  d.battle.set_phase_for_test(Phase::FIGHT);
  std::vector<std::pair<int64_t, bool>> seen;
  d.lockstep.on_like = [&](int64_t side, bool accepted) { seen.emplace_back(side, accepted); };
  LogCapture log;
  d.lockstep.feed({{0, 3}}, 0);
  EXPECT_EQ(seen, (std::vector<std::pair<int64_t, bool>>{{0, true}, {1, true}}));
  EXPECT_EQ(d.battle.likes(), (std::array<int64_t, 2>{1, 1}));
  ASSERT_GE(log.lines().size(), 2u);
  EXPECT_NE(log.lines()[0].find("TAP_ARENA like frame=0 side=0 count=1"), std::string::npos);
  EXPECT_NE(log.lines()[1].find("TAP_ARENA like frame=0 side=1 count=1"), std::string::npos);
}

TEST(DuelLockstep, AnyDeliveryOfTheSameFramesGivesTheSameDuel) {
  // Likes through the fight, then the duel to its end.
  Frames all = range(0, 4200);
  // Likes come 37 frames (1.23 s) apart, beyond the cooldown, and the bits run through 1, 2 and 3.
  // The fight opens around frame 194, so the likes at 150 and 187 are refused and the one at 224
  // is the first to count.
  for (int64_t n = 150; n < 2000; n += 37) all[n] = 1 + (n % 3);
  Duel whole;
  whole.lockstep.feed(all, 0);
  ASSERT_EQ(whole.battle.phase(), Phase::RESULT);
  ASSERT_GT(whole.battle.likes()[0] + whole.battle.likes()[1], 0);

  Duel split;
  std::vector<std::pair<int64_t, int64_t>> order(all.begin(), all.end());
  // The fixed seed gives the same shuffle on every run, so a failure can be repeated.
  Rng shuffle(7);
  for (size_t i = order.size() - 1; i > 0; --i)
    std::swap(order[i], order[static_cast<size_t>(shuffle.randi_range(0, static_cast<int64_t>(i)))]);
  // Frame 1 may arrive in an earlier chunk than frame 0, and play then starts without 0. The duel
  // stays the same, because frame 0 gives no time and carries no like here.
  for (size_t at = 0; at < order.size();) {
    const size_t n = static_cast<size_t>(shuffle.randi_range(1, 90));
    Frames chunk;
    for (size_t i = at; i < std::min(order.size(), at + n); ++i) chunk.insert(order[i]);
    // Repeats of frames already sent change nothing.
    if (at > 0) chunk.insert(order[at - 1]);
    split.lockstep.feed(chunk, 0);
    at += n;
  }
  EXPECT_EQ(split.battle.phase(), Phase::RESULT);
  EXPECT_EQ(split.battle.fighters(), whole.battle.fighters());
  EXPECT_EQ(split.battle.likes(), whole.battle.likes());
  EXPECT_EQ(split.battle.winner(), whole.battle.winner());
  EXPECT_EQ(split.battle.rng().state(), whole.battle.rng().state());
  EXPECT_EQ(split.battle.steps(), whole.battle.steps());
}

TEST(DuelLockstep, AStallIsReportedOnceAndStopsPlay) {
  Duel d;
  d.lockstep.feed(range(0, 60), 1000);
  LogCapture log;
  // The limit is 5000 ms since the last frame played, which was at 1000, so 5999 is still in time
  // and 6000 is not.
  EXPECT_FALSE(d.lockstep.check_stall(5999));
  EXPECT_TRUE(d.lockstep.check_stall(6000));
  EXPECT_FALSE(d.lockstep.check_stall(9000));
  EXPECT_TRUE(log.contains("TAP_ARENA sync_stall frame=60"));
  const int64_t steps = d.battle.steps();
  // Frame 61 is the next in order and past the entry frames, so it would give at least one step if
  // the stall had not ended play.
  d.lockstep.feed({{61, 0}}, 9100);
  EXPECT_EQ(d.battle.steps(), steps);
}

TEST(DuelLockstep, ARankedDuelRunsByTheClockWithinItsCourse) {
  Duel d;
  d.lockstep.run_by_clock(500, 1000);  // before the start
  EXPECT_EQ(d.battle.steps(), 0);
  // By the clock there is no entry hold as with frames: 1000 ms after the start is 1 s of duel,
  // which is 50 steps.
  d.lockstep.run_by_clock(1000 + 1000, 1000);
  EXPECT_EQ(d.battle.steps(), 50);
  d.lockstep.run_by_clock(1000 + 900000, 1000);
  EXPECT_LE(d.lockstep.time_given(), DuelLockstep::CLOCK_LIMIT);
  EXPECT_EQ(d.battle.phase(), Phase::RESULT);
}

TEST(DuelLockstep, PracticeRatingChangeScoresADrawAsHalf) {
  // The change is 32 × (score − expected), rounded, and the rating stops at 0. For 1000 v 1200 the
  // expected score is 0.24, so a win gives 24.3, a draw 8.3 and a loss −7.7.
  struct Case {
    int64_t own, opponent;
    double score;
    int64_t change;
  } cases[] = {{1000, 1200, 1.0, 24}, {1000, 1200, 0.5, 8}, {1000, 1200, 0.0, -8},
               {0, 0, 1.0, 16},       {0, 0, 0.5, 0},       {0, 0, 0.0, 0},
               {10, 5000, 0.0, 0},    {5000, 10, 0.0, -32}, {1200, 1000, 0.5, -8}};
  for (const auto& c : cases)
    EXPECT_EQ(practice_rating_change(c.own, c.opponent, c.score), c.change) << c.own << " v " << c.opponent << " " << c.score;
}

}  // namespace
}  // namespace tovel::arena
