// The camp's windows and the training screens rendered offscreen on the
// software renderer, kept under <build>/qa/ for a look: the quest board, a
// commission's window, the permit window, the training floor and its result.
#include <gtest/gtest.h>

#include <string>

#include "shell/ViewSupport.hpp"
#include "heroes/Growth.hpp"
#include "heroes/GrowthTraining.hpp"
#include "heroes/Progression.hpp"
#include "model/DataRows.hpp"
#include "camp/views/CampScreenState.hpp"
#include "shell/CaptureSession.hpp"

namespace tovel {
namespace {

// A teacher beside the new game's warrior, and a charge to spend.
void add_teacher(RuntimeState& m) {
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
}

TEST(CampWindowsCapture, BoardCommissionPermitFloorAndResultHaveTheirArt) {
  test::CaptureSession capture(750, 1334);
  ASSERT_TRUE(capture.started()) << capture.error();
  HeadlessRunner& runner = capture.runner();
  MainScene& s = capture.scene();
  RuntimeState& m = *s.model;
  auto shot = [&](const char* name) {
    runner.run(30, 1.0 / 60);
    capture.shot(name);
  };
  // Painted, not black: a point inside the window.
  auto lit = [&](Vec2 p) {
    Vec2 px = s.display_layout.canvas_transform().apply(p);
    auto rgba = capture.canvas().read_pixel(static_cast<int>(px.x), static_cast<int>(px.y));
    return rgba[0] + rgba[1] + rgba[2] > 0;
  };

  m.quest_day_ready = true;
  ASSERT_TRUE(Progression::ensure_quests(m)) << m.last_error;
  s.go("quests");
  ASSERT_EQ(s.screen, "quests") << s.last_go_refusal;
  shot("camp_quest_board.png");
  EXPECT_TRUE(lit({375, 620}));

  test::adventure_view(s).quest_dialog(get_int(get_array(m.progression, "quests")[0], "uid"));
  shot("camp_commission.png");
  EXPECT_TRUE(lit({375, 560}));
  s.close_modal();
  s.go("adventure");

  test::adventure_view(s).certificate_dialog();
  shot("camp_permit.png");
  EXPECT_TRUE(lit({375, 500}));
  test::adventure_view(s).request_permit_application();
  shot("camp_exam_apply.png");
  EXPECT_TRUE(lit({375, 600}));
  s.show_dialog("", "仓库空间不足，装不下的战利品将寄到邮箱。", "quest_overflow", 1);
  shot("camp_quest_overflow.png");
  s.close_modal();

  add_teacher(m);
  s.show_dialog("", "", "training_start");
  s.confirm_modal();
  ASSERT_EQ(s.screen, "training") << m.last_error;
  runner.run(180, 1.0 / 60);  // past the opening speech
  shot("training_floor.png");
  EXPECT_TRUE(lit({375, 944}));

  ASSERT_TRUE(Growth::stop(m)) << m.last_error;
  s.go("training_result");
  shot("training_result.png");
  capture.expect_all_art();
}

}  // namespace
}  // namespace tovel
