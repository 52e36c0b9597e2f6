// The training on the real main scene, headless: confirmed from its box,
// run by the scene's own frames to the result, and resumed after a close.
#include <gtest/gtest.h>

#include "InputSupport.hpp"
#include "ShellFixture.hpp"
#include "heroes/Growth.hpp"
#include "model/DataRows.hpp"
#include "camp/views/CampScreenState.hpp"
#include "camp/views/TrainingView.hpp"
#include "model/TextFormat.hpp"

namespace tovel {
namespace {

using test::ShellRig;

// A new game's save with a patient teacher beside its warriors.
Value party_with_teacher() {
  ShellRig rig;
  rig.use_memory_slot();
  MainScene& s = rig.start();
  RuntimeState& m = *s.model;
  // The first member's row serves as a template, so the slots not set below keep valid values from
  // a real character.
  Value raw = get(get(m.members, 0), "raw");
  // The uid is taken from the save's own counter, which moves on, so members added later get a
  // different one. It goes both into the row and to member_from_raw.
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
  // The rig and its model end with this function, so the party leaves as a snapshot that other
  // rigs can load into their slots.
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
  // The finished session must also be one the save accepts, not just one the screen can show.
  EXPECT_TRUE(s.model->checkpoint()) << s.model->last_error;
}

TEST(TrainingScene, ConfirmedRunsToTheResultAndResumesAfterAClose) {
  const Value payload = party_with_teacher();
  // Declared outside the block so the stored save outlives the first rig. The second rig then
  // shares nothing with the first but this value.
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
  // Started without going to the camp, so the screen checked next is the one the save itself opens
  // on.
  MainScene& s = rig.start();
  ASSERT_EQ(s.screen, "training");
  RuntimeState& m = *s.model;
  // Compared with the stored values without a tolerance: opening the save must not run the session
  // on by even one frame.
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

namespace tovel {
namespace {

using test::ShellRig;

// Expected texts are read from the game's data by row, so the tests follow a change of wording and
// pin only which row is shown.
std::string ui_row(const RuntimeState& m, int64_t row) {
  return TextFormat::localized(m.data(), 0, "1_翻译文本表_Table", row);
}


TEST(TrainingScreens, CountdownShowsWholeSecondsRoundedUp) {
  // The time shown is remaining less sim_fraction, the part of a step already run but not yet
  // taken off. 65 less 0.05 is 64.95 and rounds up to 01:05, while 0.05 less 0.05 is exactly zero
  // and shows 00:00. Minutes don't roll over into hours, so 3600 reads 60:00.
  struct Case {
    double remaining, fraction;
    const char* shown;
  };
  for (Case c : {Case{0.5, 0, "00:01"}, Case{0.1, 0.05, "00:01"}, Case{65, 0, "01:05"}, Case{65, 0.05, "01:05"},
                 Case{64.9, 0, "01:05"}, Case{0, 0, "00:00"}, Case{0.05, 0.05, "00:00"}, Case{3600, 0, "60:00"}}) {
    Value training{{"remaining", c.remaining}, {"sim_fraction", c.fraction}};
    EXPECT_EQ(TrainingView::countdown(training), c.shown) << c.remaining << " " << c.fraction;
  }
}

// A finished session: the first warrior gained experience, attack and IQ,
// the second nothing; the team gained proficiency.
Value finished_training(RuntimeState& m, const std::vector<int64_t>& students) {
  Value reports = Value::object();
  for (size_t i = 0; i < students.size(); ++i) {
    const Value member = m.member_by_uid(students[i]);
    Value report{{"name", get_text(member, "name")}, {"xp", i == 0 ? 12.0 : 0.0}, {"iq", 0.0}, {"growth", 0.0},
                 {"skill_xp", 0.0}, {"levels", 0},  {"attack", 0},  {"hp", 0},  {"courage", 0},
                 {"skill_levels", 0}, {"learned", 0}, {"overcome", 0}, {"start", get(member, "raw")}};
    // The result's lines take their gains from here: attack and iq are 0 in the fields above, yet
    // the lines read out 3 and 1.5. Experience has no entry here and comes from xp, 12.
    report["net"] = {{"attack", i == 0 ? 3.0 : 0.0}, {"iq", i == 0 ? 1.5 : 0.0}, {"growth", 0.0}, {"hp", 0.0}, {"courage", 0.0}};
    reports[std::to_string(students[i])] = std::move(report);
  }
  // The uids keep the order given, and the result reads the warriors out in that order. The
  // reports are found by the uid written as text.
  Value students_list = Value::array();
  for (int64_t uid : students) students_list.push_back(uid);
  return Value{{"state", "finished"},  {"session", 1},      {"duration", 60.0},     {"remaining", 0.0},
               {"elapsed", 60.0},      {"sim_fraction", 0.0}, {"students", students_list}, {"teachers", Value::array()},
               {"teacher_due", Value::object()}, {"student_due", Value::object()}, {"efficiency", Value::object()},
               {"report", reports},    {"log", Value::array()}, {"poses", Value::object()},
               {"pending_departures", Value::array()}, {"reason", "completed"}, {"acknowledged", false},
               {"team_gain", 0.25},    {"actions", Value::object()}, {"behavior_log", Value::array()}};
}

std::vector<int64_t> warrior_uids(const RuntimeState& m) {
  std::vector<int64_t> out;
  for (const Value& member : m.members) {
    // Kind 1 is a warrior and kind 2 a teacher, so the fixture's teacher is left out. The uids
    // come in roster order.
    if (get_int(member, "kind") == 1) out.push_back(get_int(member, "uid"));
  }
  return out;
}

TEST(TrainingScreens, TheResultReadsOutEightLinesWithTheirCuesThenAcknowledges) {
  ShellRig rig;
  rig.use_memory_slot(party_with_teacher());
  MainScene& s = test::camp(rig);
  RuntimeState& m = *s.model;
  // A second warrior beside the new game's first.
  Value raw = get(m.member_by_uid(warrior_uids(m)[0]), "raw");
  const int64_t uid = m.next_id++;
  raw[0] = "小林";
  raw[1] = uid;
  m.members.push_back(m.member_from_raw(raw, uid));
  std::vector<int64_t> students = warrior_uids(m);
  // Checked before the resize, which would otherwise fill a short list up with uids of 0 that
  // belong to nobody.
  ASSERT_GE(students.size(), 2u);
  students.resize(2);
  m.training = finished_training(m, students);
  s.audio.ui_sound_log.clear();
  // The lines are built on the way into this screen, so the session has to be in place first.
  s.go("training_result");
  const Value& lines = s.state<CampScreenState>().training_result_lines;
  std::vector<int64_t> rows, cues;
  for (const Value& l : lines) {
    rows.push_back(get_int(l, "row"));
    cues.push_back(get_int(l, "cue"));
  }
  // Row 75 opens the list and 100 closes it. Row 99 names the first warrior, 76 to 78 give the
  // three gains, 102 stands for the warrior who gained nothing, and 101 gives the team's gain.
  EXPECT_EQ(rows, (std::vector<int64_t>{75, 99, 76, 77, 78, 102, 101, 100}));
  EXPECT_EQ(cues, (std::vector<int64_t>{1003, 1003, 1002, 1002, 1002, 1003, 1002, 1003}));
  ASSERT_FALSE(s.audio.ui_sound_log.empty());
  // The first line's cue sounds on entry. Each later cue sounds with the tap that brings its line
  // up.
  EXPECT_EQ(get_int(s.audio.ui_sound_log.back(), "event"), 1003);
  const std::string first = get_text(m.member_by_uid(students[0]), "name");
  const std::string expected[] = {
      ui_row(m, 75),
      TextFormat::replace_values(ui_row(m, 99), {Value(first)}),
      TextFormat::replace_values(ui_row(m, 76), {Value(first), Value("12")}),
      TextFormat::replace_values(ui_row(m, 77), {Value(first), Value("3")}),
      TextFormat::replace_values(ui_row(m, 78), {Value(first), Value("1.5")}),
      TextFormat::replace_values(ui_row(m, 102), {get(m.member_by_uid(students[1]), "name")}),
      TextFormat::replace_values(ui_row(m, 101), {Value("0.25")}),
      ui_row(m, 100),
  };
  // One line a tap, each with its cue; the tap after the last acknowledges.
  for (size_t i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    s.invalidate_ui();
    // Calls recorded by earlier frames are dropped, so the text found below must have been drawn
    // in this frame.
    rig.canvas.clear_calls();
    rig.frames(1);
    EXPECT_NE(rig.canvas.find_text("\u201c" + expected[i] + "\u201d"), nullptr) << expected[i];
    s.audio.ui_sound_log.clear();
    test::click(rig, "training_ack");
    // The eighth tap has no next line: cues[i + 1] would be past the end, and that tap leaves the
    // screen instead.
    if (i < 7) {
      ASSERT_EQ(s.screen, "training_result");
      bool cued = false;
      for (const Value& e : s.audio.ui_sound_log) cued |= get_int(e, "event") == cues[i + 1];
      EXPECT_TRUE(cued);
    }
  }
  EXPECT_EQ(s.screen, "adventure");
  EXPECT_TRUE(get_bool(m.training, "acknowledged"));
}

TEST(TrainingScreens, BackAcknowledgesAtOnceAndAFailedSaveKeepsTheResult) {
  ShellRig rig;
  rig.use_memory_slot(party_with_teacher());
  MainScene& s = test::camp(rig);
  RuntimeState& m = *s.model;
  m.training = finished_training(m, warrior_uids(m));
  s.go("training_result");
  test::click(rig, "training_ack");
  // One tap moves on to the second line, so lines are still unread when back is pressed.
  ASSERT_EQ(s.state<CampScreenState>().training_result_index, 1);

  rig.memory->fail_writes("磁盘已满");
  rig.clock.advance_us(1000000);
  s.handle_back("keyboard");
  rig.frames(1);
  // Acknowledging depends on the save. When the write fails, the flag and the screen both stay as
  // they were and the toast carries the reason, so the player can press back again.
  EXPECT_EQ(s.screen, "training_result") << "the result stays";
  EXPECT_FALSE(get_bool(m.training, "acknowledged"));
  EXPECT_NE(s.notices.toast.find("磁盘已满"), std::string::npos) << s.notices.toast;

  rig.memory->fail_writes("");
  test::clear_toasts(s);
  rig.clock.advance_us(1000000);
  s.handle_back("keyboard");
  EXPECT_EQ(s.screen, "adventure") << "back skips the lines left";
  EXPECT_TRUE(get_bool(m.training, "acknowledged"));
  EXPECT_TRUE(test::notice_sounded(s, 56));
  // Read from the slot and not from the model, which shows that the flag was written without a
  // further checkpoint.
  EXPECT_TRUE(get_bool(get(rig.memory->stored(), "training"), "acknowledged")) << "saved at once";
}

// Two teachers with no patience left, behind the fixture's patient one.
std::vector<std::pair<int64_t, std::string>> exhaust_two(RuntimeState& m) {
  std::vector<std::pair<int64_t, std::string>> out;
  Value raw;
  // The last teacher found becomes the template, so the roster must already hold one; otherwise
  // the rows below would be built on a null value.
  for (const Value& member : m.members) {
    if (get_int(member, "kind") == 2) raw = get(member, "raw");
  }
  for (const char* name : {"老杨", "老马"}) {
    const int64_t uid = m.next_id++;
    Value r = raw;
    r[0] = name;
    r[1] = uid;
    // Slot 6 holds the patience, 1000 for the fixture's teacher. At 0 the teacher is due to leave.
    r[6] = 0;
    m.members.push_back(m.member_from_raw(r, uid));
    out.emplace_back(uid, name);
  }
  return out;
}

TEST(TrainingScreens, ExhaustedTeachersLeaveOnePromptAtATimeInRosterOrder) {
  ShellRig rig;
  rig.use_memory_slot(party_with_teacher());
  MainScene& s = test::camp(rig);
  RuntimeState& m = *s.model;
  const auto tired = exhaust_two(m);
  m.training = finished_training(m, warrior_uids(m));
  s.go("training_result");
  test::clear_toasts(s);
  s.handle_back("ui");
  ASSERT_EQ(s.screen, "adventure");
  ASSERT_EQ(get_text(s.modal, "action"), "teacher_departure") << "asked right after the acknowledgement";
  // The dialog's index field carries the teacher's uid, not a place in the roster, so it stays
  // right when somebody else leaves first.
  EXPECT_EQ(get_int(s.modal, "index"), tired[0].first);
  EXPECT_NE(get_text(s.modal, "message").find(tired[0].second), std::string::npos);
  EXPECT_EQ(get_text(s.modal, "title"), "");

  // Back and a tap outside leave it open: the player must confirm.
  rig.clock.advance_us(1000000);
  s.handle_back("keyboard");
  EXPECT_EQ(get_int(s.modal, "index"), tired[0].first);
  test::tap(rig, {20, 20});
  EXPECT_EQ(get_int(s.modal, "index"), tired[0].first);

  for (size_t i = 0; i < tired.size(); ++i) {
    SCOPED_TRACE(tired[i].second);
    rig.frames(20);
    test::clear_toasts(s);
    // The old banner is cleared, so the name found after the click must come from this departure
    // and not from the one before.
    s.notices.source_banner = Value::object();
    test::click(rig, "modal_confirm");
    EXPECT_TRUE(m.member_by_uid(tired[i].first).empty());
    EXPECT_NE(get_text(s.notices.source_banner, "text").find(tired[i].second), std::string::npos)
        << "banner 14 names them";
    EXPECT_FALSE(test::notice_sounded(s, 14)) << "the banner keeps quiet";
    // The next prompt has to be open once the click is done. The last teacher has no successor,
    // and tired[i + 1] would be out of range.
    if (i + 1 < tired.size()) {
      ASSERT_EQ(get_text(s.modal, "action"), "teacher_departure");
      EXPECT_EQ(get_int(s.modal, "index"), tired[i + 1].first);
    }
  }
  EXPECT_FALSE(s.modal_open()) << "the patient teacher stays";
}

TEST(TrainingScreens, ADepartureThatFailsStaysAndOnlyThatTeachersCardCloses) {
  ShellRig rig;
  rig.use_memory_slot(party_with_teacher());
  MainScene& s = test::camp(rig);
  RuntimeState& m = *s.model;
  const auto tired = exhaust_two(m);
  // Gone already: the dialog stays and says why under its text.
  s.show_dialog("", "已离开", "teacher_departure", 999999);
  test::click(rig, "modal_confirm");
  EXPECT_EQ(get_text(s.modal, "action"), "teacher_departure");
  EXPECT_FALSE(get_text(s.modal, "error").empty());
  s.close_modal();

  // A card of someone else stays open; the teacher's own card closes.
  const int64_t other = warrior_uids(m)[0];
  // selected_member is a place in the roster, while the card and the departure work with uids, so
  // member_index translates.
  m.selected_member = m.member_index(other);
  s.go("party");
  ASSERT_EQ(s.selection.selected_actor_uid, other);
  dynamic_cast<TrainingView*>(s.feature_view("Training"))->confirm_teacher_departure(tired[0].first);
  EXPECT_EQ(s.screen, "party");
  // Looked up only now, because the first departure took out a member placed before this one and
  // moved it up. Going by way of the camp makes the party screen open anew on this selection.
  m.selected_member = m.member_index(tired[1].first);
  s.go("adventure");
  s.go("party");
  ASSERT_EQ(s.selection.selected_actor_uid, tired[1].first);
  dynamic_cast<TrainingView*>(s.feature_view("Training"))->confirm_teacher_departure(tired[1].first);
  EXPECT_NE(s.screen, "party");
  EXPECT_TRUE(m.member_by_uid(tired[1].first).empty());
}

TEST(TrainingScreens, TheCampAsksOncePerVisitATenthOfASecondAfterEntry) {
  ShellRig rig;
  rig.use_memory_slot(party_with_teacher());
  MainScene& s = test::camp(rig);
  RuntimeState& m = *s.model;
  exhaust_two(m);
  // The teachers ran out of patience in the middle of a visit. Leaving and coming back starts a
  // new one, with its wait counted from zero.
  s.go("team");
  s.go("adventure");
  // Three frames of 0.02 make 0.06 s, still under the 0.1 s wait; the three after them make it
  // 0.12 s.
  rig.frames(3, 0.02);
  EXPECT_FALSE(s.modal_open()) << "not before 0.1 s";
  rig.frames(3, 0.02);
  ASSERT_EQ(get_text(s.modal, "action"), "teacher_departure");
  s.close_modal();
  rig.frames(30);
  EXPECT_FALSE(s.modal_open()) << "once per visit";
  s.go("team");
  s.go("adventure");
  rig.frames(10);
  EXPECT_EQ(get_text(s.modal, "action"), "teacher_departure") << "re-armed by the next visit";
}

}  // namespace
}  // namespace tovel

namespace tovel {
namespace {

// Ten minutes paused pay nothing into the session: the floor resumes where
// it stopped, and the frame clock's first delta after the pause is zero.
TEST(TrainingScreens, APauseAddsNoTimeToTheFloor) {
  test::ShellRig rig;
  rig.use_memory_slot(party_with_teacher());
  MainScene& s = test::camp(rig);
  s.show_dialog("", "", "training_start");
  s.confirm_modal();
  ASSERT_EQ(s.screen, "training") << s.model->last_error;
  rig.frames(60, 0.05);
  const double remaining = get_real(s.model->training, "remaining");
  FrameClock frames;
  // A delta needs an earlier reading, so the clock is read once before the pause to give the ten
  // minutes a starting point.
  frames.next(rig.clock.monotonic_us(), false);
  test::send(rig, {LifecycleEvent{Lifecycle::Pause}}, 0);
  rig.clock.advance_seconds(600);
  EXPECT_EQ(frames.next(rig.clock.monotonic_us(), s.suspended), 0.0);
  test::send(rig, {LifecycleEvent{Lifecycle::Resume}}, 0);
  EXPECT_EQ(s.screen, "training");
  EXPECT_DOUBLE_EQ(get_real(s.model->training, "remaining"), remaining);
  rig.clock.advance_seconds(0.05);
  // The reading taken while suspended returned zero but still moved the clock's mark. Only the
  // 0.05 s since then counts, not the 600 s before it.
  const double delta = frames.next(rig.clock.monotonic_us(), s.suspended);
  EXPECT_NEAR(delta, 0.05, 1e-9);
  rig.frames(1, delta);
  // A frame of 0.05 may stay wholly in sim_fraction or complete a step, so the check allows a drop
  // between 0 and 0.2.
  EXPECT_NEAR(get_real(s.model->training, "remaining"), remaining - 0.1, 0.1 + 1e-9);
  EXPECT_TRUE(s.model->training_running());
}

}  // namespace
}  // namespace tovel

namespace tovel {
namespace {

// Closed on the result: the game opens on it, read from its first line.
TEST(TrainingScreens, AGameClosedOnTheResultOpensOnItsFirstLine) {
  Value payload;
  {
    test::ShellRig rig;
    rig.use_memory_slot(party_with_teacher());
    MainScene& s = test::camp(rig);
    RuntimeState& m = *s.model;
    m.training = finished_training(m, warrior_uids(m));
    payload = m.snapshot();
  }
  test::ShellRig rig;
  rig.use_memory_slot(payload);
  MainScene& s = rig.start();
  // Read at start-up already, before any screen change.
  ASSERT_EQ(s.screen, "training_result");
  // One line fewer than with two warriors: only the new game's single warrior trained, so the line
  // for one who gained nothing is missing.
  EXPECT_EQ(s.state<CampScreenState>().training_result_lines.size(), 7u);
  test::enter_camp(s);
  rig.frames(2);
  ASSERT_EQ(s.screen, "training_result") << s.model->last_error;
  const CampScreenState& camp = s.state<CampScreenState>();
  ASSERT_FALSE(camp.training_result_lines.empty());
  EXPECT_EQ(get_int(camp.training_result_lines[0], "row"), 75);
  EXPECT_EQ(camp.training_result_index, 0);
  EXPECT_NE(s.find_hit("training_ack"), nullptr);
}

}  // namespace
}  // namespace tovel
