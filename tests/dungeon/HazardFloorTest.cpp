#include <gtest/gtest.h>

#include "dungeon/BattleClock.hpp"
#include "dungeon/BattleStep.hpp"
#include "dungeon/HazardFixture.hpp"

namespace tovel::test {
namespace {

struct Outcome {
  Value run;
  size_t most_hazards = 0;
  int64_t shots = 0;
  bool saved = false;
};

// A seeded floor with every hazard affix (and erosion and hypnosis) fought
// by four tough heroes against a tougher enemy for 120 s of battle time.
Outcome fight(uint64_t seed) {
  HazardRun t;
  RuntimeState& s = t.run({{10, 2}, {12, 2}, {19, 3}, {20, 3}, {21, 3}, {22, 3}, {24, 3}, {25, 3},
                           {26, 3}, {27, 3}, {29, 3}, {30, 3}, {31, 3}},
                          4);
  s.rng.set_seed(seed);
  for (auto& [key, u] : s.dungeon["units"].items()) u["hp"] = u["max_hp"] = 1e9;
  s.dungeon["monster"]["hp"] = s.dungeon["monster"]["max_hp"] = 1e12;
  BattleClock::arm(s);
  Outcome out;
  for (int i = 0; i < 6000 && Dungeon::active(s); ++i) {
    BattleStep::step(s);
    const Value& hazards = get_array(s.dungeon, "hazards");
    out.most_hazards = std::max(out.most_hazards, hazards.size());
    for (const Value& h : hazards) out.shots += get_text(h, "kind") == "projectile" && get_real(h, "age") < 0.021;
  }
  // A checkpoint writes nothing during a run: the run as it stands must pass the save check.
  out.saved = t.saveable();
  out.run = s.dungeon;
  return out;
}

TEST(HazardFloor, TheSameSeedFightsTheSameHundredAndTwentySecondsAndSaves) {
  const Outcome a = fight(20261231);
  const Outcome b = fight(20261231);
  EXPECT_TRUE(a.saved);
  EXPECT_GE(get_real(a.run, "elapsed"), 119.99);
  EXPECT_GT(a.most_hazards, 7u);  // the illusions and more
  EXPECT_GT(a.shots, 0);
  EXPECT_EQ(a.run, b.run);
}

}  // namespace
}  // namespace tovel::test
