// The expansion screen, the renovation show and the tactics radar rendered
// offscreen on the software renderer, kept under <build>/qa/ for a look.
#include <gtest/gtest.h>

#include "shell/ViewSupport.hpp"

#include "model/DataRows.hpp"
#include "shell/CaptureSession.hpp"

namespace tovel {
namespace {

TEST(ExpansionCapture, ScreensHaveAllTheirArt) {
  test::CaptureSession capture(750, 1334);
  ASSERT_TRUE(capture.started()) << capture.error();
  HeadlessRunner& runner = capture.runner();
  MainScene& s = capture.scene();
  auto shot = [&](const char* name) { capture.shot(name); };

  s.model->set_data_value(data_row::DIFFICULTY, 11);
  s.model->gold = 1e6;
  s.go("expand");
  runner.run(3, 1.0 / 60);
  shot("expand.png");
  test::tavern_view(s).expand_dialog();
  runner.run(20, 1.0 / 60);
  shot("expand_dialog.png");
  s.confirm_modal();
  runner.run(1, 1.0);
  shot("renovation_1s.png");
  runner.run(1, 2.2);
  shot("renovation_3s.png");
  runner.run(1, 2.8);
  shot("renovation_6s.png");
  runner.run(1, 3.5);
  runner.run(3, 1.0 / 60);
  shot("expand_after.png");

  for (const Value& m : s.model->members) {
    if (get_int(m, "kind") != 1) continue;
    test::members_view(s).open_tactics_for(get_int(m, "uid"));
    break;
  }
  runner.run(20, 1.0 / 60);
  shot("tactics.png");
  capture.expect_all_art();
}

}  // namespace
}  // namespace tovel
