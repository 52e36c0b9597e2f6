// Casts on the shipped contracts: what a cast spawns, what its outcome
// shows, and which of it draws from the game's generator.
#include <vector>

#include <gtest/gtest.h>

#include "base/Rng.hpp"
#include "dungeon/BattleFixture.hpp"
#include "dungeon/StrikePresentation.hpp"
#include "dungeon/VisualObjects.hpp"

namespace tovel::test {
namespace {

using StrikePresentation::emit;
using StrikePresentation::resolve_cast;

// Adds a staged fight and lookups over the stored visual objects to the battle fixture. The hero's
// uid is 0 until fight() has run, so unit(hero) and member(hero) are meaningful only after it.
struct Casts : BattleFixture {
  int64_t hero = 0;
  // A landed boss and one warrior of `role` holding the pet trait (10 s).
  RuntimeState& fight(int64_t role) {
    trait_worth(StrikePresentation::PET_SKILL, 10);
    hero = get_int(warrior({StrikePresentation::PET_SKILL}, role), "uid");
    RuntimeState& s = start();
    s.dungeon["effects"] = Value::array();
    land_enemies(s);
    // The distance of 500 between hero and boss is fixed here; the aim of 910 expected of a thrown
    // skill follows from this x.
    s.dungeon["monster"]["x"] = 900.0;
    s.dungeon["monster"]["hp"] = 1e6;
    unit(hero)["x"] = 400.0;
    return s;
  }
  Value& objects() { return m().dungeon["visuals"]["objects"]; }
  // An actor of 0 stands for any actor of that kind. Each comparison adds 0 or 1 to the sum.
  int64_t count(const char* kind, int64_t actor = 0) {
    int64_t n = 0;
    for (const Value& o : objects())
      n += get_text(o, "kind") == kind && (actor == 0 || get_int(o, "actor") == actor);
    return n;
  }
  // The pointers lead into the stored array, so they hold only until objects are added or removed;
  // the tests call this again after each step or cast.
  std::vector<Value*> pets() {
    std::vector<Value*> out;
    for (Value& o : objects())
      if (get_text(o, "kind") == "pet") out.push_back(&o);
    return out;
  }
};

TEST(StrikeEmit, APlainAttackShowsItsJobsAttackSkill) {
  // Job 1 strikes at the target at once (skill 1); job 5 throws skill 3.
  for (int64_t role : {1, 5}) {
    SCOPED_TRACE(role);
    Casts t;
    RuntimeState& s = t.fight(role);
    Value& u = t.unit(t.hero);
    const Value& member = t.member(t.hero);
    // Skill 0 asks for the plain attack, which is shown as the skill of the member's job.
    const int64_t attack_skill = StrikePresentation::shown_skill(s, member, 0);
    ASSERT_EQ(attack_skill, role == 1 ? 1 : 3);
    const int64_t shot = emit(s, u, member, 0);
    // The shot id from emit() links the outcome to its projectile; with 0 there is none and the
    // outcome shows at once. Damage is rounded up for display, so 40.3 reads 41.
    resolve_cast(s, shot, u, member, 0, "hit", 40.3, false);
    if (role == 1) {
      EXPECT_EQ(shot, 0);
      EXPECT_EQ(t.count("burst", 1), 1);
      EXPECT_EQ(t.count("burst", BattleVisuals::HIT_MARKER), 1);
      const Value& numbers = get_array(s.dungeon, "numbers");
      ASSERT_FALSE(numbers.empty());
      EXPECT_EQ(get_text(numbers.back(), "text"), "41");
    } else {
      ASSERT_GT(shot, 0);
      const Value& o = t.objects().back();
      EXPECT_EQ(get_text(o, "kind"), "projectile");
      EXPECT_EQ(get_int(o, "target"), get_int(s.dungeon["monster"], "uid"));
      EXPECT_DOUBLE_EQ(get_real(o, "aim_x"), 910.0);
      EXPECT_EQ(get_int(get(o, "strike"), "skill"), 3) << "the shown skill, not 0";
      // The strike travels with the projectile and stays unpresented, since no step has run to
      // bring it to the boss.
      EXPECT_FALSE(get_bool(get(o, "strike"), "presented"));
    }
    EXPECT_TRUE(t.saveable());
  }
}

TEST(StrikeEmit, TheGameGeneratorFeedsOnlyTheBirthOffsetAndThePets) {
  Casts t;
  RuntimeState& s = t.fight(1);
  Value& u = t.unit(t.hero);
  const Value& member = t.member(t.hero);
  std::vector<RngDraw> draws;
  s.rng.record_draws(&draws);
  Rng probe = s.rng;
  // The copy carries the recorder along, so it is switched off; otherwise the probe's own draws
  // would land in the list under test.
  probe.record_draws(nullptr);
  // A plain attack (its route jitters x), a summon and a thrown skill.
  const int64_t plain = emit(s, u, member, 0);
  resolve_cast(s, plain, u, member, 0, "hit", 5, true);
  emit(s, u, member, StrikePresentation::PET_SKILL);
  resolve_cast(s, 0, u, member, StrikePresentation::PET_SKILL, "support");
  const int64_t thrown = emit(s, u, member, 3);
  resolve_cast(s, thrown, u, member, 3, "miss");
  EXPECT_EQ(draws, std::vector<RngDraw>({{'i', -10, 10}}));
  // Repeats the one draw made so far, so that the probe's next roll is the one the pet gets.
  probe.randi_range(-10, 10);
  // 0.4 s to appear, 2 s idle: the pet's roll, and its run when it rolls 2.
  for (int i = 0; i < 121; ++i) StrikePresentation::step(s, 0.02);
  // The 121 steps of 0.02 s make 2.42 s, just past the 2.4 s at which the pet rolls.
  std::vector<RngDraw> expected = {{'i', -10, 10}, {'i', 1, 2}};
  if (probe.randi_range(1, 2) == 2) {
    expected.push_back({'i', 1, 10});
    expected.push_back({'i', 200, 1300});
  }
  EXPECT_EQ(draws, expected);
  // The list is destroyed before the fixture, so the generator must let go of its pointer to it.
  s.rng.record_draws(nullptr);
  EXPECT_TRUE(t.saveable());
}

TEST(StrikeEmit, ASecondSummonSendsTheFirstPetAwayAndTheGuardHolds) {
  Casts t;
  RuntimeState& s = t.fight(1);
  Value& u = t.unit(t.hero);
  const Value& member = t.member(t.hero);
  emit(s, u, member, StrikePresentation::PET_SKILL);
  ASSERT_EQ(t.count("pet"), 1);
  EXPECT_DOUBLE_EQ(get_real(*t.pets()[0], "remaining"), 10.0);
  EXPECT_DOUBLE_EQ(StrikePresentation::guard(s), 0.5);
  // Ten steps are 0.2 s, half of the 0.4 s a pet takes to appear, so the first pet is sent away
  // while still appearing.
  for (int i = 0; i < 10; ++i) StrikePresentation::step(s, 0.02);
  emit(s, u, member, StrikePresentation::PET_SKILL);
  ASSERT_EQ(t.count("pet"), 2);
  EXPECT_EQ(get_text(*t.pets()[0], "phase"), "disappear");
  // The age restarts with the phase, so the disappearing clip plays from its first frame.
  EXPECT_DOUBLE_EQ(get_real(*t.pets()[0], "age"), 0.0);
  EXPECT_EQ(get_text(*t.pets()[1], "phase"), "appear");
  EXPECT_DOUBLE_EQ(StrikePresentation::guard(s), 0.5);
  for (int i = 0; i < 14; ++i) StrikePresentation::step(s, 0.02);  // 0.28 s > 4/15 s
  EXPECT_EQ(t.count("pet"), 1);
  // Only the second pet is left to guard, and at 0.28 s it is still appearing; guarding does not
  // wait for the idle phase.
  EXPECT_DOUBLE_EQ(StrikePresentation::guard(s), 0.5);
  EXPECT_TRUE(t.saveable());
}

}  // namespace
}  // namespace tovel::test
