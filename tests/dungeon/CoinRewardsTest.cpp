/*
 * Follows a finished run's gold into coins and on to the player's purse, then checks the maths
 * that moves those coins on screen. Finishing splits the gold into coin_rewards, each coin with
 * its own token and amount. collect pays the tokens it is given, stroke finds coins along a swipe,
 * and acknowledge pays whatever is still unclaimed. Since the split rounds to whole coins, the
 * run's gold afterwards is the sum of the coins, which is what the payments must add up to. The
 * CoinPresentation tests need no run, as they work on times and points alone.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "dungeon/CoinRewards.hpp"
#include "dungeon/Dungeon.hpp"
#include "dungeon/RunFixture.hpp"
#include "heroes/Progression.hpp"
#include "model/DataRows.hpp"

namespace tovel::test {
namespace {

namespace CP = CoinPresentation;

// A running run finished with `gold` and `reason` in `mode`, saved once.
RuntimeState& finished(RunFixture& t, double gold, const std::string& reason = "completed",
                       const std::string& mode = "tower") {
  RuntimeState& s = t.party();
  // EXPECT is used here because ASSERT needs a function that returns void.
  EXPECT_TRUE(Dungeon::start(s));
  // Taken before mode and gold are set, so the commit below covers those edits together with the
  // finish.
  Value before = s.snapshot();
  s.dungeon["mode"] = mode;
  s.dungeon["gold"] = gold;
  Dungeon::finish_internal(s, reason);
  EXPECT_TRUE(s.commit(before, "dungeon_retreat"));
  EXPECT_TRUE(s.checkpoint());
  return s;
}

std::vector<int64_t> tokens_of(const Value& coins) {
  std::vector<int64_t> out;
  for (const Value& c : coins) out.push_back(get_int(c, "token"));
  return out;
}

TEST(CoinSplit, NoGoldMakesNoCoinsAndIsClaimed) {
  RunFixture t;
  RuntimeState& s = finished(t, 0.0);
  EXPECT_TRUE(get_array(s.dungeon, "coin_rewards").empty());
  // With no coin to collect, no later claim could set this flag, so finishing must set it.
  EXPECT_TRUE(get_bool(s.dungeon, "claimed_gold"));
  EXPECT_EQ(get_real(s.dungeon, "gold"), 0.0);
  EXPECT_EQ(CoinRewards::pending(s).size(), 0u);
}

TEST(CoinSplit, TowerGoldBecomesFiftyDrawnCoinsSummingToTheGold) {
  RunFixture t;
  RuntimeState& s = t.party();
  ASSERT_TRUE(Dungeon::start(s));
  Value before = s.snapshot();
  s.dungeon["gold"] = 12345.0;
  const uint64_t draws = s.rng.draws();
  std::vector<RngDraw> log;
  Dungeon::finish_internal(s, "completed");
  ASSERT_TRUE(s.commit(before, "dungeon_retreat"));
  const Value& coins = get_array(s.dungeon, "coin_rewards");
  // The 300, 500 and 700 gold of the claim tests make 3, 5 and 7 coins, one per 100; 12345 would
  // make 124, so the cap of 50 applies and a full share is 12345 / 50 = 246.9.
  ASSERT_EQ(coins.size(), 50u);
  double sum = 0;
  for (size_t i = 0; i < coins.size(); ++i) {
    const Value& c = coins[i];
    EXPECT_EQ(get_int(c, "token"), static_cast<int64_t>(i + 1));
    EXPECT_GE(get_real(c, "amount"), 198);  // ceil(0.8 * 246.9)
    EXPECT_LE(get_real(c, "amount"), 247);  // ceil(246.9)
    EXPECT_EQ(get_real(c, "amount"), std::floor(get_real(c, "amount")));
    EXPECT_GE(get_real(c, "x"), 45);
    EXPECT_LT(get_real(c, "x"), 705);
    EXPECT_EQ(get_real(c, "y"), 614.5);
    sum += get_real(c, "amount");
  }
  // Drawn and rounded amounts seldom add up to 12345, so gold is rewritten to their sum while
  // base_gold keeps the figure from before the split.
  EXPECT_EQ(get_real(s.dungeon, "gold"), sum);
  EXPECT_EQ(get_real(s.dungeon, "base_gold"), 12345.0);
  EXPECT_FALSE(get_bool(s.dungeon, "claimed_gold"));
  // A lower bound, so any other draws made while finishing do not fail the test.
  EXPECT_GE(s.rng.draws() - draws, 50u);  // one model draw per coin
  EXPECT_TRUE(s.checkpoint()) << s.last_error;
  // A second split leaves the coins alone.
  const Value kept = coins;
  CoinRewards::prepare(s);
  EXPECT_EQ(get_array(s.dungeon, "coin_rewards"), kept);
}

TEST(CoinSplit, QuestVictoryRoundsHalfUpWithoutModelDrawsAndTheFactorFloorHolds) {
  RunFixture t;
  RuntimeState& s = t.party();
  ASSERT_TRUE(Dungeon::start(s));
  const int64_t level = s.data_int(data_row::DIFFICULTY);
  // The floor of 1 keeps a zero or negative cell from breaking the division below.
  const double divisor = std::max(1.0, s.number(Progression::DIFFICULTY_TABLE, level, 38));
  struct Case {
    double bonus;
    double factor;
  } cases[] = {{0.0, 1.0}, {-0.5, 0.5}, {-3.0, 0.3}};
  // The factor is 1 + bonus but not less than 0.3: -0.5 gives 0.5, while -3 would give -2 and is
  // held at 0.3.
  for (const Case& c : cases) {
    s.dungeon["state"] = "finished";
    s.dungeon["mode"] = "quest";
    s.dungeon["reason"] = "victory";
    s.dungeon["gold"] = 1001.0;
    s.dungeon["claimed_gold"] = false;
    s.dungeon["coin_bonus"] = c.bonus;
    // prepare leaves existing coins alone, so without this the second and third case would see the
    // coins of the first.
    s.dungeon.erase("coin_rewards");
    const uint64_t state = s.rng.state();
    CoinRewards::prepare(s);
    EXPECT_EQ(s.rng.state(), state) << c.bonus;
    const Value& coins = get_array(s.dungeon, "coin_rewards");
    const int64_t count = std::min<int64_t>(50, static_cast<int64_t>(std::ceil(1001.0 / divisor)));
    ASSERT_EQ(static_cast<int64_t>(coins.size()), count);
    // With a divisor of 100, 1001 gold makes 11 coins of 91 each; a factor of 0.5 turns that into
    // 45.5, and adding 0.5 before the floor rounds it up to 46.
    const double each = std::floor(1001.0 / static_cast<double>(count) * c.factor + 0.5);
    for (const Value& coin : coins) EXPECT_EQ(get_real(coin, "amount"), each) << c.bonus;
  }
}

TEST(CoinClaim, RefusesSilentlyAndCommitsNothing) {
  RunFixture t;
  RuntimeState& f = finished(t, 500.0);
  f.dungeon["state"] = "running";
  EXPECT_FALSE(CoinRewards::collect(f, {1}));  // not finished
  f.dungeon["state"] = "finished";
  const double gold = f.gold;
  const size_t writes = t.slot->writes().size();
  EXPECT_FALSE(CoinRewards::collect(f, {}));
  EXPECT_FALSE(CoinRewards::collect(f, {99}));
  ASSERT_TRUE(CoinRewards::collect(f, {1, 2}, false));
  EXPECT_FALSE(CoinRewards::collect(f, {1, 2}));  // claimed already
  // A refused claim is an ordinary outcome and leaves no error text behind.
  EXPECT_EQ(f.last_error, "");
  EXPECT_EQ(CoinRewards::pending(f).size(), 3u);
  const Value& coins = get_array(f.dungeon, "coin_rewards");
  const double paid = get_real(coins[0], "amount") + get_real(coins[1], "amount");
  EXPECT_DOUBLE_EQ(f.gold, gold + paid);
  EXPECT_DOUBLE_EQ(CoinRewards::picked_amount(f), paid);
  EXPECT_TRUE(f.checkpoint());
  EXPECT_GT(t.slot->writes().size(), writes);
}

TEST(CoinClaim, AFailedClaimKeepsTheCoinsForTheAcknowledgement) {
  RunFixture t;
  RuntimeState& s = finished(t, 700.0);
  const double gold = s.gold;
  const double income = s.data_value(data_row::GOLD_INCOME);
  // Read after the split, so this is the sum of the coins and may differ from the 700 the run
  // finished with.
  const double owed = get_real(s.dungeon, "gold");
  s.read_only = true;  // the claim's commit cannot be kept
  EXPECT_FALSE(CoinRewards::collect(s, {1}));
  // The failed commit must undo the claim completely. If the coin stayed marked as claimed, the
  // acknowledgement below would pay too little; if the purse kept the money, it would pay twice.
  EXPECT_EQ(s.gold, gold);
  EXPECT_EQ(CoinRewards::pending(s).size(), 7u);
  s.read_only = false;
  ASSERT_TRUE(Dungeon::acknowledge(s, true)) << s.last_error;
  EXPECT_DOUBLE_EQ(s.gold, gold + owed);
  EXPECT_DOUBLE_EQ(s.data_value(data_row::GOLD_INCOME), income + owed);
  EXPECT_EQ(get_text(s.dungeon, "state"), "idle");
}

TEST(CoinClaim, StrokeTakesTheCoinsNearItWithPickups) {
  RunFixture t;
  RuntimeState& s = finished(t, 300.0);
  const Value coins = get_array(s.dungeon, "coin_rewards");
  ASSERT_EQ(coins.size(), 3u);
  const double x = get_real(coins[1], "x");
  Value cues = Value::array();
  s.presentation_event.connect([&](const Value& c) { cues.push_back(c); });
  EXPECT_FALSE(CoinRewards::stroke(s, {x, 500}, {x, 560}));  // 54.5 px above it
  // A coin's box reaches 19.5 px above its centre, here to 614.5 - 19.5 = 595, so a stroke at 600
  // crosses it while the one ending at 560 did not.
  ASSERT_TRUE(CoinRewards::stroke(s, {x - 30, 600}, {x + 30, 600}));
  EXPECT_TRUE(get_bool(get_array(s.dungeon, "coin_rewards")[1], "claimed"));
  bool pickup = false, sound = false;
  // Cues are queued until flushed, so the list is complete only after this call.
  s.flush_presentations();
  for (const Value& c : cues) {
    // The other coins lie at drawn positions and may fall under the same stroke, hence at least
    // one.
    if (get_text(c, "kind") == "coin_pickup") pickup = get_array(c, "coins").size() >= 1;
    if (get_text(c, "source") == CoinRewards::PICKUP_SOUND) sound = true;
  }
  EXPECT_TRUE(pickup);
  EXPECT_TRUE(sound);
  // Everything swept: nothing is left pending.
  ASSERT_TRUE(CoinRewards::collect(s, tokens_of(CoinRewards::pending(s))));
  EXPECT_TRUE(get_bool(s.dungeon, "claimed_gold"));
  EXPECT_TRUE(s.checkpoint());
}

TEST(CoinPresentation, FallAndBounceAreContinuousAndRestByTwoSeconds) {
  const double impact = CP::impact_at();
  EXPECT_NEAR(impact, 0.4893, 0.0001);
  EXPECT_EQ(CP::y_at(-1.0), CP::START_Y);
  EXPECT_NEAR(CP::y_at(impact), CP::GROUND_Y, 1e-9);
  double last = CP::y_at(0.0);
  for (double t = 0.0005; t < 2.5; t += 0.0005) {
    const double y = CP::y_at(t);
    // Less than 2 px in 0.0005 s allows speeds up to 4000 px/s, yet still catches a jump where the
    // fall meets a bounce.
    EXPECT_LT(std::fabs(y - last), 2.0) << t;
    // y grows downwards, so a larger value would put the coin below the ground.
    EXPECT_LE(y, CP::GROUND_Y + 1e-9) << t;
    last = y;
  }
  EXPECT_EQ(CP::y_at(2.0), CP::GROUND_Y);
  EXPECT_LT(CP::y_at(impact + 0.3), CP::GROUND_Y - 100);  // the first bounce is high
}

TEST(CoinPresentation, FramesAgesAndPickups) {
  EXPECT_EQ(CP::frame_at(-3.0), 1);
  EXPECT_EQ(CP::frame_at(0.0), 1);
  EXPECT_EQ(CP::frame_at(0.5), 2);
  EXPECT_EQ(CP::frame_at(0.8), 1);  // the cycle wraps after eight frames
  EXPECT_DOUBLE_EQ(CP::age(3.0, 5), 1.5);
  const Value effect = {{"x", 100.0}, {"from_y", 600.0}, {"to_y", 100.0}, {"age", 0.5}};
  // At age 0.5 the pickup has covered three quarters of its 500 px, which puts it at 225; long
  // past its end it stays at to_y.
  EXPECT_DOUBLE_EQ(CP::pickup_point(effect).y, 600.0 - 500.0 * 0.75);
  EXPECT_DOUBLE_EQ(CP::pickup_point({{"x", 1.0}, {"from_y", 600.0}, {"to_y", 100.0}, {"age", 9.0}}).y, 100.0);
}

TEST(CoinPresentation, StrokeHitsTheBox) {
  const CP::Point coin{100, 100};  // box x [83.5, 116.5), y [80.5, 119.5)
  // The whole segment is tested, not just its ends, so a fast swipe that starts and stops outside
  // still hits. The last row runs along x + y = 150, while the nearest corner has 83.5 + 80.5 =
  // 164, so it misses.
  struct Case {
    CP::Point from, to;
    bool hit;
    const char* what;
  } cases[] = {
      {{0, 100}, {200, 100}, true, "passes through, both ends outside"},
      {{100, 0}, {100, 300}, true, "vertical pass"},
      {{0, 0}, {200, 200}, true, "diagonal pass"},
      {{100, 100}, {100, 100}, true, "a tap inside"},
      {{83.5, 80.5}, {83.5, 80.5}, true, "the top-left corner is inside"},
      {{116.5, 100}, {300, 100}, true, "touching the right edge"},
      {{0, 0}, {50, 50}, false, "ends short of it"},
      {{0, 130}, {200, 130}, false, "passes below"},
      {{0, 150}, {150, 0}, false, "cuts past the corner"},
  };
  for (const Case& c : cases) EXPECT_EQ(CP::stroke_hits(coin, c.from, c.to), c.hit) << c.what;
}

}  // namespace
}  // namespace tovel::test
