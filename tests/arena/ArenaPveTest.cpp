// PvE ratings: change, settlement, protection and opponent strength.
#include <cmath>

#include <gtest/gtest.h>

#include "arena/ArenaPve.hpp"

namespace tovel::ArenaPve {
namespace {

// Drives the PvE rating functions with tables of worked cases and runs no duel. A stored record is
// read into a Profile, whose numbers are, in order, rating, wins, matches and the open losing
// streak. settle turns one Profile into the next, and protection reads the streak that settle
// keeps. Opponent strength and tactic points follow from their arguments alone, so the tests may
// run in any order.
TEST(ArenaPve, ProfileDefaultsAndStoredRecord) {
  EXPECT_EQ(profile(Value::object()), Profile{});
  Value arena = Value::parse(R"({"pve": {"rating": 40, "wins": 2, "matches": 5, "losses": 1}})");
  EXPECT_EQ(profile(arena), (Profile{40, 2, 5, 1}));
  Value round = Value::object();
  round["pve"] = profile_value(Profile{7, 1, 3, 2});
  EXPECT_EQ(profile(round), (Profile{7, 1, 3, 2}));
}

TEST(ArenaPve, RatingChange) {
  struct Case {
    int64_t rating, opponent, result, change;
  };
  // The change is 32 × (result − expected score), rounded, and a loss cannot take the rating below
  // 0. For 1200 v 1000 the expected score is 0.76, so a win gives 32 × 0.24 = 7.7, which is 8.
  const Case cases[] = {
      {1000, 1000, 1, 16}, {1000, 1000, 0, -16}, {1000, 1000, -1, 0}, {0, 500, 0, 0},
      {10, 10, 0, -10},    {0, 100000, 1, 32},   {100000, 0, 0, -32}, {1200, 1000, 1, 8},
  };
  for (const Case& c : cases)
    EXPECT_EQ(rating_change(c.rating, c.opponent, c.result), c.change) << c.rating << " v " << c.opponent;
}

TEST(ArenaPve, SettleAndProtection) {
  struct Case {
    Profile before;
    bool won, draw;
    int64_t change;
    Profile after;
  };
  const Case cases[] = {
      {{2999, 3, 9, 0}, false, false, -16, {2983, 3, 10, 0}},  // below 3000 opens no streak
      {{3000, 3, 9, 0}, false, false, -16, {2984, 3, 10, 1}},
      {{2500, 3, 9, 2}, false, false, -16, {2484, 3, 10, 3}},  // an open streak grows
      {{3100, 3, 19, 7}, false, false, -16, {3084, 3, 20, 7}},
      {{3100, 3, 19, 5}, true, false, 16, {3116, 4, 20, 0}},
      {{3100, 3, 19, 5}, false, true, 0, {3100, 3, 20, 5}},
      {{5, 0, 1, 0}, false, false, -20, {0, 0, 2, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(settle(c.before, c.won, c.draw, c.change), c.after);
  // Indexed by the losing streak: 5 gives 0.1, 6 gives 0.2, and from 7 on it stays 0.3, so settle
  // loses nothing by holding the streak at 7.
  const double shares[] = {0, 0, 0, 0, 0, 0.1, 0.2, 0.3, 0.3, 0.3};
  for (int64_t losses = 0; losses < 10; ++losses) EXPECT_NEAR(protection(losses), shares[losses], 1e-12);
}

TEST(ArenaPve, TargetPowerWorkedValues) {
  struct Case {
    int64_t rating;
    double power;
  };
  const Case cases[] = {{0, 1200},        {100, 3200},   {175, 4600}, {2200, 115000},
                        {2600, 115000 + 75000 * (0.225 + 0.1375)}, {3000, 190000}, {50, 2200}};
  for (const Case& c : cases) EXPECT_NEAR(target_power(c.rating, 400000), c.power, 1e-6) << c.rating;
  for (double peak : {190001.0, 250000.0, 1e7}) EXPECT_NEAR(target_power(5000, peak), peak, 1e-6 * peak);
  // A peak equal to the top knot: L = 0.8 without dividing by zero.
  EXPECT_DOUBLE_EQ(target_power(4000, 190000), 190000);
  EXPECT_TRUE(std::isfinite(target_power(4000, 190000)));
  // Rating 4000 lies halfway from 3000 to 5000, hence t. The slope is the one at which the stretch
  // from 2200 to 3000 ends: 75000 / 800 × (2 − 0.45) = 145.3125, so the curve has no kink there.
  // Here 290625 / 110000 is above 0.8, so the cap applies.
  double t = 0.5, peak = 300000, slope = 145.3125;
  double linear = std::min(0.8, slope * 2000 / (peak - 190000));
  EXPECT_NEAR(target_power(4000, peak), 190000 + (peak - 190000) * (linear * t + (1 - linear) * t * t), 1e-6);
}

TEST(ArenaPve, TacticPointText) {
  const std::array<double, 2> fallback{375, 688};
  EXPECT_EQ(tactic_point("300.5,600"), (std::array<double, 2>{300.5, 600}));
  EXPECT_EQ(tactic_point("-20,9000"), (std::array<double, 2>{-20, 9000}));  // not clamped
  for (const char* bad : {"", "abc", "1,2,3", "1e999,5", "5,", ",5", "1;2", "nan,3", "3,inf"})
    EXPECT_EQ(tactic_point(bad), fallback) << bad;
}

}  // namespace
}  // namespace tovel::ArenaPve
