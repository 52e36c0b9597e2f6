// The world's three lists in the game's order: what fills the records when
// a game opens, what observes every commit, and what a frame's tick moves.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "world/World.hpp"

namespace tovel {
namespace {

using Names = std::vector<std::string>;

TEST(WorldOrder, EachListRunsInTheGamesOrder) {
  EXPECT_EQ(World::initialiser_names(),
            (Names{"training_clock", "gear", "team", "progression", "world_time", "dispatch", "messages",
                   "audio_settings", "wish_shrine", "role_actor_parameters", "stamina_parameters", "trait_parameters",
                   "decision_parameters", "equipment_parameters", "party_parameters", "reduction_parameters",
                   "think_clocks"}));
  EXPECT_EQ(World::observer_names(), (Names{"wish_shrine", "team_level", "leaderboard", "personal_records",
                                            "message_log", "achievements"}));
  EXPECT_EQ(World::tick_step_names(), (Names{"play_time", "wall_clock", "training", "dungeon", "sales", "visitors"}));
}

TEST(WorldOrder, TheModelRunsTheWorldsObserversInThatOrder) {
  const ModelRules& rules = World::rules();
  Names names;
  for (const CommitObserver& o : rules.observers) names.emplace_back(o.name);
  EXPECT_EQ(names, World::observer_names());
  EXPECT_TRUE(rules.restore && rules.project && rules.committed && rules.before_save && rules.after_save);
}

}  // namespace
}  // namespace tovel
