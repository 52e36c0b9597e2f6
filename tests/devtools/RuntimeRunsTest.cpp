// The runtime runs in process, where a test can break one step of them.
#ifdef TOVEL_DEV_TOOLS
#include <gtest/gtest.h>

#include "shell/ViewSupport.hpp"

#include "devtools/SelfTestHarness.hpp"
#include "heroes/TacticRadar.hpp"
#include "shell/TacticsState.hpp"
#include "shell/TitleRig.hpp"

namespace tovel {
namespace {

std::string marker(const std::vector<std::string>& lines, const std::string& prefix) {
  for (const std::string& l : lines) {
    if (l.rfind(prefix, 0) == 0) return l.substr(prefix.size());
  }
  return "";
}

// With the gold gone just before contract 0 is bought, the run stops at that
// check, names it, reports only what it reached and exits 1 at once.
TEST(RuntimeRuns, AnUnaffordableFirstContractFailsTheTavernRunAtThatCheck) {
  test::TitleRig rig;
  test::TempDir qa;
  rig.qa = qa.str();
  MainScene& s = rig.boot(false, {"--runtime-ui-test"}, true);
  auto* run = dynamic_cast<SelfTestHarness*>(s.dev_runs.self_test.get());
  ASSERT_NE(run, nullptr);
  bool broken = false;
  for (int i = 0; i < 2000 && rig.quits == 0; ++i) {
    if (!broken && run->runtime_checks().contains("contract_cancel_gold")) {
      s.model->gold = 100;
      broken = true;
    }
    rig.play(0.02, 0.02);
  }
  ASSERT_TRUE(broken);
  ASSERT_EQ(rig.quits, 1);
  EXPECT_EQ(rig.last_exit, 1);
  auto report = json::parse(test::read_text(qa.path() / "p1_ui.json"));
  ASSERT_TRUE(report);
  EXPECT_EQ(get(*report, "contract_0_gold"), Value(false));
  EXPECT_EQ(get(*report, "contract_dialog"), Value(true));
  EXPECT_FALSE(report->contains("contract_0_owned")) << "no check is reported that the run did not reach";
  EXPECT_FALSE(report->contains("drinks_open"));
  const std::string errors = get_array(*report, "errors").dump();
  EXPECT_NE(errors.find("contract_0_gold"), std::string::npos) << errors;
  auto printed = json::parse(marker(rig.lines, "P1_UI_TEST "));
  ASSERT_TRUE(printed);
  EXPECT_EQ(*printed, *report);
}

// The radar driver drags the marker through the real input path: the point
// moves while the dialog is open, the stored weights only when it closes.
TEST(RuntimeRuns, TheRadarDragMovesTheMarkerAndClosingStoresIt) {
  test::TitleRig rig;
  MainScene& s = rig.boot();
  test::enter_camp(s);
  const int64_t uid = get_int(get(s.model->members, 0), "uid");
  auto weight = [&s, uid] { return as_real(get(get_array(s.model->member_by_uid(uid), "raw"), 42)); };
  const double before = weight();
  test::members_view(s).open_tactics_for(uid);
  ASSERT_EQ(get_text(s.modal, "action"), "tactics");
  SelfTestHarness h(s, SelfTestFlags{});
  const Vec2 start{s.state<TacticsState>().pending_tactic_point.x, s.state<TacticsState>().pending_tactic_point.y};
  h.drag_tactics_radar({0.95, 0.95});
  for (int i = 0; i < 60; ++i) {
    rig.frames(1);
    h.frame_done();
  }
  const TacticRadar::Point moved = s.state<TacticsState>().pending_tactic_point;
  EXPECT_TRUE(moved.x != start.x || moved.y != start.y) << "the marker did not move";
  EXPECT_FALSE(s.state<TacticsState>().tactic_drag) << "the drag was released";
  EXPECT_EQ(weight(), before) << "nothing is stored while the dialog is open";
  EXPECT_TRUE(h.errors().empty());
  ASSERT_NE(s.find_hit("modal_cancel"), nullptr);
  ASSERT_TRUE(h.click_control("modal_cancel"));
  EXPECT_FALSE(s.modal_open());
  EXPECT_GT(weight(), 8000) << "a drag to the far corner weights the fourth action";
}

}  // namespace
}  // namespace tovel
#endif
