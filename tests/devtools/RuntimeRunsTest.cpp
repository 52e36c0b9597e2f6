// The runtime runs in process, where a test can break one step of them.
#ifdef TOVEL_DEV_TOOLS
#include <gtest/gtest.h>

#include "devtools/SelfTestHarness.hpp"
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
  auto* run = dynamic_cast<SelfTestHarness*>(s.self_test.get());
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

}  // namespace
}  // namespace tovel
#endif
