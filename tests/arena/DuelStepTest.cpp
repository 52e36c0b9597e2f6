// The duel step: phases, likes, result, damage and the order of draws.
#include <cmath>

#include <gtest/gtest.h>

#include "arena/DuelFixture.hpp"

namespace tovel::arena {
namespace {

using test::draws_between;
using test::duel_tables;
using test::entry;

// Moves duels by whole steps and checks what each one changes. Most tests take a demo duel to the
// start of the fight with fighting(), stop the fighters from acting with freeze(), set a few
// fields through the for_test accessors and then run a counted number of steps. The order matters:
// freeze must come before the fields of a fighter meant to act, because it overwrites everybody's
// think_left. Where the random order is at stake, a copy of the generator is taken before the step
// and the draws are counted afterwards.
constexpr int64_t ENTRY_STEPS = 83;
// At 0.02 s a step, the entry lasts 1.66 s and the countdown 3 s.
constexpr int64_t COUNTDOWN_STEPS = 150;

void steps(DuelBattle& duel, int64_t n) {
  for (int64_t i = 0; i < n; ++i) duel.advance(STEP);
}

// A demo duel in its first fight step.
DuelBattle fighting(int64_t seed = 5) {
  DuelBattle duel(duel_tables());
  duel.setup("", "", seed);
  // The last of these 233 steps only switches the phase. The fight clock still stands at 0, so a
  // test has the full 6000 fight steps ahead of it.
  steps(duel, ENTRY_STEPS + COUNTDOWN_STEPS);
  EXPECT_EQ(duel.phase(), Phase::FIGHT);
  return duel;
}

// Everybody thinks for ever, so only the test moves the duel.
void freeze(DuelBattle& duel) {
  for (size_t i = 0; i < 6; ++i) duel.fighter_for_test(i).think_left = 1e9;
}

// Both teams are alike and start from the ranked configuration, with the PvE values written over
// it. Tests rely on some of these numbers: the regeneration of 2.5 is there to be rounded, and a
// nonzero dodge has to be cleared where the hit chance matters.
std::array<std::vector<FighterConfig>, 2> pve_teams() {
  std::array<std::vector<FighterConfig>, 2> teams;
  for (size_t s = 0; s < 2; ++s) {
    for (int64_t role : {1, 4, 11}) {
      FighterConfig c = DuelBattle::ranked_config(duel_tables(), entry(role));
      c.actions = DuelBattle::action_profiles(duel_tables(), role);
      c.defense = 0;
      c.hit = 0.0;
      c.dodge = 0.2;
      c.crit = 0.3;
      c.crit_multiplier = 1.5;
      c.reduction = 0.2;
      c.pierce = 0.1;
      c.regen = 2.5;
      c.think_scale = 0.8;
      teams[s].push_back(c);
    }
  }
  return teams;
}

TEST(DuelStep, PhasesAndTheStepRemainder) {
  DuelBattle duel(duel_tables());
  duel.setup("", "", 1);
  steps(duel, ENTRY_STEPS - 1);
  EXPECT_EQ(duel.phase(), Phase::ENTRY);
  steps(duel, 1);
  EXPECT_EQ(duel.phase(), Phase::COUNTDOWN);
  steps(duel, COUNTDOWN_STEPS - 1);
  EXPECT_EQ(duel.phase(), Phase::COUNTDOWN);
  EXPECT_FALSE(duel.encourage(0));  // likes only count in the fight
  steps(duel, 1);
  EXPECT_EQ(duel.phase(), Phase::FIGHT);

  DuelBattle d(duel_tables());
  d.setup("", "", 1);
  // 0.05 s holds two steps and leaves 0.01 s; the 0.01 s given next completes the third step.
  d.advance(0.05);
  EXPECT_EQ(d.steps(), 2);
  EXPECT_NEAR(d.remainder(), 0.01, 1e-9);
  d.advance(0.01);
  EXPECT_EQ(d.steps(), 3);
  // Such a delta must be ignored as a whole. A NaN added to the remainder would stay there and
  // make every later comparison with the step length false.
  for (double bad : {std::nan(""), double(INFINITY), -double(INFINITY), -1.0}) {
    d.advance(bad);
    EXPECT_EQ(d.steps(), 3);
  }
}

// A delta far past what one step's subtraction can still change: the
// duel runs to the result it reaches step by step, and returns.
TEST(DuelStep, AHugeDeltaEndsAsTheStepsWould) {
  DuelBattle slow(duel_tables());
  slow.setup("", "", 7);
  // 7000 steps are more than the 6233 the longest duel takes, so this one is sure to be over.
  steps(slow, 7000);
  ASSERT_EQ(slow.phase(), Phase::RESULT);
  // Near 1.8e14 neighbouring doubles are 0.03125 apart, so subtracting 0.02 really takes away
  // 0.03125. At 1e300 it takes away nothing, and a loop that only subtracts steps would never end.
  for (double delta : {1.8e14, 1e300}) {
    DuelBattle fast(duel_tables());
    fast.setup("", "", 7);
    fast.advance(delta);
    EXPECT_EQ(fast.phase(), Phase::RESULT);
    EXPECT_EQ(fast.winner(), slow.winner());
    EXPECT_EQ(fast.win_reason(), slow.win_reason());
    EXPECT_EQ(fast.elapsed(), slow.elapsed());
    for (size_t i = 0; i < fast.fighters().size(); ++i) EXPECT_EQ(fast.fighters()[i].hp, slow.fighters()[i].hp);
    EXPECT_GE(fast.remainder(), 0.0);
    EXPECT_LT(fast.remainder(), STEP);
  }
}

TEST(DuelStep, SecondsRemaining) {
  DuelBattle duel = fighting();
  EXPECT_EQ(duel.seconds_remaining(), 120);
  steps(duel, 25);  // 0.5 s
  EXPECT_EQ(duel.seconds_remaining(), 120);
  steps(duel, 26);  // 1.02 s
  // The seconds are rounded up: 119.5 s left shows as 120, and 118.98 s left shows as 119.
  EXPECT_EQ(duel.seconds_remaining(), 119);
}

TEST(DuelStep, LikesCooldownCapAndDecay) {
  DuelBattle duel = fighting();
  EXPECT_TRUE(duel.encourage(0));
  EXPECT_FALSE(duel.encourage(2));
  EXPECT_FALSE(duel.encourage(-1));
  steps(duel, 5);  // 0.1 s
  EXPECT_FALSE(duel.encourage(0));
  // The cooldown is kept per side, so side 1 may like at a moment when side 0 is still refused.
  EXPECT_TRUE(duel.encourage(1));
  steps(duel, 5);  // 0.2 s after the first
  EXPECT_TRUE(duel.encourage(0));
  EXPECT_EQ(duel.likes()[0], 2);
  EXPECT_EQ(duel.likes()[1], 1);

  // Ten steps take 210 down to 206 and also let the cooldown pass. The like adds 15, which would
  // make 221, so the cap of 220 is what shows.
  duel.set_encouragement_for_test(0, 210);
  steps(duel, 10);
  double before = duel.encouragement()[0];
  EXPECT_TRUE(duel.encourage(0));
  EXPECT_DOUBLE_EQ(duel.encouragement()[0], std::min(220.0, before + 15));
  duel.set_encouragement_for_test(0, 210);
  steps(duel, 10);
  EXPECT_NEAR(duel.encouragement()[0], 206.0, 1e-9);  // 0.4 a step
  EXPECT_TRUE(duel.encourage(0));
  EXPECT_DOUBLE_EQ(duel.encouragement()[0], 220.0);
  // Less than one step's decay of 0.4 is left, so the value has to stop at 0 and not turn
  // negative.
  duel.set_encouragement_for_test(1, 0.3);
  steps(duel, 1);
  EXPECT_DOUBLE_EQ(duel.encouragement()[1], 0.0);
}

TEST(DuelStep, RetreatAndSurrenderRefusals) {
  DuelBattle duel = fighting();
  EXPECT_FALSE(duel.begin_retreat(0));
  EXPECT_FALSE(duel.surrender_pve());  // not a PvE duel
  duel.set_phase_for_test(Phase::RESULT);
  EXPECT_TRUE(duel.begin_retreat(0));
  EXPECT_FALSE(duel.begin_retreat(0));
  EXPECT_FALSE(duel.begin_retreat(2));
  steps(duel, 3);
  EXPECT_NEAR(duel.retreat_ages()[0], 0.06, 1e-12);
  // An age of −1 marks a side that has not begun to retreat.
  EXPECT_DOUBLE_EQ(duel.retreat_ages()[1], -1.0);

  DuelBattle pve(duel_tables());
  pve.setup_pve("", "", 3, pve_teams());
  EXPECT_FALSE(pve.surrender_pve());  // not yet fighting
  steps(pve, ENTRY_STEPS + COUNTDOWN_STEPS);
  Rng before = pve.rng();
  EXPECT_TRUE(pve.surrender_pve());
  EXPECT_EQ(pve.winner(), 1);
  // Giving up goes to side 1 without a reason; surrendered() is what tells it from a fight lost by
  // knockout, survivors or health.
  EXPECT_EQ(pve.win_reason(), WinReason::NONE);
  EXPECT_TRUE(pve.surrendered());
  EXPECT_EQ(pve.phase(), Phase::RESULT);
  EXPECT_EQ(pve.fighters()[3].clip, Pose::WIN);
  EXPECT_EQ(pve.fighters()[0].clip, Pose::STAND);
  EXPECT_EQ(draws_between(before, pve.rng()), 0);
  EXPECT_FALSE(pve.surrender_pve());
}

TEST(DuelStep, ResultRules) {
  struct Case {
    const char* what;
    std::array<int64_t, 6> hp;
    int64_t winner;
    WinReason reason;
  };
  const Case cases[] = {
      {"900 v 850", {450, 450, 0, 425, 425, 0}, 0, WinReason::HEALTH},
      {"850 v 900", {425, 425, 0, 450, 450, 0}, 1, WinReason::HEALTH},
      {"3 v 2", {1, 1, 1, 900, 900, 0}, 0, WinReason::SURVIVORS},
      {"equal totals", {400, 500, 0, 450, 450, 0}, -1, WinReason::NONE},
  };
  for (const Case& c : cases) {
    DuelBattle duel = fighting();
    freeze(duel);
    for (size_t i = 0; i < 6; ++i) duel.fighter_for_test(i).hp = c.hp[i];
    // With everybody frozen no blow falls, so the HP set above is what the time limit judges.
    // Survivors are compared first, then total HP: three fighters with 1 HP each beat two with
    // 900.
    steps(duel, 5999);
    ASSERT_EQ(duel.phase(), Phase::FIGHT) << c.what;
    steps(duel, 1);  // the 6000th fight step ends it
    EXPECT_EQ(duel.phase(), Phase::RESULT) << c.what;
    EXPECT_EQ(duel.winner(), c.winner) << c.what;
    EXPECT_EQ(duel.win_reason(), c.reason) << c.what;
    for (const Fighter& f : duel.fighters()) {
      if (f.hp > 0) {
        // In a draw the winner is −1, which matches no side, so all survivors stand.
        EXPECT_EQ(f.clip, f.side == c.winner ? Pose::WIN : Pose::STAND) << c.what;
      }
    }
  }
}

// Fighter `i` strikes fighter `t` with its plain attack this step.
void strike_now(DuelBattle& duel, size_t i, size_t t) {
  Fighter& f = duel.fighter_for_test(i);
  f.phase = Behaviour::ATTACK;
  f.intent = 0;
  f.next_hit = 0;
  f.target = static_cast<int64_t>(t);
  f.clip = Pose::ATTACK;
  // The pose is already at the moment of impact and next_hit points to the first hit, so the next
  // step delivers the blow.
  f.pose_age = f.config.actions[0].hits.back();
  // Left fighters are put 20 to the left of the target and right fighters 20 to the right, so they
  // face it within reach.
  f.x = duel.fighters()[t].x + (i < 3 ? -20.0 : 20.0);
}

TEST(DuelStep, MutualKnockoutIsADraw) {
  DuelBattle duel = fighting();
  freeze(duel);
  for (size_t i : {1u, 2u, 4u, 5u}) duel.fighter_for_test(i).hp = 0;
  duel.fighter_for_test(0).hp = 1;
  duel.fighter_for_test(3).hp = 1;
  // Both blows fall in the same step. The fighter who is struck down first still lands his own,
  // and the result is judged only after both, so neither side wins.
  strike_now(duel, 0, 3);
  strike_now(duel, 3, 0);
  duel.fighter_for_test(3).x = duel.fighters()[0].x + 20.0;
  steps(duel, 1);
  EXPECT_EQ(duel.phase(), Phase::RESULT);
  EXPECT_EQ(duel.winner(), -1);
  EXPECT_EQ(duel.win_reason(), WinReason::NONE);
  EXPECT_EQ(duel.fighters()[0].clip, Pose::DIE);
}

TEST(DuelStep, OverkillAndAHitOnTheDead) {
  DuelBattle duel = fighting();
  freeze(duel);
  duel.fighter_for_test(0).config.attack = 5000;
  duel.fighter_for_test(1).config.attack = 5000;
  duel.fighter_for_test(3).hp = 120;
  strike_now(duel, 0, 3);
  strike_now(duel, 1, 3);
  steps(duel, 1);
  const Fighter& t = duel.fighters()[3];
  EXPECT_EQ(t.hp, 0);
  EXPECT_EQ(t.clip, Pose::DIE);
  // Damage credits only HP really taken: the first blow gets the 120 that were left and the second
  // gets 0.
  EXPECT_EQ(duel.fighters()[0].damage, 120);
  EXPECT_EQ(duel.fighters()[1].damage, 0);  // the second hit lands on the dead
  ASSERT_EQ(duel.numbers().size(), 2u);
  EXPECT_GT(duel.numbers()[0].amount, 120);  // the number shows the hit, not what it took
  EXPECT_GT(duel.numbers()[1].amount, 0);
  EXPECT_DOUBLE_EQ(t.hurt, 0.15);
  // A number carries the side of the fighter who was hit, not of the one who struck.
  EXPECT_EQ(duel.numbers()[0].side, 1);
}

TEST(DuelStep, PveRegenerationOnWholeSeconds) {
  DuelBattle duel(duel_tables());
  duel.setup_pve("", "", 3, pve_teams());
  steps(duel, ENTRY_STEPS + COUNTDOWN_STEPS);
  freeze(duel);
  duel.fighter_for_test(0).hp = 100;
  // One HP short of full, so the 3 points gained must stop at max_hp.
  duel.fighter_for_test(1).hp = duel.fighters()[1].max_hp - 1;
  duel.fighter_for_test(2).hp = 0;
  steps(duel, 49);
  EXPECT_EQ(duel.fighters()[0].hp, 100);
  steps(duel, 1);  // 1.0 s
  EXPECT_EQ(duel.fighters()[0].hp, 103);  // round(2.5) = 3
  EXPECT_EQ(duel.fighters()[1].hp, duel.fighters()[1].max_hp);
  EXPECT_EQ(duel.fighters()[2].hp, 0);
  steps(duel, 50);
  // Each second's gain is rounded by itself: 3 + 3 gives 106, while rounding the sum of 5.0 would
  // give 105.
  EXPECT_EQ(duel.fighters()[0].hp, 106);
}

TEST(DuelStep, RestingFollowsStaminaAndRally) {
  DuelBattle duel = fighting();
  freeze(duel);
  Fighter& f = duel.fighter_for_test(0);
  f.think_left = 0;
  f.stamina = 24;
  duel.set_encouragement_for_test(0, 200);
  Rng before = duel.rng();
  steps(duel, 1);
  EXPECT_EQ(duel.fighters()[0].phase, Behaviour::REST_SEEK);  // rests even when rallied
  EXPECT_EQ(draws_between(before, duel.rng()), 0);
  EXPECT_EQ(duel.fighters()[0].clip, Pose::MOVE);
  // The fighter stood at 290, so the resting place is 134; the bound of 54 matters only to those
  // standing further back.
  EXPECT_DOUBLE_EQ(duel.fighters()[0].rest_x, std::max(54.0, 290.0 - 156.0));

  Fighter& r = duel.fighter_for_test(0);
  r.phase = Behaviour::REST;
  r.clip = Pose::SLEEP;
  r.pose_age = 0;
  r.stamina = 24;
  duel.set_encouragement_for_test(0, 200);
  before = duel.rng();
  steps(duel, 1);
  EXPECT_EQ(duel.fighters()[0].phase, Behaviour::THINK);  // above 24 and rallied: up at once
  EXPECT_EQ(draws_between(before, duel.rng()), 1);
  double pause = duel.fighters()[0].think_left;
  // The rally of 200 has decayed by one step to 199.6, so the longest pause is 1.4 × (1 − 0.3175),
  // about 0.96 s.
  EXPECT_LE(pause, 1.4 * (1 - 0.35 * 199.6 / 220) + 1e-12);  // the rally shortens the pause below 0.24 too
}

TEST(DuelStep, HealLandsAtOnceAndIsSeenInTheStep) {
  // Role 7 carries the heal skill 6.
  DuelBattle duel(duel_tables());
  duel.setup("", "", 11, {7, 7, 7});
  steps(duel, ENTRY_STEPS + COUNTDOWN_STEPS);
  freeze(duel);
  Fighter& healer = duel.fighter_for_test(0);
  ASSERT_EQ(healer.config.actions[1].skill, 6);
  healer.phase = Behaviour::ATTACK;
  healer.intent = 1;
  healer.clip = Pose::SKILL;
  healer.pose_age = healer.config.actions[1].hits.back();
  // Only the last hit of the heal is still due, so the step gives one share and not the whole
  // heal.
  healer.next_hit = static_cast<int64_t>(healer.config.actions[1].hits.size()) - 1;
  duel.fighter_for_test(1).hp = 100;
  int64_t full = duel.fighters()[2].max_hp;
  steps(duel, 1);
  // A tenth of max HP is divided over the skill's hits, and each share is rounded to at least 1.
  // With 950 max HP and two hits, a share would be 47.5, rounded to 48.
  size_t k = healer.config.actions[1].hits.size();
  EXPECT_EQ(duel.fighters()[1].hp,
            100 + std::max<int64_t>(1, std::llround(static_cast<double>(duel.fighters()[1].max_hp) * 0.1 / k)));
  EXPECT_EQ(duel.fighters()[2].hp, full);
}

TEST(DuelStep, PveImpactDrawsInOrderAndAMissDrawsNoCritical) {
  auto teams = pve_teams();
  teams[1][0].dodge = 0.0;
  DuelBattle duel(duel_tables());
  duel.setup_pve("", "", 3, teams);
  steps(duel, ENTRY_STEPS + COUNTDOWN_STEPS);
  freeze(duel);
  strike_now(duel, 0, 3);
  duel.fighter_for_test(0).config.hit = -10;  // hit chance 0.45
  // Find a seed state whose second draw misses (u > 0.45).
  Rng& rng = duel.rng_for_test();
  // This works on the duel's own generator. A copy looks two draws ahead, the first for the
  // fluctuation and the second for the hit; if the second would hit, the real one moves on by one
  // draw and the copy looks again.
  for (int n = 0; n < 100; ++n) {
    Rng probe = rng;
    probe.randf();
    if (probe.randf() > 0.45) break;
    rng.randf();
  }
  Rng before = rng;
  int64_t hp = duel.fighters()[3].hp;
  steps(duel, 1);
  // Fluctuation and hit draws, then the thinking pause at the action's end: no critical draw.
  int64_t hits = static_cast<int64_t>(duel.fighters()[0].config.actions[0].hits.size());
  EXPECT_EQ(hits, 1);
  // The third draw is allowed only if the action ended in this step and a thinking pause was
  // drawn. Any more would mean that a miss still rolls for a critical.
  EXPECT_EQ(draws_between(before, duel.rng()), 2 + (duel.fighters()[0].phase == Behaviour::THINK ? 1 : 0));
  EXPECT_EQ(duel.fighters()[3].hp, hp);
  EXPECT_TRUE(duel.numbers().empty());
}

}  // namespace
}  // namespace tovel::arena
