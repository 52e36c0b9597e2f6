// The tactics editor over the real scene: opening, the drag with its cue
// and pulse, applying (by the button or by back) and its failures.
#include <gtest/gtest.h>

#include "shell/ViewSupport.hpp"

#include <algorithm>

#include "InputSupport.hpp"
#include "heroes/TacticRadar.hpp"
#include "heroes/Team.hpp"
#include "model/Messages.hpp"
#include "model/TextFormat.hpp"
#include "shell/TacticsState.hpp"

namespace tovel {
namespace {

using test::ShellRig;

int64_t first_warrior(const MainScene& s) {
  for (const Value& m : s.model->members) {
    if (get_int(m, "kind") == 1) return get_int(m, "uid");
  }
  return 0;
}

Value& member(MainScene& s, int64_t uid) { return s.model->members[static_cast<size_t>(s.model->member_index(uid))]; }

void set_point_text(MainScene& s, int64_t uid, const std::string& text) { member(s, uid)["raw"][52] = text; }

int cutter_count(const MainScene& s) {
  return static_cast<int>(std::count_if(s.audio.ui_sound_log.begin(), s.audio.ui_sound_log.end(), [](const Value& e) {
    return get_text(e, "name") == "cutter" && get_real(e, "pitch") == 0.7 && get_real(e, "volume") == 1.0;
  }));
}

Vec2 marker_centre(MainScene& s) {
  auto p = TacticRadar::screen_point(s.state<TacticsState>().pending_tactic_point);
  return {p.x, p.y};
}

struct Editor : ::testing::Test {
  int commits = 0;  // commits the model has made since the count was reset
  ShellRig rig;
  MainScene* s = nullptr;
  int64_t uid = 0;
  void SetUp() override {
    s = &test::camp(rig);
    s->model->changed.connect([this] { ++commits; });
    uid = first_warrior(*s);
    ASSERT_GT(uid, 0) << "a new game has a warrior";
  }
  void open() {
    test::members_view(*s).open_tactics_for(uid);
    ASSERT_EQ(get_text(s->modal, "action"), "tactics");
    rig.frames(20);  // the dialog has slid in
  }
};

TEST_F(Editor, DefaultPointAppliesOnceAndTheStateSaves) {
  set_point_text(*s, uid, TacticRadar::DEFAULT_TEXT);
  member(*s, uid)["raw"][39] = 0;
  open();
  EXPECT_EQ(get_int(s->modal, "index"), uid);
  commits = 0;
  test::members_view(*s).close_tactics();
  EXPECT_EQ(commits, 1);
  EXPECT_FALSE(s->modal_open());
  const Value& raw = get(member(*s, uid), "raw");
  EXPECT_EQ(as_text(get(raw, 52)), "375.0,688.0");
  const bool skill = Team::tactics_skill_available(*s->model, member(*s, uid));
  EXPECT_EQ(as_int(get(raw, 39)), 2500);
  EXPECT_EQ(as_int(get(raw, 40)), 2500);
  EXPECT_EQ(as_int(get(raw, 41)), skill ? 2500 : 0);
  EXPECT_EQ(as_int(get(raw, 42)), 2500);
  rig.frames(1);
  EXPECT_EQ(s->notices.toast, Messages::render(*s->model, 50, Value::array()));
  EXPECT_TRUE(s->model->checkpoint()) << s->model->last_error;

  // Again with nothing moved, through back: no commit, the notice all the same.
  s->notices.toast_queue = Value::array();
  s->notices.toast.clear();
  s->notices.toast_left = 0;
  open();
  commits = 0;
  s->handle_back("ui");
  EXPECT_FALSE(s->modal_open()) << "back applies and closes";
  EXPECT_EQ(commits, 0);
  rig.frames(1);
  EXPECT_EQ(s->notices.toast, Messages::render(*s->model, 50, Value::array()));
}

TEST_F(Editor, StoredPointOpensParsedAndClamped) {
  struct Case {
    const char* text;
    TacticRadar::Point opens;
  };
  const Case cases[] = {
      {"900,100", {586.5, 560.5}},  // the rest corner
      {"375,900", {375, 815.5}},
      {"300.5,600", {300.5, 600}},
      {"abc", TacticRadar::CENTRE},
      {"1,2,3", TacticRadar::CENTRE},
      {"nan,600", TacticRadar::CENTRE},
      {"", TacticRadar::CENTRE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    set_point_text(*s, uid, c.text);
    test::members_view(*s).open_tactics_for(uid);
    EXPECT_EQ(s->state<TacticsState>().pending_tactic_point, c.opens);
    EXPECT_EQ(s->state<TacticsState>().tactic_pulse_at, -1.0);
    s->close_modal();
  }
}

TEST_F(Editor, DragCuesEveryTwentyPixelsAndPinsToTheEdge) {
  set_point_text(*s, uid, "375,688");
  open();
  const Vec2 start = marker_centre(*s);
  // Just outside the 60 px marker: nothing moves.
  test::send(rig, {test::mouse(*s, {start.x + 31, start.y}, true)});
  EXPECT_FALSE(s->state<TacticsState>().tactic_drag);
  test::send(rig, {test::mouse(*s, {start.x + 31, start.y}, false)});
  EXPECT_EQ(s->state<TacticsState>().pending_tactic_point, TacticRadar::CENTRE);
  EXPECT_TRUE(s->modal_open());

  s->audio.ui_sound_log.clear();
  test::send(rig, {test::mouse(*s, start, true)});
  ASSERT_TRUE(s->state<TacticsState>().tactic_drag);
  test::send(rig, {test::drag_to(*s, start, {start.x + 19, start.y})});
  EXPECT_EQ(cutter_count(*s), 0);
  EXPECT_DOUBLE_EQ(test::members_view(*s).tactic_marker_size(), 60);
  test::send(rig, {test::drag_to(*s, start, {start.x + 20, start.y})}, 0);
  EXPECT_EQ(cutter_count(*s), 1);
  EXPECT_DOUBLE_EQ(test::members_view(*s).tactic_marker_size(), 80) << "the cue pulses the marker";
  rig.frames(7);
  EXPECT_DOUBLE_EQ(test::members_view(*s).tactic_marker_size(), 60);
  // Measured from where the last cue sounded: 39 px further is one more.
  test::send(rig, {test::drag_to(*s, start, {start.x + 59, start.y})});
  EXPECT_EQ(cutter_count(*s), 2);
  // Far beyond the radar: pinned to the nearest edges.
  test::send(rig, {test::drag_to(*s, start, {900, 1200})});
  EXPECT_EQ(s->state<TacticsState>().pending_tactic_point, (TacticRadar::Point{586.5, 560.5}));
  test::send(rig, {test::mouse(*s, {900, 1200}, false)});
  EXPECT_FALSE(s->state<TacticsState>().tactic_drag);
  EXPECT_TRUE(s->modal_open()) << "a release off the button applies nothing";

  // The corner labels show the shares of the dragged point.
  rig.canvas.clear_calls();
  s->invalidate_ui();
  rig.frames(1);
  std::vector<std::string> texts;
  for (const CanvasCall& c : rig.canvas.of(CanvasOp::Text)) texts.push_back(c.text);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "100.0%"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "0.0%"), texts.end());
  if (!Team::tactics_skill_available(*s->model, member(*s, uid))) {
    EXPECT_NE(std::find(texts.begin(), texts.end(), "-无主动技-"), texts.end());
  }
  test::click(rig, "modal_cancel");
  EXPECT_EQ(as_text(get(get(member(*s, uid), "raw"), 52)), "586.5,560.5");
}

// A corner without its behaviour gives the whole reason at full size,
// uncut in the 140 px box under it and clear of the panel's border.
TEST_F(Editor, UnavailableCornersShowTheirWholeReason) {
  Value& raw = member(*s, uid)["raw"];
  raw[15] = 0;  // no skill to cast
  raw[16] = 0;
  Value& slots = s->model->equipped[std::to_string(uid)];
  if (slots.is_array() && slots.size() > 7) slots[7] = nullptr;  // nothing carried
  open();
  rig.canvas.clear_calls();
  s->invalidate_ui();
  rig.frames(1);
  for (int64_t row : {63, 131}) {
    const std::string reason = "-" + TextFormat::localized(s->model->data(), 1, "1_翻译文本表_Table", row) + "-";
    SCOPED_TRACE(reason);
    const auto& calls = rig.canvas.of(CanvasOp::Text);
    auto it = std::find_if(calls.begin(), calls.end(), [&](const CanvasCall& c) { return c.text == reason; });
    ASSERT_NE(it, calls.end());
    EXPECT_EQ(it->size, 28) << "not shrunk to fit";
    // Clear of the panel's border, which is about 8 px wide.
    const double left = it->points.at(0).x;
    const double right = left + rig.canvas.metrics().text_width(FontSlot::Ui, it->size, reason);
    EXPECT_GE(left, TacticRadar::PANEL.x + 8);
    EXPECT_LE(right, TacticRadar::PANEL.x + TacticRadar::PANEL.w - 8);
  }
}

TEST_F(Editor, RefusalsAndGoneMembers) {
  // Never during a run, never for a teacher.
  s->model->dungeon["state"] = "running";
  test::members_view(*s).open_tactics_for(uid);
  EXPECT_FALSE(s->modal_open());
  s->model->dungeon["state"] = "idle";
  member(*s, uid)["kind"] = 2;
  test::members_view(*s).open_tactics_for(uid);
  EXPECT_FALSE(s->modal_open());
  test::members_view(*s).open_tactics_for(987654);
  EXPECT_FALSE(s->modal_open());
  member(*s, uid)["kind"] = 1;

  // The rules refuse while it is open: the reason stays under the button.
  open();
  member(*s, uid)["kind"] = 2;
  test::members_view(*s).close_tactics();
  EXPECT_TRUE(s->modal_open());
  EXPECT_EQ(get_text(s->modal, "save_error"), "请选择勇者");
  rig.frames(1);
  EXPECT_NE(s->notices.toast, "请选择勇者") << "said once, under the button";
  member(*s, uid)["kind"] = 1;

  // The warrior left meanwhile: closed, nothing stored.
  const std::string before = as_text(get(get(member(*s, uid), "raw"), 52));
  const Value kept = member(*s, uid);
  commits = 0;
  s->model->members.erase(s->model->members.begin() + s->model->member_index(uid));
  test::members_view(*s).close_tactics();
  EXPECT_FALSE(s->modal_open());
  EXPECT_EQ(commits, 0);
  rig.frames(1);
  EXPECT_EQ(s->notices.toast, "勇者已离队");
  s->model->members.push_back(kept);
  EXPECT_EQ(as_text(get(get(member(*s, uid), "raw"), 52)), before);
}

}  // namespace
}  // namespace tovel
