// The training on the real main scene, headless: confirmed from its box,
// run by the scene's own frames to the result, and resumed after a close.
#include <gtest/gtest.h>

#include "InputSupport.hpp"
#include "ShellFixture.hpp"
#include "heroes/Growth.hpp"
#include "model/DataRows.hpp"

namespace tovel {
namespace {

using test::ShellRig;

// A new game's save with a patient teacher beside its warriors.
Value party_with_teacher() {
  ShellRig rig;
  rig.use_memory_slot();
  MainScene& s = rig.start();
  RuntimeState& m = *s.model;
  Value raw = get(get(m.members, 0), "raw");
  const int64_t uid = m.next_id++;
  raw[0] = "教官";
  raw[1] = uid;
  raw[2] = 2;
  raw[5] = 2;
  raw[6] = 1000;
  raw[8] = 30;
  raw[9] = 0;
  m.members.push_back(m.member_from_raw(raw, uid));
  Growth::refresh_member(m, m.members.back());
  m.set_data_value(data_row::TRAINING_CHARGES, 2);
  return m.snapshot();
}

// The stop box ends a running session and shows its result.
TEST(TrainingScene, TheStopBoxEndsTheSessionAndShowsTheResult) {
  ShellRig rig;
  rig.use_memory_slot(party_with_teacher());
  MainScene& s = test::camp(rig);
  s.show_dialog("", "开始训练吗？", "training_start");
  test::click(rig, "modal_confirm");
  rig.frames(20, 0.05);
  ASSERT_EQ(s.screen, "training") << s.model->last_error;
  ASSERT_EQ(get_text(s.model->training, "state"), "running");
  s.show_dialog("", "结束训练吗？", "training_stop");
  test::click(rig, "modal_confirm");
  rig.frames(1);
  EXPECT_EQ(s.screen, "training_result") << s.model->last_error;
  EXPECT_EQ(get_text(s.model->training, "state"), "finished");
  EXPECT_TRUE(s.model->checkpoint()) << s.model->last_error;
}

TEST(TrainingScene, ConfirmedRunsToTheResultAndResumesAfterAClose) {
  const Value payload = party_with_teacher();
  Value closed;
  {
    ShellRig rig;
    rig.use_memory_slot(payload);
    MainScene& s = test::camp(rig);
    s.show_dialog("", "开始训练吗？", "training_start");
    test::click(rig, "modal_confirm");
    rig.frames(1);
    ASSERT_EQ(s.screen, "training") << s.model->last_error;
    rig.frames(600, 0.05);  // 30 s on the floor
    EXPECT_EQ(s.screen, "training");
    EXPECT_NEAR(get_real(s.model->training, "elapsed"), 30.0, 1e-6);
    ASSERT_TRUE(s.model->checkpoint(true));  // as when the game closes
    closed = rig.memory->stored();
  }
  ShellRig rig;
  rig.use_memory_slot(closed);
  MainScene& s = rig.start();
  ASSERT_EQ(s.screen, "training");
  RuntimeState& m = *s.model;
  EXPECT_EQ(get(m.training, "elapsed"), get(get(closed, "training"), "elapsed"));
  EXPECT_EQ(get(m.training, "remaining"), get(get(closed, "training"), "remaining"));
  // The finishing frame shows the result.
  for (int i = 0; i < 100000 && m.training_running(); ++i) {
    EXPECT_EQ(s.screen, "training");
    rig.frames(1, 0.5);
  }
  EXPECT_EQ(get_text(m.training, "state"), "finished");
  EXPECT_EQ(s.screen, "training_result");
}

}  // namespace
}  // namespace tovel
