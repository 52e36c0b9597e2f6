// The world's three lists in the game's order: what fills the records when
// a game opens, what observes every commit, and what a frame's tick moves.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "world/RuntimeStateFixture.hpp"
#include "world/World.hpp"

namespace tovel {
namespace {

using Names = std::vector<std::string>;

TEST(WorldOrder, EachListRunsInTheGamesOrder) {
  // Whole lists are compared, so adding, removing or moving a step fails here until the expected
  // order is changed with it.
  EXPECT_EQ(World::initialiser_names(),
            (Names{"training_clock", "gear", "team", "progression", "world_time", "dispatch", "messages",
                   "audio_settings", "wish_shrine", "role_actor_parameters", "stamina_parameters", "trait_parameters",
                   "decision_parameters", "equipment_parameters", "party_parameters", "reduction_parameters",
                   "think_clocks"}));
  EXPECT_EQ(World::observer_names(), (Names{"wish_shrine", "team_level", "leaderboard", "personal_records",
                                            "message_log", "achievements"}));
  EXPECT_EQ(World::tick_step_names(), (Names{"play_time", "wall_clock", "training", "dungeon", "sales", "visitors"}));
}

TEST(WorldOrder, ACommitRunsTheWorldsObserversInThatOrder) {
  test::ModelRig rig;
  RuntimeState& m = rig.scratch();
  Names ran;
  // Called with an observer's name during a commit, so `ran` records what actually runs rather
  // than what observer_names() lists.
  m.on_commit_observer = [&](const char* name) { ran.emplace_back(name); };
  // Taken before the gold changes, because commit is handed the state from before the operation.
  Value before = m.snapshot();
  m.gold += 1;
  ASSERT_TRUE(m.commit(before, "stock")) << m.last_error;
  EXPECT_EQ(ran, (Names{"wish_shrine", "team_level", "leaderboard", "personal_records", "message_log",
                        "achievements"}));
  const ModelRules& rules = World::rules();
  // Checks only that the five hooks are set; it does not call them directly.
  EXPECT_TRUE(rules.restore && rules.project && rules.committed && rules.before_save && rules.after_save);
}

}  // namespace
}  // namespace tovel
