/*
 * Pins down when the runtime state reaches its save slot. An ordinary commit just marks a
 * checkpoint as pending, and a later checkpoint call does the write, holding back while a run or a
 * training is going on. ModelRig's build already writes one save, so the write counts below start
 * at 1. A clock and a slot that the tests control make times, stored values and write failures
 * checkable.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "heroes/Growth.hpp"
#include "heroes/GrowthTraining.hpp"
#include "world/RuntimeStateFixture.hpp"

namespace tovel {
namespace {

using test::ModelRig;

TEST(Checkpoint, NothingIsWrittenDuringARun) {
  ModelRig rig;
  RuntimeState& m = rig.build();
  ASSERT_EQ(rig.slot->writes().size(), 1u);
  const int64_t uid = get_int(get(m.members, 0), "uid");
  m.dungeon = test::tower_run(uid, "running");
  m.checkpoint_pending = true;
  rig.clock.advance_seconds(90);
  // Both calls report true although nothing is written: a postponed save is no failure. Even the
  // flag that lets a running training through does not override a running dungeon.
  for (bool save_training : {false, true}) {
    EXPECT_TRUE(m.checkpoint(save_training));
    EXPECT_TRUE(m.checkpoint_if_pending(save_training));
  }
  EXPECT_EQ(m.last_seen, rig.clock.unix_seconds());
  EXPECT_EQ(rig.slot->writes().size(), 1u);
  EXPECT_TRUE(m.checkpoint_pending);
  // A save node during the run is written once the run is over.
  m.dungeon = test::tower_run(uid, "finished");
  EXPECT_TRUE(m.commit(m.snapshot(), "dungeon_ack", {{"items", 0}, {"mailed", 0}}));
  EXPECT_EQ(rig.slot->writes().size(), 2u);
}

TEST(Checkpoint, RunningTrainingIsWrittenOnlyWhenAsked) {
  ModelRig rig;
  RuntimeState& m = rig.build();
  ASSERT_TRUE(Growth::start(m)) << m.last_error;
  EXPECT_TRUE(m.checkpoint_pending);
  // True here means "no error", not "written"; the pending flag, still set, is what tells the two
  // apart.
  EXPECT_TRUE(m.checkpoint_if_pending());
  EXPECT_EQ(rig.slot->writes().size(), 1u);
  EXPECT_TRUE(m.checkpoint_pending);
  EXPECT_TRUE(m.checkpoint_if_pending(true));  // pause and exit
  ASSERT_EQ(rig.slot->writes().size(), 2u);
  EXPECT_EQ(get_text(get_object(rig.slot->stored(), "training"), "state"), "running");
  EXPECT_FALSE(m.checkpoint_pending);
}

TEST(Checkpoint, WritesOnlyWhatIsPending) {
  ModelRig rig;
  RuntimeState& m = rig.build();
  int saved = 0;
  m.checkpoint_saved.connect([&] { ++saved; });
  rig.clock.advance_seconds(5);
  EXPECT_TRUE(m.checkpoint_if_pending());
  EXPECT_EQ(rig.slot->writes().size(), 1u);
  // The last-seen time moves on in memory even when there is nothing to write, and
  // checkpoint_saved stays quiet.
  EXPECT_EQ(m.last_seen, rig.clock.unix_seconds());
  EXPECT_EQ(saved, 0);
  ASSERT_TRUE(m.commit(m.snapshot(), "lamp_move"));
  EXPECT_TRUE(m.checkpoint_if_pending());
  EXPECT_EQ(rig.slot->writes().size(), 2u);
  EXPECT_EQ(get_int(rig.slot->stored(), "last_seen"), rig.clock.unix_seconds());
  EXPECT_EQ(saved, 1);
}

TEST(Checkpoint, FailedWriteKeepsThePendingSave) {
  ModelRig rig;
  RuntimeState& m = rig.build();
  ASSERT_TRUE(m.commit(m.snapshot(), "lamp_move"));
  const Value achievements = m.achievement_state;
  rig.slot->fail_writes("存档提交失败，上一存档仍可恢复");
  EXPECT_FALSE(m.checkpoint_if_pending());
  EXPECT_EQ(m.last_error, "存档提交失败，上一存档仍可恢复");
  EXPECT_TRUE(m.checkpoint_pending);
  EXPECT_EQ(m.achievement_state, achievements);
  rig.slot->fail_writes("");
  // The flag outlived the failed write, so the retry needs no new commit.
  EXPECT_TRUE(m.checkpoint_if_pending());
  EXPECT_FALSE(m.checkpoint_pending);
}

TEST(Checkpoint, AnnouncesNewAchievementsAfterTheSave) {
  ModelRig rig;
  RuntimeState& m = rig.build();
  m.mutable_data().set_achievements(
      Value::array({{{"id", "D01"}, {"name", "初入高塔"}}, {{"id", "R01"}, {"name", "第一位勇者"}},
                    {{"id", "D02"}, {"name", "十层"}}}));
  std::vector<Value> cues;
  m.presentation_event.connect([&](const Value& cue) { cues.push_back(cue); });
  // R01 is unlocked before D01, yet the cues follow the catalogue. D02 stays locked and gets none.
  m.achievement_state["unlocked"]["R01"] = 5;
  m.achievement_state["unlocked"]["D01"] = 6;
  ASSERT_TRUE(m.commit(m.snapshot(), "lamp_move", {{"slot", 0}, {"x", 1}}));
  EXPECT_TRUE(cues.empty());  // announced only once saved
  ASSERT_TRUE(m.checkpoint());
  ASSERT_EQ(cues.size(), 2u);  // catalogue order, without serials
  EXPECT_EQ(cues[0], (Value{{"kind", "achievement"}, {"name", "初入高塔"}}));
  EXPECT_EQ(cues[1], (Value{{"kind", "achievement"}, {"name", "第一位勇者"}}));
  EXPECT_EQ(m.presentation_serial, 0);
  ASSERT_TRUE(m.checkpoint());
  EXPECT_EQ(cues.size(), 2u);
}

}  // namespace
}  // namespace tovel
