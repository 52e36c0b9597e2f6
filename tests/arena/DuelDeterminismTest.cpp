// One seed, two teams and the same likes at the same steps give one duel,
// however time is cut into frames.
#include <gtest/gtest.h>

#include "arena/DuelFixture.hpp"

namespace tovel::arena {
namespace {

using test::duel_tables;
using test::entry;

// Plays the same duel several times and demands exactly equal state, because peers that each run
// the duel for themselves must not drift apart. set_up starts a demo, ranked or PvE duel from
// fixed teams and a seed, and after that only advance and encourage move it. One test cuts time
// into different frames, one repeats a run with likes, and one compares finished duels with pinned
// numbers. The random state is compared too, as an extra draw would shift all the draws after it.
std::array<std::vector<RosterEntry>, 2> ranked_teams() {
  RosterEntry a = entry(1, 0, 3750, 6880);
  RosterEntry b = entry(7, 1, 3000, 5000);
  RosterEntry c = entry(11, 2, 4500, 7000);
  RosterEntry d = entry(4, 0, 3200, 6000);
  RosterEntry e = entry(12, 0, 4000, 6500);
  RosterEntry f = entry(14, 1, 3500, 6900);
  return {{{a, b, c}, {d, e, f}}};
}

std::array<std::vector<FighterConfig>, 2> pve_teams() {
  std::array<std::vector<FighterConfig>, 2> teams;
  const int64_t roles[2][3] = {{2, 7, 5}, {13, 8, 21}};
  for (size_t s = 0; s < 2; ++s) {
    for (int64_t role : roles[s]) {
      FighterConfig c = DuelBattle::ranked_config(duel_tables(), entry(role));
      // The profiles must be in place before the next line, which scales the third of them.
      c.actions = DuelBattle::action_profiles(duel_tables(), role);
      c.actions[2].level_scale = 1.2;
      c.defense = 0;
      c.hp = 1400 + 50 * role;
      c.hit = 0.02;
      c.dodge = 0.1;
      c.crit = 0.25;
      c.crit_multiplier = 1.6;
      c.reduction = 0.15;
      c.pierce = 0.2;
      c.regen = 3.4;
      c.think_scale = 0.9;
      c.stamina_recovery = 1.2;
      teams[s].push_back(c);
    }
  }
  return teams;
}

enum class Kind { DEMO, RANKED, PVE };

// A new Kind needs its own line here, otherwise the duel is left as constructed.
void set_up(DuelBattle& duel, Kind kind, int64_t seed) {
  if (kind == Kind::DEMO) duel.setup("甲", "乙", seed);
  if (kind == Kind::RANKED) duel.setup_ranked("甲", "乙", seed, ranked_teams());
  if (kind == Kind::PVE) duel.setup_pve("甲", "乙", seed, pve_teams());
}

// Times are compared with plain equality and not with a tolerance, since a difference in the last
// bit can grow over the following steps. The step counts come first as an ASSERT: at unequal steps
// the other comparisons mean nothing. That ASSERT leaves only this function, so a caller that
// loops has to look for the failure itself.
void expect_same(const DuelBattle& a, const DuelBattle& b, const std::string& what) {
  ASSERT_EQ(a.steps(), b.steps()) << what;
  EXPECT_EQ(a.phase(), b.phase()) << what;
  EXPECT_EQ(a.elapsed(), b.elapsed()) << what;
  EXPECT_EQ(a.winner(), b.winner()) << what;
  EXPECT_EQ(a.win_reason(), b.win_reason()) << what;
  EXPECT_EQ(a.rng().state(), b.rng().state()) << what;
  EXPECT_EQ(a.encouragement(), b.encouragement()) << what;
  EXPECT_EQ(a.numbers(), b.numbers()) << what;
  for (size_t i = 0; i < a.fighters().size(); ++i) EXPECT_TRUE(a.fighters()[i] == b.fighters()[i]) << what << " " << i;
}

TEST(DuelDeterminism, FrameSplitsMeetAtEqualSteps) {
  for (Kind kind : {Kind::DEMO, Kind::RANKED, Kind::PVE}) {
    DuelBattle whole(duel_tables());
    set_up(whole, kind, 424242);
    // Longer than any duel can last: 83 entry steps, 150 countdown steps and 6000 fight steps of
    // 0.02 s make 124.66 s.
    whole.advance(124.75);
    ASSERT_EQ(whole.phase(), Phase::RESULT);
    for (double frame : {1.0 / 60, 1.0 / 30, 0.05}) {
      DuelBattle a(duel_tables()), b(duel_tables());
      set_up(a, kind, 424242);
      set_up(b, kind, 424242);
      // Compare on every step both reach: b steps one 0.02 s at a time.
      while (a.phase() != Phase::RESULT) {
        // A frame of 1/60 s may give no step at all, and then the same state is compared again.
        // One of 0.05 s gives two steps, and the 0.01 s left over makes the next frame give three.
        a.advance(frame);
        while (b.steps() < a.steps()) b.advance(STEP);
        expect_same(a, b, "frame " + std::to_string(frame));
        if (testing::Test::HasFailure()) return;
      }
      while (whole.steps() > a.steps()) a.advance(frame);
      // The catching up above can overshoot by part of a frame, so only values that stand still
      // once the result is known are compared here.
      EXPECT_EQ(a.winner(), whole.winner());
      EXPECT_EQ(a.rng().state(), whole.rng().state());
      for (size_t i = 0; i < 6; ++i) EXPECT_EQ(a.fighters()[i].damage, whole.fighters()[i].damage);
    }
  }
}

TEST(DuelDeterminism, SameLikesAtSameStepsEndEqual) {
  auto run = [](double frame) {
    DuelBattle duel(duel_tables());
    set_up(duel, Kind::PVE, 77);
    int64_t last = -1;
    while (duel.phase() != Phase::RESULT) {
      duel.advance(frame);
      // Likes tied to the step count, as peers replay them by frame number.
      if (duel.steps() / 7 != last) {
        last = duel.steps() / 7;
        // Side 0 likes in every third block of 7 steps (0.42 s apart) and side 1 in every fifth
        // (0.7 s), both beyond the 0.2 s cooldown. Calls made before the fight are refused and
        // change nothing.
        if (last % 3 == 0) duel.encourage(0);
        if (last % 5 == 0) duel.encourage(1);
      }
    }
    return duel;
  };
  DuelBattle a = run(0.14), b = run(0.14);
  expect_same(a, b, "likes");
  // Without an accepted like the equality above would say nothing about likes.
  EXPECT_GT(a.likes()[0], 0);
}

// Pinned results of three duels; a change here changes what peers and the
// resolver agree on, so it must be on purpose.
TEST(DuelDeterminism, GoldenDuels) {
  struct Golden {
    Kind kind;
    int64_t seed;
    int64_t winner;
    WinReason reason;
    int64_t steps;
    std::array<int64_t, 6> damage;
    std::array<int64_t, 6> hp;
    uint64_t state;
  };
  const Golden goldens[] = {
      {Kind::DEMO, 1, 1, WinReason::KNOCKOUT, 1620, {332, 1076, 1277, 325, 1253, 1462}, {0, 0, 0, 0, 0, 355},
       15719611424857149109u},
      {Kind::RANKED, 20240601, 0, WinReason::KNOCKOUT, 1488, {345, 1295, 1863, 942, 1498, 418}, {0, 987, 341, 0, 0, 0},
       11725315021840100271u},
      {Kind::PVE, 31337, 0, WinReason::KNOCKOUT, 2231, {676, 2349, 3437, 532, 1618, 2426}, {0, 1408, 276, 0, 0, 0},
       4311263008556726212u},
  };
  for (const Golden& g : goldens) {
    DuelBattle duel(duel_tables());
    set_up(duel, g.kind, g.seed);
    while (duel.phase() != Phase::RESULT) duel.advance(1.0 / 30);
    // Builds a complete row in the form of the table above, so that after an intended change the
    // failure message can be copied in as the new pinned row.
    std::string row = "{Kind::" + std::string(g.kind == Kind::DEMO ? "DEMO" : g.kind == Kind::RANKED ? "RANKED" : "PVE") +
                      ", " + std::to_string(g.seed) + ", " + std::to_string(duel.winner()) + ", WinReason(" +
                      std::to_string(static_cast<int>(duel.win_reason())) + "), " + std::to_string(duel.steps()) + ", {";
    for (size_t i = 0; i < 6; ++i) row += (i ? ", " : "") + std::to_string(duel.fighters()[i].damage);
    row += "}, {";
    for (size_t i = 0; i < 6; ++i) row += (i ? ", " : "") + std::to_string(duel.fighters()[i].hp);
    // The suffix is needed because a state can exceed the signed 64-bit range, as
    // 15719611424857149109 does.
    row += "}, " + std::to_string(duel.rng().state()) + "u},";
    EXPECT_EQ(duel.winner(), g.winner) << row;
    EXPECT_EQ(duel.win_reason(), g.reason) << row;
    EXPECT_EQ(duel.steps(), g.steps) << row;
    for (size_t i = 0; i < 6; ++i) {
      EXPECT_EQ(duel.fighters()[i].damage, g.damage[i]) << row;
      EXPECT_EQ(duel.fighters()[i].hp, g.hp[i]) << row;
    }
    EXPECT_EQ(duel.rng().state(), g.state) << row;
  }
}

}  // namespace
}  // namespace tovel::arena
