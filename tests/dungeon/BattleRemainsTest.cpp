/*
 * Checks the replay of what is still moving when a battle ends, such as falling blades and a
 * fading shake. BattleRemains::packet copies the leftovers out of the model, configure loads them
 * into a separate replay, and advance plays that on until active() turns false. Cues come out
 * through presentations, and the model must stay untouched throughout.
 */
#include <gtest/gtest.h>

#include "base/Log.hpp"
#include "dungeon/BattleRemains.hpp"
#include "dungeon/HazardFixture.hpp"

namespace tovel::test {
namespace {

namespace DH = DungeonHazards;

bool has_cue(const Value& cues, const std::string& kind, const std::string& source = "") {
  for (const Value& c : cues)
    if (get_text(c, "kind") == kind && (source.empty() || get_text(c, "source") == source)) return true;
  return false;
}

// Steps of 0.02 s until the replay settles; the number taken.
int settle(BattleRemains& r, Value* cues = nullptr, int limit = 2000) {
  // Presentations are emptied after each step so that a cue is copied only once. The limit ends
  // the loop for a replay that never settles: 2000 steps are 40 s, and the caller then sees 2000
  // as the count.
  int steps = 0;
  while (r.active() && steps < limit) {
    r.advance(0.02);
    if (cues)
      for (const Value& c : r.presentations) cues->push_back(c);
    r.presentations = Value::array();
    ++steps;
  }
  return steps;
}

TEST(BattleRemains, PacketLeavesOutIllusionsFragmentsAndSpentSchedules) {
  HazardRun t;
  RuntimeState& s = t.run({{20, 1}, {26, 1}, {27, 1}, {25, 1}});
  t.place(20, 131, 700, 780, "npc");
  const int64_t rock = t.place(27, DH::ROCK, 600, 1305);
  ModelHost host(s);
  VisualObjects::spawn(host, 15, 100, 100, 0, 0, 1, "fragment");
  // Schedule 26 has spawns left and belongs to a kind that carries over, so it alone reaches the
  // packet; 25 has as many left but is of the wrong kind.
  s.dungeon["hazard_schedule"]["26"]["pending"] = 2;
  s.dungeon["hazard_schedule"]["25"]["pending"] = 2;  // only blades and rocks carry over
  const Value p = BattleRemains::packet(s);
  EXPECT_EQ(get_text(p, "kind"), "battle_remains");
  ASSERT_EQ(get_array(p, "hazards").size(), 1u);
  EXPECT_EQ(get_int(get_array(p, "hazards")[0], "serial"), rock);
  EXPECT_TRUE(get_array(p, "objects").empty());
  EXPECT_EQ(get_object(p, "schedule").size(), 1u);
  EXPECT_TRUE(has(get_object(p, "schedule"), "26"));
  EXPECT_EQ(get_text(p, "rng_state"), s.rng.state_text());
}

TEST(BattleRemains, NothingMovingEndsAfterTheFirstStep) {
  HazardRun t;
  RuntimeState& s = t.run({});
  BattleRemains r;
  ASSERT_TRUE(r.configure(s, BattleRemains::packet(s)));
  // A freshly configured replay counts as active even with nothing in it; only the first advance
  // finds that out, hence one step and not zero.
  EXPECT_TRUE(r.active());
  EXPECT_EQ(settle(r), 1);
}

TEST(BattleRemains, ARecentShakeKeepsItAliveHalfASecond) {
  HazardRun t;
  RuntimeState& s = t.run({});
  s.dungeon["elapsed"] = 20.0;
  s.dungeon["shake"] = {{"at", 19.9}, {"kind", 1}, {"up", 8}, {"down", 8}, {"last", 8}};
  BattleRemains r;
  ASSERT_TRUE(r.configure(s, BattleRemains::packet(s)));
  EXPECT_EQ(settle(r), 21);  // 20.42 is the first step more than 0.5 s after 19.9
}

TEST(BattleRemains, CarriedBladesKeepComingAndTheLastCuesAreDelivered) {
  HazardRun t;
  RuntimeState& s = t.run({{26, 1}});
  Value& blades = s.dungeon["hazard_schedule"]["26"];
  blades["started"] = true;
  blades["pending"] = 3;
  blades["pool"] = Value::array({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20});
  blades["for_remaining"] = 3.0;
  // Copied after the schedule is edited and before packet() runs, so the comparison at the end
  // covers packet, configure and advance together.
  const Value model_before = s.dungeon;
  const std::string rng_before = s.rng.state_text();
  const size_t cues_before = s.pending_presentations.size();

  BattleRemains r;
  ASSERT_TRUE(r.configure(s, BattleRemains::packet(s)));
  // One long frame plays the whole replay out: its cues survive the end.
  r.advance(30.0);
  EXPECT_FALSE(r.active());
  int spawned = 0;
  for (const Value& c : r.presentations)
    spawned += get_text(c, "kind") == "actor_spawn_sound" && get_int(c, "actor") == DH::BLADE;
  EXPECT_EQ(spawned, 3);
  EXPECT_TRUE(has_cue(r.presentations, "sound_node", "A108-B00002"));  // the last blade's landing
  // The model is only read.
  EXPECT_EQ(s.dungeon, model_before);
  EXPECT_EQ(s.rng.state_text(), rng_before);
  EXPECT_EQ(s.pending_presentations.size(), cues_before);
}

TEST(BattleRemains, AGeneratorTextThatIsNoWholeNumberStartsNothing) {
  HazardRun t;
  RuntimeState& s = t.run({});
  // The whole text has to be a number: empty text, trailing letters, a fraction and a word are
  // each refused, with a log line and a replay that stays inactive.
  for (const char* bad : {"", "12a", "1.5", "nan"}) {
    Value p = BattleRemains::packet(s);
    p["rng_state"] = bad;
    BattleRemains r;
    LogCapture log;
    EXPECT_FALSE(r.configure(s, p));
    EXPECT_FALSE(r.active());
    EXPECT_TRUE(log.contains("battle remains")) << bad;
  }
  Value p = BattleRemains::packet(s);
  // A wrong type must lead to the same plain refusal as a bad text, with configure returning
  // false.
  p["rng_seed"] = 7;  // a number where text belongs
  BattleRemains r;
  LogCapture log;
  EXPECT_FALSE(r.configure(s, p));
}

}  // namespace
}  // namespace tovel::test
