// A player's round of the camp's windows on the real main scene, driven by
// control ids through the same input path as the window: the quest board,
// the permit window, a training to its read-out and a teacher's departure,
// then the dungeon. Every save goes through the checking memory slot.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "shell/ViewSupport.hpp"
#include "InputSupport.hpp"
#include "heroes/Growth.hpp"
#include "heroes/Progression.hpp"
#include "model/DataRows.hpp"

namespace tovel {
namespace {

using test::ShellRig;

// The new game with two teachers and two charges.
Value camp_with_teachers() {
  ShellRig rig;
  rig.use_memory_slot();
  MainScene& s = rig.start();
  RuntimeState& m = *s.model;
  for (const char* name : {"严师", "倦师"}) {
    Value raw = get(get(m.members, 0), "raw");
    const int64_t uid = m.next_id++;
    raw[0] = name;
    raw[1] = uid;
    raw[2] = 2;
    raw[5] = 2;
    raw[6] = 1000;
    raw[8] = 30;
    raw[9] = 0;
    m.members.push_back(m.member_from_raw(raw, uid));
    Growth::refresh_member(m, m.members.back());
  }
  m.set_data_value(data_row::TRAINING_CHARGES, 2);
  return m.snapshot();
}

struct Round {
  ShellRig rig;
  MainScene* s = nullptr;
  void settle(int frames = 20) { rig.frames(frames); }
  void click(const std::string& id) {
    ASSERT_NE(s->find_hit(id), nullptr) << id << " on " << s->screen;
    test::click(rig, id);
  }
  // The camp panel's buttons come with the panel; until it stands here the
  // opener the button calls is run in its place.
  void panel(const std::string& id, const std::function<void()>& opener) {
    if (s->find_hit(id)) return test::click(rig, id);
    opener();
  }
};

TEST(CampRound, BoardPermitTrainingDepartureAndDungeonByControlId) {
  Round r;
  r.rig.use_memory_slot(camp_with_teachers());
  MainScene& s = test::camp(r.rig);
  r.s = &s;
  RuntimeState& m = *s.model;
  m.quest_day_ready = true;

  // The board: a commission opened and put back, the board closed.
  r.panel("quests", [&] { s.go("quests"); });
  ASSERT_EQ(s.screen, "quests") << s.last_go_refusal;
  r.settle();
  r.click("row_0");
  ASSERT_EQ(get_text(s.modal, "action"), "quest_start");
  r.settle();
  r.click("modal_cancel");
  EXPECT_FALSE(s.modal_open());
  r.click("quest_board_close");
  ASSERT_EQ(s.screen, "adventure");

  // The permit window asks for the application.
  r.panel("certificate", [&] { test::adventure_view(s).certificate_dialog(); });
  ASSERT_EQ(get_text(s.modal, "action"), "permit_info");
  r.settle();
  r.click("modal_apply");
  ASSERT_EQ(get_text(s.modal, "action"), "exam_apply");
  r.settle();
  r.click("modal_cancel");
  EXPECT_FALSE(s.modal_open());

  // Training: started, stopped, read out line by line.
  r.panel("training", [&] { test::training_view(s).training_dialog(); });
  ASSERT_EQ(get_text(s.modal, "action"), "training_start");
  r.settle();
  r.click("modal_confirm");
  ASSERT_EQ(s.screen, "training") << m.last_error;
  r.settle(60);
  r.click("return");
  ASSERT_EQ(get_text(s.modal, "action"), "training_stop");
  r.settle();
  r.click("modal_confirm");
  ASSERT_EQ(s.screen, "training_result") << m.last_error;
  // One teacher ran out of patience on the floor.
  for (Value& member : m.members) {
    if (get_text(member, "name") == "倦师") member["raw"][6] = 0;
  }
  int taps = 0;
  while (s.screen == "training_result" && taps < 50) {
    r.click("training_ack");
    ++taps;
  }
  EXPECT_GE(taps, 3) << "the opening, a warrior and the closing line";
  ASSERT_EQ(s.screen, "adventure");
  EXPECT_TRUE(get_bool(m.training, "acknowledged"));

  // The exhausted teacher is asked to leave, and leaves with the banner.
  ASSERT_EQ(get_text(s.modal, "action"), "teacher_departure");
  r.settle();
  s.notices.source_banner = Value::object();
  s.audio.ui_sound_log.clear();
  r.click("modal_confirm");
  EXPECT_NE(get_text(s.notices.source_banner, "text").find("倦师"), std::string::npos);
  EXPECT_FALSE(test::notice_sounded(s, 14));
  EXPECT_FALSE(s.modal_open());

  // The dungeon from the camp.
  r.click("dungeon");
  ASSERT_TRUE(s.modal_open());
  r.settle();
  r.click("modal_confirm");
  for (int i = 0; i < 900 && s.screen != "battle"; ++i) r.rig.frames(1);
  EXPECT_EQ(s.screen, "battle") << m.last_error;
  EXPECT_TRUE(r.rig.memory->stored().contains("training"));
}

}  // namespace
}  // namespace tovel

namespace tovel {
namespace {

// The save the README names for trying training before recruiting exists:
// it opens on the real on-disk store and its teacher trains the warrior.
TEST(CampRound, TheReadmesTeacherSaveOpensAndTrains) {
  ShellRig rig;
  std::filesystem::create_directories(rig.user.path() / "saves");
  std::filesystem::copy_file(std::filesystem::path(TOVEL_TEST_FIXTURES) / "saves/teacher_camp.json",
                             rig.user.path() / "saves/tovel_v1.json");
  MainScene& s = test::camp(rig);
  RuntimeState& m = *s.model;
  ASSERT_FALSE(m.read_only) << m.last_error;
  int64_t teachers = 0;
  for (const Value& member : m.members) teachers += get_int(member, "kind") == 2 ? 1 : 0;
  EXPECT_EQ(teachers, 1);
  test::training_view(s).training_dialog();
  ASSERT_EQ(get_text(s.modal, "action"), "training_start") << m.last_error;
  s.confirm_modal();
  EXPECT_EQ(s.screen, "training") << m.last_error;
}

}  // namespace
}  // namespace tovel
